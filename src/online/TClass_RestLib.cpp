/*
 * Blocking REST client for the portal services. Each call builds HttpOptions from a per-call
 * timeout, adds a Bearer header when a token is given, and runs one HttpExchange. The
 * text-returning GETs log failures and hand the ERRO word to RestReply for interpretation. The
 * status-returning variants give the HTTP status and throw AppError only when no complete reply
 * arrived. POSTs serialize through RestReply::PostBody and log a masked body, and OpenRestUrlAsync
 * runs its GET on the global thread pool and delivers the result on the application object's
 * thread.
 */
#include "TClass_RestLib.h"

#include "AppError.h"
#include "HttpExchange.h"
#include "RestReply.h"
#include "SecretText.h"
#include "TClassSystemDebug.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace {

// An empty token sends no Authorization header at all.
HttpHeaders Autorizacao(const QString &_Token)
{
    if (_Token.isEmpty())
        return {};
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + _Token.toUtf8()}};
}

QString Motivo(const HttpReply &_R)
{
    // A completed reply with a bad status reports that status; an incomplete one reports the
    // transport error text.
    return _R.completa ? QStringLiteral("status ") + QString::number(_R.status) : _R.erro;
}

} // namespace

HttpOptions TClass_RestLib::OpcoesCom(int _TimeoutMs) const
{
    // Copying FOpcoes keeps its other settings, and only the three time limits change. Example:
    // 5000 gives connect and read limits of 5000 ms and a deadline of 15000 ms; zero or a negative
    // value uses TimeoutPadrao.
    HttpOptions o = FOpcoes;
    const qint64 timeout = _TimeoutMs > 0 ? _TimeoutMs : TimeoutPadrao;
    o.connectTimeoutMs = timeout;
    o.readTimeoutMs = timeout;
    // Silence is bounded per read; a server that trickles is bounded by the whole.
    o.deadlineMs = 3 * timeout;
    return o;
}

QString TClass_RestLib::GetTexto(const QString &_Url, int _Timeout, const QString &_Token)
{
    const HttpReply r = HttpExchange(OpcoesCom(_Timeout)).Get(_Url, Autorizacao(_Token));
    // Any failure, whether transport or status, becomes the ERRO word, which the RestReply
    // functions recognize downstream.
    if (!r.Sucesso()) {
        AddDebug(QStringLiteral("RestLib GET ") + _Url + QStringLiteral(" - ") + Motivo(r));
        return RestReply::Erro;
    }
    return QString::fromUtf8(r.corpo);
}

QString TClass_RestLib::GetResponseAsString(const QString &_Servidor, const QString &_Resource, int _Timeout,
                                            const QString &_Token, const QString &_ParamValue)
{
    // Server, resource and parameter are concatenated as they are, with no separators or escaping
    // added.
    return RestReply::AsString(GetTexto(_Servidor + _Resource + _ParamValue, _Timeout, _Token));
}

QString TClass_RestLib::GetNETResponseAsObjStr(const QString &_Servidor, const QString &_Resource, int _Timeout,
                                               const QString &_Token, const QString &_ParamValue)
{
    // Two passes: AsString unwraps a single-word result, then AsNetObjStr maps ERRO, VAZIO and
    // null.
    return RestReply::AsNetObjStr(GetResponseAsString(_Servidor, _Resource, _Timeout, _Token, _ParamValue));
}

QString TClass_RestLib::GetResponseAsObjStr(const QString &_Servidor, const QString &_Resource, const QString &_Token,
                                            const QString &_ParamValue)
{
    // This and GetResponseAsJsonArray always use TimeoutPadrao.
    return RestReply::AsObjStr(GetResponseAsString(_Servidor, _Resource, TimeoutPadrao, _Token, _ParamValue));
}

nlohmann::ordered_json TClass_RestLib::GetResponseAsJsonArray(const QString &_Servidor, const QString &_Resource,
                                                              const QString &_Token, const QString &_ParamValue)
{
    return RestReply::AsJsonArray(GetResponseAsString(_Servidor, _Resource, TimeoutPadrao, _Token, _ParamValue));
}

int TClass_RestLib::GetResponseAsStringWithStatuscode(const QString &_Servidor, const QString &_Resource,
                                                      QString &_Retorno, const QString &_Token,
                                                      const QString &_ParamValue, int _Timeout)
{
    _Retorno.clear();
    QByteArray corpo;
    const int status = GetCorpo(_Servidor + _Resource + _ParamValue, _Token, _Timeout, corpo);
    // The status is returned whatever it is; the body is kept only if it parses as JSON.
    _Retorno = RestReply::JsonOrEmpty(corpo);
    return status;
}

int TClass_RestLib::GetBodyWithStatuscode(const QString &_Servidor, const QString &_Resource, QString &_Retorno,
                                          const QString &_Token, int _Timeout)
{
    _Retorno.clear();
    QByteArray corpo;
    const int status = GetCorpo(_Servidor + _Resource, _Token, _Timeout, corpo);
    _Retorno = QString::fromUtf8(corpo);
    return status;
}

int TClass_RestLib::GetCorpo(const QString &_Url, const QString &_Token, int _Timeout, QByteArray &_Corpo)
{
    const HttpReply r = HttpExchange(OpcoesCom(_Timeout)).Get(_Url, Autorizacao(_Token));
    // Error statuses are not exceptions here; only a missing or incomplete reply throws.
    if (!r.completa)
        throw AppError(r.erro);
    _Corpo = r.corpo;
    return r.status;
}

