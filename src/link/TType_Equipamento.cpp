#include "TType_Equipamento.h"

#include <array>

namespace {
struct Modelo
{
    const char *nome;
    const char *label;
    TFamiliaEquipamento familia;
};

constexpr std::array<Modelo, 16> kModelos{{
    {"VersaoDesc", "Desconhecido", TFamiliaEquipamento::Nenhuma},
    {"VersaoDesc2", "Desconhecido", TFamiliaEquipamento::Nenhuma},
    {"VersaoDesc3", "Desconhecido", TFamiliaEquipamento::Nenhuma},
    {"BriselV2", "Brisel V2", TFamiliaEquipamento::Nenhuma},
    {"BriselV3", "Brisel V3", TFamiliaEquipamento::V3},
    {"Marvane2", "Marvane 2", TFamiliaEquipamento::V3},
    {"BriselTelvo", "Telvo", TFamiliaEquipamento::V3},
    {"BriselPad", "Brisel Pad", TFamiliaEquipamento::V3},
    {"BriselV4", "Brisel V4", TFamiliaEquipamento::V4},
    {"BriselPad2", "Brisel Pad 2", TFamiliaEquipamento::V4},
    {"BriselV5", "Brisel V5", TFamiliaEquipamento::V5},
    {"BriselPad3", "Brisel Pad 3", TFamiliaEquipamento::V5},
    {"BriselV5X", "Brisel V5X", TFamiliaEquipamento::V5},
    {"BriselPad3X", "Brisel Pad 3X", TFamiliaEquipamento::V5},
    {"BriselV6", "Brisel V6", TFamiliaEquipamento::V6},
    {"BriselV6S", "Brisel V6S", TFamiliaEquipamento::V6},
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
    return m ? QString::fromLatin1(m->nome) : QString::number(_ordinal);
}
