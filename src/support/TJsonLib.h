#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>

// The JSON file helpers every JSON file of the program goes through. Stateless.
//
// Text encoding: the Windows program wrote its JSON files in the ANSI code page. Here files
// are written as UTF-8 without a byte-order mark; LoadFileToJson reads UTF-8 when the bytes
// are valid UTF-8 and otherwise Windows-1252 (Latin-1 plus the printable 0x80-0x9F range),
// so a file carried over from a Windows installation keeps its accents.
//
// Errors are raised as AppError with a Portuguese message.
class TJsonLib
{
public:
    // Files above this size are refused: nothing the program keeps comes near it.
    static constexpr qint64 TamanhoMaximoArquivo = 16 * 1024 * 1024;
    // Parser limits, checked before a document is built (a hostile file must not exhaust
    // memory or time: object members are kept in order, so inserts are linear).
    static constexpr int ProfundidadeMaxima = 64;
    static constexpr int MembrosMaximos = 256;

    // The object in the file. Missing file: error "Arquivo não encotrado: " CR name.
    // Text that is not JSON: no object. JSON that is not an object: error.
    static std::optional<nlohmann::ordered_json> LoadFileToJson(const QString &_FileName);
    // The array in the file, read as UTF-8. Any failure, invalid JSON included, is an error
    // carrying the reader's message.
    static nlohmann::ordered_json LoadFileToJsonArray(const QString &_FileName);
    // Writes the compact text atomically: the old file stays until the new one is complete.
    static void SaveJsonToFile(const nlohmann::ordered_json &_Json, const QString &_FileName);
    // Percent-encodes the listed text members in place: ":" "/" blank "." "\".
    static void TrocaCharEspecToJson(nlohmann::ordered_json &_Objeto, const QStringList &_Propriedades);

    // UTF-8 when valid (a leading BOM dropped), otherwise Windows-1252.
    static QString DecodificaTexto(const QByteArray &_Bytes);
    // Parses UTF-8 text within the limits above. No value and _Erro set when the text is not
    // JSON or exceeds a limit.
    static std::optional<nlohmann::ordered_json> Parse(const QByteArray &_Utf8, QString *_Erro = nullptr);

    // The first member whose name equals _Nome without regard to ASCII case, or null.
    static const nlohmann::ordered_json *Membro(const nlohmann::ordered_json &_Objeto, QStringView _Nome);
    // A text member: empty when missing or null; error when of another type.
    static QString MembroTexto(const nlohmann::ordered_json &_Objeto, QStringView _Nome);

    // An owning list as written: {"ownsObjects":true,"listHelper":[...]}.
    static nlohmann::ordered_json ListaDona(nlohmann::ordered_json _Itens);
    // The elements of an owning list in either form: "listHelper" holding the elements, or
    // the older form where "listHelper" holds only the count and "items" the elements.
    // Empty when the list is missing or null; error on unexpected types.
    static nlohmann::ordered_json ItensListaDona(const nlohmann::ordered_json &_Lista);

    static QString Texto(const std::string &_Utf8) { return QString::fromStdString(_Utf8); }
};
