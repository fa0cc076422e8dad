#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// How the portal services' replies become the plain texts the callers test. Pure functions
// of the reply text, apart from the network so that they can be tested and fuzzed alone.
//
// The services answer a bare JSON value, {"result":[payload, ...]}, an array of objects, the
// words "ERRO" (failure) or "VAZIO" (nothing found), or null.
class RestReply
{
public:
    static inline const QString Erro = QStringLiteral("ERRO");
    static inline const QString Vazio = QStringLiteral("VAZIO");

    // {"result":["S"]}, ["N"], ["OK"], ["TRUE"], ["FALSE"] (exactly) give the word; any other
    // text is returned as it is.
    static QString AsString(const QString &_Texto);
    // "ERRO" when the text contains ERRO; "VAZIO" when it contains VAZIO or is null in any
    // case; otherwise the text.
    static QString AsNetObjStr(const QString &_Texto);
    // As AsNetObjStr, but null counts near the start (the first five characters); then the
    // first element of {"result":[...]} or of [{...}] as compact JSON text ("VAZIO" for an
    // empty array, "ERRO" when the JSON does not parse); otherwise the text.
    static QString AsObjStr(const QString &_Texto);
    // The array under "result", or the array itself when the text starts with [{; an empty
    // array for everything else, errors and unreadable JSON included. Never throws.
    static nlohmann::ordered_json AsJsonArray(const QString &_Texto);
    // The body as it came when it parses as JSON, otherwise empty.
    static QString JsonOrEmpty(const QByteArray &_Corpo);
    // The POST body: the object's compact JSON with every "unitValue" renamed "unit".
    static QByteArray PostBody(const nlohmann::ordered_json &_Objeto);

private:
    static bool ErroOuVazioNoInicio(const QString &_Texto, QString &_Resultado);
};
