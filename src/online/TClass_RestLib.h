#pragma once

#include "HttpOptions.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

// The answer of the asynchronous request, delivered on the receiver's thread.
struct TRestAsyncResponse
{
    // 0 when no answer arrived.
    int StatusCode = 0;
    QString Content;
    // Why no answer arrived (empty when one did).
    QString Erro;
};

// The REST client of the portal services (the application keeps one): one call at a time from
// the UI thread (the asynchronous request aside). Requests block without an event loop.
//
// Addresses are _Servidor (a base URL ending in "/") + _Resource + _ParamValue, used as given.
// Every call is bounded in time and size; TLS is always verified; GETs follow redirects only
// when they keep https, POSTs never follow them.
class TClass_RestLib
{
public:
    static constexpr int TimeoutPadrao = 10000;
    static constexpr int TimeoutAsync = 60000;
    static constexpr int StatusOutro = 999;

    using TReturnEvent = std::function<void(const TRestAsyncResponse &)>;

    TClass_RestLib() = default;
    TClass_RestLib(const TClass_RestLib &) = delete;
    TClass_RestLib &operator=(const TClass_RestLib &) = delete;

    // Trust and limits of the following calls (time-outs come from each call).
    void SetOpcoes(const HttpOptions &_Opcoes) { FOpcoes = _Opcoes; }
    const HttpOptions &GetOpcoes() const { return FOpcoes; }

    // The normalised body (RestReply::AsString); "ERRO" for any transport failure or a status
    // outside 2xx.
    QString GetResponseAsString(const QString &_Servidor, const QString &_Resource, int _Timeout = TimeoutPadrao,
                                const QString &_Token = {}, const QString &_ParamValue = {});
    // As above, normalised by RestReply::AsNetObjStr.
    QString GetNETResponseAsObjStr(const QString &_Servidor, const QString &_Resource, int _Timeout = TimeoutPadrao,
                                   const QString &_Token = {}, const QString &_ParamValue = {});
    // As above with 10000 ms, normalised by RestReply::AsObjStr.
    QString GetResponseAsObjStr(const QString &_Servidor, const QString &_Resource, const QString &_Token = {},
                                const QString &_ParamValue = {});
    // Never throws: an empty array for every failure.
    nlohmann::ordered_json GetResponseAsJsonArray(const QString &_Servidor, const QString &_Resource,
                                                  const QString &_Token = {}, const QString &_ParamValue = {});

    // The status code; _Retorno = the body when it is JSON, otherwise empty. Transport
    // failures raise AppError (the callers log them).
    int GetResponseAsStringWithStatuscode(const QString &_Servidor, const QString &_Resource, QString &_Retorno,
                                          const QString &_Token = {}, const QString &_ParamValue = {},
                                          int _Timeout = TimeoutPadrao);
    // POST of the object; the body for status 200 to 202 and 302, empty otherwise.
    // Transport failures raise AppError.
    QString POSTNETObject(const QString &_Servidor, const nlohmann::ordered_json &_Objeto, const QString &_Resource);
    // The status code; _Retorno = the body when it is JSON. Transport failures raise AppError.
    int POSTNETObjectWithStatuscode(const QString &_Servidor, const nlohmann::ordered_json &_Objeto, QString &_Retorno,
                                    const QString &_Token, const QString &_Resource, int _Timeout = TimeoutPadrao);
    // As the two calls above, with _Retorno = the body as it came, JSON or not (services that
    // answer their refusals in plain text).
    int GetBodyWithStatuscode(const QString &_Servidor, const QString &_Resource, QString &_Retorno,
                              const QString &_Token = {}, int _Timeout = TimeoutPadrao);
    int POSTNETObjectBodyWithStatuscode(const QString &_Servidor, const nlohmann::ordered_json &_Objeto,
                                        QString &_Retorno, const QString &_Token, const QString &_Resource,
                                        int _Timeout = TimeoutPadrao);
    // POST without a body of _Servidor + _Path + _PathTail: 200, 201, 202, 400 or 404 as they
    // came, 999 for anything else, failures included. _Retorno = the body when it is JSON.
    int POSTValues(const QString &_Servidor, const QString &_Path, QString &_Retorno, const QString &_PathTail = {});

    // Returns at once; the GET runs on a worker thread and _ReturnEvent is called on
    // _Receiver's thread, unless the receiver is gone by then.
    void OpenRestUrlAsync(const QString &_Url, const QString &_Token, TReturnEvent _ReturnEvent, QObject *_Receiver);

private:
    HttpOptions OpcoesCom(int _TimeoutMs) const;
    QString GetTexto(const QString &_Url, int _Timeout, const QString &_Token);
    int Post(const QString &_Url, const QByteArray &_Corpo, const QByteArray &_ContentType, const QString &_Token,
             QString &_Corpo200a202e302, QByteArray &_Resposta, int _Timeout = TimeoutPadrao);
    int GetCorpo(const QString &_Url, const QString &_Token, int _Timeout, QByteArray &_Corpo);
    int PostObjeto(const QString &_Servidor, const nlohmann::ordered_json &_Objeto, const QString &_Token,
                   const QString &_Resource, int _Timeout, QByteArray &_Resposta);

    HttpOptions FOpcoes;
};
