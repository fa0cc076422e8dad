/*
 * Decodes fixed-size records from bulk table files by turning each record into hex text and
 * cutting its fields out of that text. Decodifica reads each file whole, splits it into records of
 * the given size, and passes each record to decodificaRegistro until it meets the end mark. The
 * mnuMontadora, mnuGrupoModelo and mnuModelo tables become No entries, and mnuAssocModSis becomes
 * Sistema. Every other table is read through its field list from camposDe into a Campos, whose
 * numbers, reals and trimmed texts keep field order.
 */
#include "LiteralMnuDecoder.h"

#include <QFile>

namespace {

enum class Tipo { U8, U16, U32, U64, F32, Texto };

// One field of a record: its kind, its starting byte offset and, for texts, its width in bytes; a
// Texto at 4 with width 28 spans bytes 4 to 31.
struct Campo
{
    Tipo tipo;
    int inicio;
    int largura; // texts only
};

// The fields of the bulk tables other than the tree, in record order.
std::vector<Campo> montaCampos(TMnuTipo _tipo)
{
    using T = TMnuTipo;
    // Types without a case get an empty list. The tree and system tables never use it, because
    // decodificaRegistro returns before reading the list.
    switch (_tipo) {
    case T::mnuSiglaSis:
        return {{Tipo::Texto, 0, 2}, {Tipo::Texto, 4, 28}};
    case T::mnuAdaptador:
        return {{Tipo::U32, 0, 0}, {Tipo::Texto, 4, 24}, {Tipo::U64, 28, 0}};
    case T::mnuGrupoAdaptador:
        return {{Tipo::U32, 0, 0}, {Tipo::U16, 4, 0}, {Tipo::U16, 6, 0}};
    case T::mnuArquivoAdaptador:
        return {{Tipo::U32, 0, 0}, {Tipo::Texto, 4, 20}};
    case T::mnuSistemaRegGrupos:
        return {{Tipo::U32, 0, 0}, {Tipo::U32, 4, 0}};
    case T::mnuInfoSistema:
        // Nineteen fields, of which eighteen are numbers and one is text, within the twenty
        // numbers a Campos holds.
        return {{Tipo::U16, 0, 0},  {Tipo::U16, 2, 0},    {Tipo::U16, 4, 0},  {Tipo::U16, 6, 0},  {Tipo::U32, 8, 0},
                {Tipo::U16, 12, 0}, {Tipo::U32, 14, 0},   {Tipo::U16, 18, 0}, {Tipo::U32, 20, 0}, {Tipo::U16, 24, 0},
                {Tipo::U32, 26, 0}, {Tipo::U32, 30, 0},   {Tipo::U32, 34, 0}, {Tipo::U32, 38, 0}, {Tipo::U32, 42, 0},
                {Tipo::U8, 46, 0},  {Tipo::Texto, 47, 9}, {Tipo::U16, 56, 0}, {Tipo::U32, 58, 0}};
    case T::mnuMsgUsuario:
        return {{Tipo::U16, 0, 0}, {Tipo::Texto, 2, 250}};
    case T::mnuStatusParametros:
    case T::mnuStatusFalhas:
        return {{Tipo::U16, 0, 0}, {Tipo::Texto, 2, 30}};
    case T::mnuAjustes:
    case T::mnuAtuadores:
        return {{Tipo::U16, 0, 0}, {Tipo::Texto, 2, 60}};
    case T::mnuComandoAjuste:
    case T::mnuComandoAtuador:
        return {{Tipo::U8, 0, 0}, {Tipo::Texto, 1, 16}, {Tipo::Texto, 17, 16}, {Tipo::Texto, 33, 16}};
    case T::mnuMsgAdicFalhas:
        return {{Tipo::U16, 0, 0}, {Tipo::Texto, 2, 50}};
    case T::mnuInfoSolicitada:
        return {{Tipo::U8, 0, 0},      {Tipo::Texto, 1, 20}, {Tipo::U8, 21, 0},
                {Tipo::Texto, 22, 20}, {Tipo::U8, 42, 0},    {Tipo::Texto, 43, 20}};
    case T::mnuTipoInfoECU:
        return {{Tipo::U16, 0, 0}, {Tipo::Texto, 2, 26}};
    case T::mnuValoresIA:
        return {{Tipo::U16, 0, 0}, {Tipo::U16, 2, 0}, {Tipo::F32, 4, 0}, {Tipo::F32, 8, 0}};
    case T::mnuPidsVariaveis:
        return {{Tipo::U16, 0, 0}};
    default:
        return {};
    }
}

const std::vector<Campo> &camposDe(TMnuTipo _tipo)
{
    // Built once and indexed by the enum's integer value from 0 through mnuPidsVariaveis, so no
    // lookup after the first one builds vectors.
    static const std::vector<std::vector<Campo>> tabela = [] {
        std::vector<std::vector<Campo>> t;
        for (int k = 0; k <= int(TMnuTipo::mnuPidsVariaveis); ++k)
            t.push_back(montaCampos(TMnuTipo(k)));
        return t;
    }();
    return tabela[size_t(_tipo)];
}

// Blanks and control characters off both ends.
QString apara(const QString &_t)
{
    QString r = _t;
    // Removes each character at or below 0x20 from both ends, NUL padding included, so "  AB"
    // followed by NULs becomes "AB"; blanks inside the text stay.
    while (!r.isEmpty() && r.at(0).unicode() <= 0x20)
        r.remove(0, 1);
    while (!r.isEmpty() && r.at(r.size() - 1).unicode() <= 0x20)
        r.chop(1);
    return r;
}

// Each reader takes a byte offset and passes the inclusive range of its bytes to the matching
// HexaString converter: two bytes for u16, four for u32 and f32, and eight for u64.
quint8 u8(const HexaString &_r, int _i)
{
    return HexaToByte(HexaByte(_r, _i));
}
quint16 u16(const HexaString &_r, int _i)
{
    return HexaToWord(HexaRange(_r, _i, _i + 1));
}
quint32 u32(const HexaString &_r, int _i)
{
    return HexaToCardinal(HexaRange(_r, _i, _i + 3));
}
quint64 u64(const HexaString &_r, int _i)
{
    return HexaToUInt64(HexaRange(_r, _i, _i + 7));
}
double f32(const HexaString &_r, int _i)
{
    return double(HexaToSingle(HexaRange(_r, _i, _i + 3)));
}
QString texto(const HexaString &_r, int _i, int _w)
{
    return apara(HexaToText(HexaRange(_r, _i, _i + _w - 1)));
}

const QString kMarcaFim = QStringLiteral("FF FF FF FF");

} // namespace

