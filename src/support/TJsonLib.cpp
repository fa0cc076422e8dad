/*
 * Reads, parses and writes the program's JSON files and reads the owning-list shape they use. A
 * load reads the file in capped blocks and decodes it, falling back to Windows-1252 in
 * LoadFileToJson when the bytes are not valid UTF-8. It then re-encodes the text as UTF-8 and
 * parses it twice: first through a SAX handler that only enforces the depth and member limits,
 * then into a document. Member lookups ignore ASCII case, and ItensListaDona accepts both the
 * current and the older list layout. Saving goes through QSaveFile, so the target is replaced only
 * after the whole text is written.
 */
#include "TJsonLib.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <vector>

using nlohmann::ordered_json;

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 control of the same
// value, as Windows itself converts them.
constexpr char16_t kCp1252Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives one character per byte: bytes 0x80..0x9F are looked up in kCp1252Alto, and every other
// byte keeps its own code point as in Latin-1 (0xE9 gives U+00E9). It never fails, so it can take
// any byte sequence.
QString DecodificaCp1252(const QByteArray &_Bytes)
{
    // Sized up front because the output has exactly one character per input byte, and the loop
    // writes every slot.
    QString texto(_Bytes.size(), Qt::Uninitialized);
    QChar *destino = texto.data();
    for (const char c : _Bytes) {
        const auto b = static_cast<unsigned char>(c);
        *destino++ = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252Alto[b - 0x80]) : QChar(b);
    }
    return texto;
}

// Counts nesting and members without building anything; a document passes this before
// the real parse builds it.
class VerificaLimites
{
public:
    using json = ordered_json;

    // The reason the check stopped, which Parse reads after sax_parse returns false.
    QString erro;

    // Scalar values need no check and are accepted.
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t &) { return true; }
    bool string(json::string_t &) { return true; }
    bool binary(json::binary_t &) { return true; }

    // Objects and arrays share the same depth count.
    bool start_object(std::size_t) { return abre(); }
    bool end_object() { return fecha(); }
    bool start_array(std::size_t) { return abre(); }
    bool end_array() { return fecha(); }

    bool key(json::string_t &)
    {
        // Counts the keys of the innermost object, so the 257th key of one object stops the parse.
        // Array elements are not counted, because only objects call key.
        if (++m_membros.back() > TJsonLib::MembrosMaximos) {
            erro = QStringLiteral("JSON com membros demais num objeto (máximo %1)").arg(TJsonLib::MembrosMaximos);
            return false;
        }
        return true;
    }

    // Keeps the library's message, so the caller sees the same text a normal parse would give.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &_Ex)
    {
        erro = QString::fromUtf8(_Ex.what());
        return false;
    }

private:
    bool abre()
    {
        // The stack size is the current depth: 64 nested containers are allowed, and opening a
        // 65th fails.
        if (static_cast<int>(m_membros.size()) >= TJsonLib::ProfundidadeMaxima) {
            erro = QStringLiteral("JSON aninhado demais (máximo %1 níveis)").arg(TJsonLib::ProfundidadeMaxima);
            return false;
        }
        m_membros.push_back(0);
        return true;
    }
    bool fecha()
    {
        // Drops the closed container's counter, so its members no longer count against its parent.
        m_membros.pop_back();
        return true;
    }

    // One member counter per open object or array, innermost last.
    std::vector<int> m_membros;
};

bool IgualSemCaixaAscii(const std::string &_A, QStringView _B)
{
    // Compares the byte count with the UTF-16 unit count; the two agree for the ASCII names looked
    // up here.
    if (static_cast<qsizetype>(_A.size()) != _B.size())
        return false;
    for (qsizetype i = 0; i < _B.size(); ++i) {
        const char16_t b = _B[i].unicode();
        auto a = static_cast<unsigned char>(_A[static_cast<size_t>(i)]);
        if (b >= 0x80)
            return false; // member names looked up are ASCII
        // Only A..Z fold, so "OwnsObjects" matches "ownsObjects", but no non-ASCII letter matches
        // another case.
        auto minuscula = [](char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; };
        if (minuscula(a) != minuscula(b))
            return false;
    }
    return true;
}

