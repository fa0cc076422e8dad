/*
 * Maps a scanner's reported model ordinal to a row of a fixed table, and answers every query from
 * that row: label, family, enumeration name, and whether the model, its firmware and the C4 and C6
 * file reads are accepted. The rows follow the order of TType_Equipamento, so the ordinal indexes
 * them directly. An ordinal outside 0..15 finds no row, and each query then gives its fallback:
 * "Desconhecido", no family, false, or the ordinal as text.
 */
#include "TType_Equipamento.h"

#include <array>

namespace {
// Firmware versions are the scanner's four digits read as a number (0625 is 625).
struct Modelo
{
    const char *nome;
    const char *label;
    TFamiliaEquipamento familia;
    // The program works with the model when its firmware lies strictly between these;
    // 0, 0: never.
    int firmwareAcimaDe;
    int firmwareAbaixoDe;
    // The file reads C4 and C6 from these versions on, below arquivosAbaixoDe; 0: never.
    int c4Desde;
    int c6Desde;
    int arquivosAbaixoDe;
};

// Rows must stay in the enumeration's order. Example: BriselV5 accepts firmware 500 to 599, reads
// C4 from 514 and C6 from 525, both only below 600.
constexpr std::array<Modelo, 16> kModelos{{
    {"VersaoDesc", "Desconhecido", TFamiliaEquipamento::Nenhuma, 0, 0, 0, 0, 0},
    {"VersaoDesc2", "Desconhecido", TFamiliaEquipamento::Nenhuma, 0, 0, 0, 0, 0},
    {"VersaoDesc3", "Desconhecido", TFamiliaEquipamento::Nenhuma, 0, 0, 0, 0, 0},
    {"BriselV2", "Brisel V2", TFamiliaEquipamento::Nenhuma, 0, 0, 0, 0, 0},
    {"BriselV3", "Brisel V3", TFamiliaEquipamento::V3, 322, 400, 329, 340, 400},
    {"Marvane2", "Marvane 2", TFamiliaEquipamento::V3, 322, 400, 329, 340, 400},
    {"BriselTelvo", "Telvo", TFamiliaEquipamento::V3, 0, 0, 329, 340, 400},
    {"BriselPad", "Brisel Pad", TFamiliaEquipamento::V3, 322, 400, 329, 340, 400},
    {"BriselV4", "Brisel V4", TFamiliaEquipamento::V4, 418, 500, 428, 438, 500},
    {"BriselPad2", "Brisel Pad 2", TFamiliaEquipamento::V4, 418, 500, 428, 438, 500},
    {"BriselV5", "Brisel V5", TFamiliaEquipamento::V5, 499, 600, 514, 525, 600},
    {"BriselPad3", "Brisel Pad 3", TFamiliaEquipamento::V5, 499, 600, 514, 525, 600},
    {"BriselV5X", "Brisel V5X", TFamiliaEquipamento::V5, 499, 600, 514, 525, 600},
    {"BriselPad3X", "Brisel Pad 3X", TFamiliaEquipamento::V5, 499, 600, 514, 525, 600},
    {"BriselV6", "Brisel V6", TFamiliaEquipamento::V6, 599, 650, 600, 625, 700},
    {"BriselV6S", "Brisel V6S", TFamiliaEquipamento::V6, 649, 700, 600, 625, 700},
}};

const Modelo *modelo(int ordinal)
{
    return ordinal >= 0 && ordinal < int(kModelos.size()) ? &kModelos[size_t(ordinal)] : nullptr;
}
} // namespace

QString TipoEquipamentoLabel(int _ordinal)
{
    const Modelo *m = modelo(_ordinal);
    return QString::fromUtf8(m ? m->label : "Desconhecido");
}

TFamiliaEquipamento FamiliaEquipamento(int _ordinal)
{
    const Modelo *m = modelo(_ordinal);
    return m ? m->familia : TFamiliaEquipamento::Nenhuma;
}

bool TipoEquipamentoAceito(int _ordinal)
{
    const Modelo *m = modelo(_ordinal);
    // A model is accepted when its upper firmware bound is nonzero. The unknown and V2 rows have
    // 0, and so does BriselTelvo, which is refused here even though its file-read columns are set.
    return m && m->firmwareAbaixoDe > 0;
}

bool FirmwareEquipamentoAceito(int _ordinal, int _firmware)
{
    const Modelo *m = modelo(_ordinal);
    // Both bounds are exclusive: for BriselV6 (599, 650), versions 600 through 649 pass and 650
    // fails.
    return m && _firmware > m->firmwareAcimaDe && _firmware < m->firmwareAbaixoDe;
}

bool ComandoArquivoAplicavel(int _ordinal, int _firmware, bool _c6)
{
    const Modelo *m = modelo(_ordinal);
    // arquivosAbaixoDe 0 means no file read at all, whatever the from-versions hold.
    if (!m || m->arquivosAbaixoDe == 0)
        return false;
    // Example: BriselV6 at firmware 610 reads C4 (from 600) but not C6 (from 625).
    return _firmware >= (_c6 ? m->c6Desde : m->c4Desde) && _firmware < m->arquivosAbaixoDe;
}

QString FamiliaEquipamentoNome(TFamiliaEquipamento _familia)
{
    switch (_familia) {
    case TFamiliaEquipamento::V3:
        return QStringLiteral("V3");
    case TFamiliaEquipamento::V4:
        return QStringLiteral("V4");
    case TFamiliaEquipamento::V5:
        return QStringLiteral("V5");
    case TFamiliaEquipamento::V6:
        return QStringLiteral("V6");
    case TFamiliaEquipamento::Nenhuma:
        break;
    }
    return QStringLiteral("none");
}

QString TipoEquipamentoNome(int _ordinal)
{
    const Modelo *m = modelo(_ordinal);
    // Unknown ordinals print as their number, e.g. 20 gives "20".
    return m ? QString::fromLatin1(m->nome) : QString::number(_ordinal);
}