void LiteralMnuDecoder::Decodifica(const std::vector<Arquivo> &_arquivos)
{
    // All three lists are cleared first, so a second call replaces the earlier results instead of
    // adding to them.
    FNos.clear();
    FSistemas.clear();
    FOutros.clear();
    for (const Arquivo &a : _arquivos) {
        QFile f(a.caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        // Trailing bytes that do not fill a whole record are not decoded.
        const qint64 n = bytes.size() / a.tamanhoRegistro;
        for (qint64 i = 0; i < n; ++i) {
            const HexaString r = HexaFromBytes(bytes.constData() + i * a.tamanhoRegistro, a.tamanhoRegistro);
            // A record whose first four bytes read as FF FF FF FF ends that file, and records
            // shorter than four bytes are never checked for it.
            if (a.tamanhoRegistro >= 4 && HexaRange(r, 0, 3) == kMarcaFim)
                break;
            decodificaRegistro(r, a.tipo, a.tamanhoRegistro);
        }
    }
}

void LiteralMnuDecoder::decodificaRegistro(const HexaString &_r, TMnuTipo _tipo, int)
{
    switch (_tipo) {
    case TMnuTipo::mnuMontadora:
    case TMnuTipo::mnuGrupoModelo:
    // Tree nodes have link fields at offsets 0 and 4, a 22-byte name at 8 and the id at 30.
    case TMnuTipo::mnuModelo: {
        No no;
        no.regAnterior = u32(_r, 0);
        no.regPosterior = u32(_r, 4);
        no.nome = texto(_r, 8, 22);
        no.id = u16(_r, 30);
        FNos.push_back(std::move(no));
        return;
    }
    case TMnuTipo::mnuAssocModSis: {
        Sistema s;
        s.regAnterior = u32(_r, 0);
        s.id = u32(_r, 4);
        s.nome = texto(_r, 8, 22);
        s.sigla = texto(_r, 30, 2);
        s.faixaAno = texto(_r, 32, 8);
        s.modeloCF = u8(_r, 50);
        s.adaptadorID = u8(_r, 51);
        s.modeloFLX = u16(_r, 52);
        s.infoSolicitada = u8(_r, 54);
        s.qtdDtcBuscaAutom = u8(_r, 55);
        s.crc = u64(_r, 56);
        FSistemas.push_back(std::move(s));
        return;
    }
    default:
        break;
    }
    // Values go into the arrays in field order with a separate counter for each kind, so for
    // mnuValoresIA numeros gets the two U16 fields and reais the two F32 fields.
    Campos c;
    for (const Campo &campo : camposDe(_tipo)) {
        switch (campo.tipo) {
        case Tipo::U8:
            c.numeros[c.qtdNumeros++] = u8(_r, campo.inicio);
            break;
        case Tipo::U16:
            c.numeros[c.qtdNumeros++] = u16(_r, campo.inicio);
            break;
        case Tipo::U32:
            c.numeros[c.qtdNumeros++] = u32(_r, campo.inicio);
            break;
        case Tipo::U64:
            c.numeros[c.qtdNumeros++] = u64(_r, campo.inicio);
            break;
        case Tipo::F32:
            c.reais[c.qtdReais++] = f32(_r, campo.inicio);
            break;
        case Tipo::Texto:
            c.textos[c.qtdTextos++] = texto(_r, campo.inicio, campo.largura);
            break;
        }
    }
    FOutros.push_back(std::move(c));
}