QByteArray LeArquivo(const QString &_FileName)
{
    QFile arquivo(_FileName);
    // Tested before the open, so a missing file gets the not-found message and not a generic open
    // failure.
    if (!QFileInfo::exists(_FileName))
        throw AppError(QStringLiteral("Arquivo não encotrado: \r") + _FileName);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        // It vanished between the test and the open.
        if (!QFileInfo::exists(_FileName))
            throw AppError(QStringLiteral("Arquivo não encotrado: \r") + _FileName);
        throw AppError(QStringLiteral("Falha ao abrir arquivo: ") + _FileName + QStringLiteral(" - ")
                       + arquivo.errorString());
    }
    // In blocks up to the cap: a file that grows meanwhile (or a device) is still refused,
    // and a small file costs no large buffer.
    QByteArray bytes;
    // Reserving the capped size keeps a small file to one allocation; a device that reports size
    // zero reserves nothing.
    bytes.reserve(qMin(arquivo.size(), TJsonLib::TamanhoMaximoArquivo));
    for (;;) {
        // An empty block means end of file or a read error, and the error check after the loop
        // tells them apart.
        const QByteArray bloco = arquivo.read(64 * 1024);
        if (bloco.isEmpty())
            break;
        bytes += bloco;
        // Checked after each block, so at most one 64 KiB block beyond the cap is held before the
        // refusal.
        if (bytes.size() > TJsonLib::TamanhoMaximoArquivo)
            throw AppError(QStringLiteral("Arquivo grande demais: ") + _FileName);
    }
    if (arquivo.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Falha ao ler arquivo: ") + _FileName + QStringLiteral(" - ")
                       + arquivo.errorString());
    return bytes;
}

} // namespace

QString TJsonLib::DecodificaTexto(const QByteArray &_Bytes)
{
    // Example: the single byte 0xE9 is not valid UTF-8, so the whole buffer is decoded as
    // Windows-1252 and gives "é".
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(_Bytes);
    if (!utf8.hasError())
        return texto;
    // The fallback covers the whole buffer, not only its invalid sequences.
    return DecodificaCp1252(_Bytes);
}

