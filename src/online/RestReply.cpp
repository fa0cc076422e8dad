/*
 * Turns raw reply texts from the portal services into the words and JSON values the callers test,
 * with no network involved. ErroOuVazioNoInicio screens for the ERRO and VAZIO markers first.
 * ListaDaResposta then recognizes the two list shapes by their opening characters and parses them.
 * AsObjStr and AsJsonArray share that path and differ in what they return when it fails: a marker
 * word or an empty array.
 */
#include "RestReply.h"

#include "TJsonLib.h"

using nlohmann::ordered_json;

namespace {

const QString kPrefixoResult = QStringLiteral("{\"result\":[");
const QString kPrefixoLista = QStringLiteral("[{");

// The array a reply carries: under "result" or the reply itself. No value when the text has
// neither form or does not parse.
std::optional<ordered_json> ListaDaResposta(const QString &_Texto, bool &_Reconhecida)
{
    // The flag separates two cases. Text with neither list prefix is passed through unchanged by
    // AsObjStr. Text that has a prefix but fails to parse becomes ERRO.
    _Reconhecida = false;
    const bool result = _Texto.startsWith(kPrefixoResult);
    if (!result && !_Texto.startsWith(kPrefixoLista))
        return std::nullopt;
    _Reconhecida = true;
    std::optional<ordered_json> json = TJsonLib::Parse(_Texto.toUtf8());
    if (!json)
        return std::nullopt;
    if (result) {
        // The prefix makes it an object whose first member is "result".
        const auto it = json->find("result");
        if (it == json->end() || !it->is_array())
            return std::nullopt;
        return std::move(*it);
    }
    if (!json->is_array())
        return std::nullopt;
    return json;
}

} // namespace

QString RestReply::AsString(const QString &_Texto)
{
    // Only an exact whole-text match counts, because "S" is wrapped into {"result":["S"]} before
    // comparing; {"result":["S"],"x":1} comes back unchanged.
    static const QString palavras[] = {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("OK"),
                                       QStringLiteral("TRUE"), QStringLiteral("FALSE")};
    for (const QString &p : palavras) {
        if (_Texto == kPrefixoResult + QLatin1Char('"') + p + QStringLiteral("\"]}"))
            return p;
    }
    return _Texto;
}

QString RestReply::AsNetObjStr(const QString &_Texto)
{
    // ERRO is tested first, so a text that contains both markers gives ERRO.
    if (_Texto.contains(Erro))
        return Erro;
    if (_Texto.contains(Vazio) || _Texto.toUpper() == QLatin1String("NULL"))
        return Vazio;
    return _Texto;
}

bool RestReply::ErroOuVazioNoInicio(const QString &_Texto, QString &_Resultado)
{
    if (_Texto.contains(Erro)) {
        _Resultado = Erro;
        return true;
    }
    // The null test ignores case and only counts within the first five characters: "null" (index
    // 0) and "[null]" (index 1) both give VAZIO.
    const qsizetype nulo = _Texto.toUpper().indexOf(QLatin1String("NULL"));
    if (_Texto.contains(Vazio) || (nulo >= 0 && nulo <= 4)) {
        _Resultado = Vazio;
        return true;
    }
    return false;
}

QString RestReply::AsObjStr(const QString &_Texto)
{
    QString resultado;
    if (ErroOuVazioNoInicio(_Texto, resultado))
        return resultado;
    bool reconhecida = false;
    const std::optional<ordered_json> lista = ListaDaResposta(_Texto, reconhecida);
    if (!reconhecida)
        return _Texto;
    if (!lista)
        return Erro;
    // Example: {"result":[]} parses to an empty array and gives VAZIO, while [{"a":1}] gives the
    // text {"a":1}.
    if (lista->empty())
        return Vazio;
    // The replace handler substitutes invalid UTF-8 in strings instead of throwing during the
    // dump.
    return QString::fromStdString(lista->front().dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

ordered_json RestReply::AsJsonArray(const QString &_Texto)
{
    QString resultado;
    // ERRO and VAZIO texts both yield an empty array, so a failure and an empty result look the
    // same to the caller.
    if (ErroOuVazioNoInicio(_Texto, resultado))
        return ordered_json::array();
    bool reconhecida = false;
    std::optional<ordered_json> lista = ListaDaResposta(_Texto, reconhecida);
    return lista ? std::move(*lista) : ordered_json::array();
}

QString RestReply::JsonOrEmpty(const QByteArray &_Corpo)
{
    // The parse only validates: the original bytes are returned, not a re-serialized form.
    if (_Corpo.isEmpty() || !TJsonLib::Parse(_Corpo))
        return {};
    return QString::fromUtf8(_Corpo);
}

QByteArray RestReply::PostBody(const ordered_json &_Objeto)
{
    QByteArray texto = QByteArray::fromStdString(_Objeto.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    // The rename works on the serialized text, so the substring is replaced wherever it appears,
    // in string values as well as in keys.
    texto.replace("unitValue", "unit");
    return texto;
}