int TClass_RestLib::Post(const QString &_Url, const QByteArray &_Corpo, const QByteArray &_ContentType,
                         const QString &_Token, QString &_Corpo200a202e302, QByteArray &_CorpoResposta, int _Timeout)
{
    const HttpReply r = HttpExchange(OpcoesCom(_Timeout)).Post(_Url, _Corpo, _ContentType, Autorizacao(_Token));
    if (!r.completa) {
        AddDebug(QStringLiteral("RestLib POST ") + _Url + QStringLiteral(" - ") + r.erro);
        throw AppError(r.erro);
    }
    // Only 200 to 202 and 302 fill the text output, while the raw body is returned for every
    // status.
    const bool aceito = (r.status >= 200 && r.status <= 202) || r.status == 302;
    _Corpo200a202e302 = aceito ? QString::fromUtf8(r.corpo) : QString();
    _CorpoResposta = r.corpo;
    return r.status;
}

QString TClass_RestLib::POSTNETObject(const QString &_Servidor, const nlohmann::ordered_json &_Objeto,
                                      const QString &_Resource)
{
    const QByteArray corpo = RestReply::PostBody(_Objeto);
    AddDebug(QStringLiteral("POSTNETObject Body: ") + SecretText::MascaraCorpo(corpo));
    QString texto;
    QByteArray resposta;
    // Sent with no token and Post's default timeout. The status is discarded, so the result is
    // empty unless the status was accepted.
    Post(_Servidor + _Resource, corpo, QByteArrayLiteral("application/json"), QString(), texto, resposta);
    return texto;
}

int TClass_RestLib::POSTNETObjectWithStatuscode(const QString &_Servidor, const nlohmann::ordered_json &_Objeto,
                                                QString &_Retorno, const QString &_Token, const QString &_Resource,
                                                int _Timeout)
{
    QByteArray resposta;
    const int status = PostObjeto(_Servidor, _Objeto, _Token, _Resource, _Timeout, resposta);
    // Keeps the reply only when it is JSON; POSTNETObjectBodyWithStatuscode below keeps it raw.
    _Retorno = RestReply::JsonOrEmpty(resposta);
    return status;
}

int TClass_RestLib::POSTNETObjectBodyWithStatuscode(const QString &_Servidor, const nlohmann::ordered_json &_Objeto,
                                                    QString &_Retorno, const QString &_Token,
                                                    const QString &_Resource, int _Timeout)
{
    QByteArray resposta;
    const int status = PostObjeto(_Servidor, _Objeto, _Token, _Resource, _Timeout, resposta);
    _Retorno = QString::fromUtf8(resposta);
    return status;
}

int TClass_RestLib::PostObjeto(const QString &_Servidor, const nlohmann::ordered_json &_Objeto, const QString &_Token,
                               const QString &_Resource, int _Timeout, QByteArray &_Resposta)
{
    const QByteArray corpo = RestReply::PostBody(_Objeto);
    AddDebug(QStringLiteral("POSTNETObject Body: ") + SecretText::MascaraCorpo(corpo));
    QString texto;
    const int status =
        Post(_Servidor + _Resource, corpo, QByteArrayLiteral("application/json"), _Token, texto, _Resposta, _Timeout);
    AddDebug(QStringLiteral("POSTNETObject Status Code: ") + QString::number(status));
    return status;
}

int TClass_RestLib::POSTValues(const QString &_Servidor, const QString &_Path, QString &_Retorno,
                               const QString &_PathTail)
{
    _Retorno.clear();
    QString texto;
    QByteArray resposta;
    int status = 0;
    try {
        // The request carries no body and no content type.
        status = Post(_Servidor + _Path + _PathTail, QByteArray(), QByteArray(), QString(), texto, resposta);
    } catch (const std::exception &) {
        return StatusOutro;
    }
    _Retorno = RestReply::JsonOrEmpty(resposta);
    // Only these five statuses reach the caller; any other, 302 included, becomes StatusOutro.
    switch (status) {
    case 200:
    case 201:
    case 202:
    case 400:
    case 404:
        return status;
    default:
        return StatusOutro;
    }
}

void TClass_RestLib::OpenRestUrlAsync(const QString &_Url, const QString &_Token, TReturnEvent _ReturnEvent,
                                      QObject *_Receiver)
{
    // The pointer is only copied on the worker; it is tested on the receiver's own thread.
    QPointer<QObject> receptor(_Receiver);
    // Options and headers are computed on the calling thread and captured by value, so the worker
    // reads no member of this object.
    const HttpOptions opcoes = OpcoesCom(TimeoutAsync);
    const HttpHeaders cabecalhos = Autorizacao(_Token);
    QThreadPool::globalInstance()->start([opcoes, cabecalhos, _Url, evento = std::move(_ReturnEvent), receptor]() {
        const HttpReply r = HttpExchange(opcoes).Get(_Url, cabecalhos);
        TRestAsyncResponse resposta;
        if (r.completa) {
            resposta.StatusCode = r.status;
            resposta.Content = QString::fromUtf8(r.corpo);
        } else {
            // On a transport failure only Erro is set, and StatusCode and Content keep their
            // default values.
            resposta.Erro = r.erro;
        }
        QObject *contexto = QCoreApplication::instance();
        // Without an application object there is no thread to deliver to, so the result is
        // dropped; the same happens when no event was given.
        if (!contexto || !evento)
            return;
        // QueuedConnection runs the lambda on the application object's thread through its event
        // loop.
        QMetaObject::invokeMethod(
            contexto,
            [evento, resposta, receptor]() {
                // A receiver destroyed in the meantime makes the QPointer null and the event is
                // skipped; a null _Receiver from the start behaves the same way.
                if (receptor)
                    evento(resposta);
            },
            Qt::QueuedConnection);
    });
}