std::optional<ordered_json> TJsonLib::Parse(const QByteArray &_Utf8, QString *_Erro)
{
    // A view over the bytes with no copy; _Utf8 outlives both parses.
    const std::string_view texto(_Utf8.constData(), static_cast<size_t>(_Utf8.size()));
    VerificaLimites limites;
    // The first pass builds nothing, so a text that breaks a limit or is not JSON is refused
    // before any memory goes to its document.
    if (!ordered_json::sax_parse(texto, &limites)) {
        if (_Erro)
            *_Erro = limites.erro;
        return std::nullopt;
    }
    try {
        // The text is parsed again to build the document, and a failure here is reported the same
        // way as in the first pass.
        return ordered_json::parse(texto);
    } catch (const ordered_json::exception &e) {
        if (_Erro)
            *_Erro = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

std::optional<ordered_json> TJsonLib::LoadFileToJson(const QString &_FileName)
{
    const QByteArray bytes = LeArquivo(_FileName);
    // Re-encoded to UTF-8 because the parser takes bytes and the text may have come from
    // Windows-1252. No _Erro is passed, so only a missing value is returned when the text is not
    // JSON, without the reason.
    std::optional<ordered_json> json = Parse(DecodificaTexto(bytes).toUtf8());
    if (!json)
        return std::nullopt;
    if (!json->is_object())
        throw AppError(QStringLiteral("Conteúdo JSON não é um objeto: ") + _FileName);
    return json;
}

ordered_json TJsonLib::LoadFileToJsonArray(const QString &_FileName)
{
    const QByteArray bytes = LeArquivo(_FileName);
    // Invalid sequences become U+FFFD; a BOM is dropped.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(bytes);
    QString erro;
    // Unlike LoadFileToJson, invalid JSON here raises the parser's message as an AppError.
    std::optional<ordered_json> json = Parse(texto.toUtf8(), &erro);
    if (!json)
        throw AppError(erro);
    if (!json->is_array())
        throw AppError(QStringLiteral("Conteúdo JSON não é uma lista: ") + _FileName);
    return std::move(*json);
}

void TJsonLib::SaveJsonToFile(const ordered_json &_Json, const QString &_FileName)
{
    // Texts come from QString and are valid UTF-8; replace rather than throw all the same.
    const std::string texto = _Json.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    auto falha = [&](const QString &_Motivo) {
        return AppError(QStringLiteral("Falha ao gravar arquivo: ") + _FileName + QStringLiteral(" - ") + _Motivo);
    };
    // QSaveFile writes a temporary file beside the target and renames it over the target only
    // after everything was written: an interrupted save leaves the previous file intact.
    QSaveFile arquivo(_FileName);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw falha(arquivo.errorString());
    const auto tamanho = static_cast<qint64>(texto.size());
    // On a short write the reason is read first, and then the write is cancelled so the target
    // keeps its old content.
    if (arquivo.write(texto.data(), tamanho) != tamanho) {
        const QString motivo = arquivo.errorString();
        arquivo.cancelWriting();
        throw falha(motivo);
    }
    // commit is what puts the written temporary file in place of the target.
    if (!arquivo.commit())
        throw falha(arquivo.errorString());
}

// Members are found by exact name, unlike Membro, and a member that is missing or not text is
// skipped. '%' itself is not encoded. Example: "C:\a b.txt" becomes "C%3A%5Ca%20b%2Etxt".
void TJsonLib::TrocaCharEspecToJson(ordered_json &_Objeto, const QStringList &_Propriedades)
{
    if (!_Objeto.is_object())
        return;
    for (const QString &propriedade : _Propriedades) {
        const auto it = _Objeto.find(propriedade.toStdString());
        if (it == _Objeto.end() || !it->is_string())
            continue;
        QString valor = Texto(it->get<std::string>());
        valor.replace(QLatin1Char(':'), QLatin1String("%3A"));
        valor.replace(QLatin1Char('/'), QLatin1String("%2F"));
        valor.replace(QLatin1Char(' '), QLatin1String("%20"));
        valor.replace(QLatin1Char('.'), QLatin1String("%2E"));
        valor.replace(QLatin1Char('\\'), QLatin1String("%5C"));
        *it = valor.toStdString();
    }
}

const ordered_json *TJsonLib::Membro(const ordered_json &_Objeto, QStringView _Nome)
{
    if (!_Objeto.is_object())
        return nullptr;
    // Iterates in file order, so among names that differ only in case the first one wins.
    for (auto it = _Objeto.begin(); it != _Objeto.end(); ++it) {
        if (IgualSemCaixaAscii(it.key(), _Nome))
            return &it.value();
    }
    return nullptr;
}

QString TJsonLib::MembroTexto(const ordered_json &_Objeto, QStringView _Nome)
{
    const ordered_json *membro = Membro(_Objeto, _Nome);
    // A null member reads as empty, the same as a missing one.
    if (!membro || membro->is_null())
        return {};
    if (!membro->is_string())
        throw AppError(QStringLiteral("Membro \"") + _Nome.toString() + QStringLiteral("\" não é texto"));
    return Texto(membro->get_ref<const std::string &>());
}

ordered_json TJsonLib::ListaDona(ordered_json _Itens)
{
    // ordered_json keeps insertion order, so ownsObjects is written before listHelper.
    ordered_json lista = ordered_json::object();
    lista["ownsObjects"] = true;
    lista["listHelper"] = std::move(_Itens);
    return lista;
}

ordered_json TJsonLib::ItensListaDona(const ordered_json &_Lista)
{
    // Null stands for an absent list, for example the null FromJson passes when "chaves" is
    // missing.
    if (_Lista.is_null())
        return ordered_json::array();
    if (!_Lista.is_object())
        throw AppError(QStringLiteral("Lista JSON não é um objeto"));
    // Only the type of ownsObjects is checked; its value is ignored.
    if (const ordered_json *dona = Membro(_Lista, u"ownsObjects"); dona && !dona->is_boolean() && !dona->is_null())
        throw AppError(QStringLiteral("Membro \"ownsObjects\" não é booleano"));
    const ordered_json *helper = Membro(_Lista, u"listHelper");
    if (!helper || helper->is_null())
        return ordered_json::array();
    if (!helper->is_array())
        throw AppError(QStringLiteral("Membro \"listHelper\" não é uma lista"));
    // Older form: the count alone, the elements in "items". Elements are objects, so a
    // single number cannot be a one-element list of the newer form.
    if (helper->size() == 1 && (*helper)[0].is_number()) {
        const ordered_json *itens = Membro(_Lista, u"items");
        if (!itens || itens->is_null())
            return ordered_json::array();
        if (!itens->is_array())
            throw AppError(QStringLiteral("Membro \"items\" não é uma lista"));
        // The elements come back as a copy of the member, so the caller may keep them after the
        // input is gone.
        return *itens;
    }
    return *helper;
}
