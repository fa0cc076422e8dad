/*
 * Drives a security-gateway web service over REST: a two-step login (an owner token, then the
 * workshop user's identity), then the diagnostic certificate, the signed challenge and the report
 * of the gateway's answer. Each operation pairs a Pedido builder, which checks preconditions and
 * returns none with a reason, with an Aplica method, which turns the Resposta into a Result and
 * updates the manager's state. Sincrono runs both on the calling thread; Assincrono runs only
 * Executa on a worker and posts Aplica and the callback to FContexto's thread. Login chains the
 * owner login, identity check, optional site login and a continue-or-logout question through
 * callbacks. Challenge and track need TemSessao, so GetDiagCert must succeed first.
 */
#include "TClassSgwManager.h"

#include "AppError.h"
#include "DialogService.h"
#include "SecretText.h"
#include "TClassDictionaryManager.h"
#include "TClassJWTManager.h"
#include "TClassSystemDebug.h"
#include "TClass_RestLib.h"

#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include <memory>

using nlohmann::json;
using nlohmann::ordered_json;
using Result = GatewayLogin::Result;

namespace {

// Standard Base64 of the raw bytes as Latin-1 text; every URL segment and several body fields use
// it.
QString B64(const QByteArray &_Bytes)
{
    return QString::fromLatin1(_Bytes.toBase64());
}

// The service answers its refusals as a JSON string or as plain text.
QString TextoDaResposta(const QString &_Corpo)
{
    // A body that is not valid JSON, or is JSON but not a string, comes back unchanged: the body
    // "\"Denied\"" gives Denied, and an unquoted Denied fails to parse and is returned as it was.
    try {
        const json j = json::parse(_Corpo.toStdString());
        if (j.is_string())
            return QString::fromStdString(j.get<std::string>());
    } catch (const std::exception &) {
    }
    return _Corpo;
}

// Throws on a body that is not JSON (the parser's exception) or not an object; every Aplica caller
// catches both as std::exception.
json Objeto(const QString &_Corpo)
{
    json j = json::parse(_Corpo.toStdString());
    if (!j.is_object())
        throw AppError(QStringLiteral("Resposta não é um objeto"));
    return j;
}

// Members are matched without regard to case.
const json *Membro(const json &_Obj, const char *_Nome)
{
    // Linear scan; the first key equal to _Nome ignoring case wins, so "Token" and "token" both
    // match "token". The pointer is to the member's value inside _Obj and lives only as long as
    // _Obj.
    const QString procurado = QString::fromLatin1(_Nome);
    for (auto it = _Obj.begin(); it != _Obj.end(); ++it)
        if (QString::fromStdString(it.key()).compare(procurado, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

// A missing member or one of another JSON type gives an empty string, not an error.
QString Texto(const json &_Obj, const char *_Nome)
{
    const json *m = Membro(_Obj, _Nome);
    return m && m->is_string() ? QString::fromStdString(m->get<std::string>()) : QString();
}

// A missing or non-integer member gives 0; "exp": "123" (a string) also reads as 0.
qint64 Inteiro(const json &_Obj, const char *_Nome)
{
    const json *m = Membro(_Obj, _Nome);
    return m && m->is_number_integer() ? m->get<qint64>() : 0;
}

// Log prefixes; kFalhaLogin serves the owner login, the identity check and logout alike.
const QString kFalhaLogin = QStringLiteral("SGWLoginKest - Falha ao fazer login. Exception: ");
const QString kFalhaCert = QStringLiteral("SGWDiagCert - Falha ao obter cert diag. Exception: ");

} // namespace

// Without _AgoraUtc the clock is the system's UTC time; a supplied clock is used everywhere the
// manager reads the time: token expiry and the owner-login stamp.
TClassSgwManager::TClassSgwManager(TClass_RestLib &_Rest, QString _Servidor, QString _Site, TAbrePagina _AbrePagina,
                                   TAgoraUtc _AgoraUtc)
    : FRest(_Rest), FServidor(std::move(_Servidor)), FSite(std::move(_Site)), FAbrePagina(std::move(_AbrePagina)),
      FAgoraUtc(_AgoraUtc ? std::move(_AgoraUtc) : TAgoraUtc([] { return QDateTime::currentDateTimeUtc(); }))
{
}

QString TClassSgwManager::SerialTexto(quint32 _Serial)
{
    // Decimal, zero-padded to at least six digits: 42 gives "000042", while 1234567 stays
    // "1234567".
    return QStringLiteral("%1").arg(_Serial, 6, 10, QLatin1Char('0'));
}

QString TClassSgwManager::FiltraIdentificador(const QString &_Identifier)
{
    // Keeps only '.', ASCII digits and ASCII uppercase letters: "ab-12.CD" gives "12.CD", since
    // lowercase letters are dropped, not upper-cased.
    QString r;
    for (const QChar c : _Identifier)
        if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r += c;
    return r;
}

QString TClassSgwManager::LoginPageUrl() const
{
    // Before any owner login the authID segment encodes "0". The serial here is
    // QByteArray::number, unpadded, so 42 encodes "42", unlike the padded "000042" of the login
    // request.
    const qint64 authId = FKestAuth ? FKestAuth->authID : 0;
    return FSite + QStringLiteral("Login/v2/Index/") + B64(QByteArray::number(FSerial)) + QLatin1Char('/')
           + B64(FiltraIdentificador(FUUID).toLatin1()) + QLatin1Char('/') + B64(QByteArray::number(authId))
           + QStringLiteral("/sgw");
}

void TClassSgwManager::Nota(const QString &_Texto) const
{
    AddDebug(_Texto);
}

// Checked again right after each owner login and at the start of Login to decide whether the
// stored token can be reused.
bool TClassSgwManager::OwnerValido() const
{
    // A token without a readable "exp" counts as expired.
    return FKestAuth && !FKestAuth->token.isEmpty() && !TClassJWTManager::Expirado(FKestAuth->token, FAgoraUtc());
}

bool TClassSgwManager::GetIsLoggedIn() const
{
    // An expired owner token makes this false even while FUserGigya is still kept.
    return OwnerValido() && FUserGigya.has_value();
}

TClassSgwManager::Resposta TClassSgwManager::Executa(TClass_RestLib &_Rest, const QString &_Servidor,
                                                     const Pedido &_Pedido, int _Timeout)
{
    // Runs off the window's thread: touches nothing of the manager.
    Resposta r;
    // Any HTTP status completes the call; excecao is set only when the REST call threw, and status
    // then stays 0 because the assignment never happened.
    try {
        if (_Pedido.corpo)
            r.status = _Rest.POSTNETObjectBodyWithStatuscode(_Servidor, *_Pedido.corpo, r.corpo, _Pedido.token,
                                                             _Pedido.recurso, _Timeout);
        else
            r.status = _Rest.GetBodyWithStatuscode(_Servidor, _Pedido.recurso, r.corpo, _Pedido.token, _Timeout);
    } catch (const std::exception &e) {
        r.excecao = AppError::Texto(e);
    }
    return r;
}

Result TClassSgwManager::Sincrono(const std::optional<Pedido> &_Pedido, Aplica _Aplica, Result _SemPedido)
{
    // No HTTP call at all; the builder has already logged or stored its reason.
    if (!_Pedido)
        return _SemPedido;
    // Blocks the calling thread for the whole HTTP call; Aplica then runs on that same thread.
    return (this->*_Aplica)(Executa(FRest, FServidor, *_Pedido, FTimeoutMs));
}

void TClassSgwManager::Assincrono(const std::optional<Pedido> &_Pedido, Aplica _Aplica, Result _SemPedido, Fim _Fim)
{
    if (!_Pedido) {
        // _Fim runs at once, on the calling thread, before Assincrono returns.
        if (_Fim)
            _Fim(_SemPedido);
        return;
    }
    // Drops only finished workers, whose futures no longer block on destruction; the running ones
    // stay so their futures are waited for when the manager goes.
    std::erase_if(FChamadas, [](const std::future<void> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // The context outlives every worker (the futures are waited for before it goes); an
    // answer still queued when it goes is dropped with it.
    QObject *contexto = FContexto.get();
    // Server, request and timeout are copied, so setters called after this do not affect the
    // running call; this is captured only to hand it to the queued lambda.
    FChamadas.push_back(
        std::async(std::launch::async, [&rest = FRest, servidor = FServidor, pedido = *_Pedido, timeout = FTimeoutMs,
                                        contexto, this, _Aplica, fim = std::move(_Fim)] {
            Resposta r = Executa(rest, servidor, pedido, timeout);
            // Only this posted lambda touches the manager: Aplica, then fim with its result, run
            // in that order on contexto's thread.
            QMetaObject::invokeMethod(
                contexto,
                [this, _Aplica, fim, r = std::move(r)] {
                    const Result resultado = (this->*_Aplica)(r);
                    if (fim)
                        fim(resultado);
                },
                Qt::QueuedConnection);
        }));
}

bool TClassSgwManager::Falhou(const Resposta &_R, const QString &_LogFalha, bool _LogStatus)
{
    // A completed call returns false whatever its HTTP status; statuses are left to the caller.
    if (!_R.excecao)
        return false;
    Excecao(*_R.excecao, _R.status, _LogFalha, _LogStatus);
    return true;
}

void TClassSgwManager::Excecao(const QString &_Texto, int _Status, const QString &_LogFalha, bool _LogStatus)
{
    // With _LogStatus a timeout reads like "SGWDiagCert - ... Exception: <text> Code: 0".
    Nota(_LogFalha + _Texto + (_LogStatus ? QStringLiteral(" Code: ") + QString::number(_Status) : QString()));
    FLastErrorMessage = _Texto;
}

std::optional<Result> TClassSgwManager::Triagem(const Resposta &_R, const QString &_LogFalha, Result _SemResposta)
{
    // A call that threw gives _SemResposta with its text as the last error. Then 400 gives Error
    // with the service's text, any other non-200 status (401, 500) gives NoAccess without touching
    // the last error, and none means 200, leaving the body to the caller.
    if (Falhou(_R, _LogFalha, false))
        return _SemResposta;
    if (_R.status == 400) {
        FLastErrorMessage = TextoDaResposta(_R.corpo);
        return Result::Error;
    }
    if (_R.status != 200)
        return Result::NoAccess;
    return std::nullopt;
}

std::optional<TClassSgwManager::Pedido> TClassSgwManager::PedidoLoginKest()
{
    // An identifier with nothing left after filtering stops the login before any request.
    const QString identificador = FiltraIdentificador(FUUID);
    if (identificador.isEmpty()) {
        Nota(QStringLiteral("SGWLoginKest - UUID não encontrado. "));
        FLastErrorMessage = QStringLiteral("UUID não encontrado");
        return std::nullopt;
    }
    const QString serial = SerialTexto(FSerial);
    // kChaveBuild, then 14 time digits, the six-digit serial (42 adds "000042") and a random
    // number 0 to 999 written with one to three unpadded digits.
    const QString stamp = QLatin1String(kChaveBuild) + FAgoraUtc().toString(QStringLiteral("yyyyMMddhhmmss")) + serial
                          + QString::number(QRandomGenerator::global()->bounded(1000));
    // A GET with no token: serial, identifier and stamp each Base64-encoded as path segments.
    return Pedido{QStringLiteral("AuthKest/v1/Auth/") + B64(serial.toLatin1()) + QLatin1Char('/')
                      + B64(identificador.toLatin1()) + QLatin1Char('/') + B64(stamp.toLatin1()),
                  {},
                  std::nullopt};
}

Result TClassSgwManager::AplicaLoginKest(const Resposta &_R)
{
    if (const auto r = Triagem(_R, kFalhaLogin, Result::NoAccess))
        return *r;
    try {
        const json j = Objeto(_R.corpo);
        // Missing members give an empty token and authID 0. FKestAuth is stored even when invalid;
        // the next Login then sees OwnerValido false and asks for a new owner login.
        FKestAuth = TClassAuthKestVM{Texto(j, "token"), Inteiro(j, "authID")};
        // Going on would report a login that every later call refuses.
        if (!OwnerValido()) {
            Nota(QStringLiteral("SGWLoginKest - Token inválido ou expirado: ") + SecretText::Mascara(FKestAuth->token));
            return Result::NoAccess;
        }
        return Result::OwnerOk;
    } catch (const std::exception &e) {
        Excecao(AppError::Texto(e), _R.status, kFalhaLogin, false);
        return Result::NoAccess;
    }
}

std::optional<TClassSgwManager::Pedido> TClassSgwManager::PedidoAuthGigya() const
{
    if (!FKestAuth || FKestAuth->token.isEmpty()) {
        Nota(QStringLiteral("SGWCheckAuthGigya - token não encontrado. "));
        return std::nullopt;
    }
    return Pedido{QStringLiteral("AuthGigya/v1/GetAuth"), FKestAuth->token, std::nullopt};
}

Result TClassSgwManager::AplicaAuthGigya(const Resposta &_R)
{
    // Checked before Triagem, which would turn 404 into NoAccess: here 404 means the user has not
    // logged in on the site yet.
    if (!_R.excecao && _R.status == 404)
        return Result::WebLoginNeeded;
    if (const auto r = Triagem(_R, kFalhaLogin, Result::NoAccess))
        return *r;
    try {
        const json j = Objeto(_R.corpo);
        // Missing members become empty strings; any object body counts as IdentityOk.
        FUserGigya =
            TClassUserGigya{Texto(j, "email"), Texto(j, "lastName"), Texto(j, "firstName"), Texto(j, "username")};
        return Result::IdentityOk;
    } catch (const std::exception &e) {
        Excecao(AppError::Texto(e), _R.status, kFalhaLogin, false);
        return Result::NoAccess;
    }
}

Result TClassSgwManager::AplicaLogout(const Resposta &_R)
{
    // State is cleared only on a 200; a failed logout keeps the user logged in.
    if (const auto r = Triagem(_R, kFalhaLogin, Result::NoAccess))
        return *r;
    FKestAuth.reset();
    FUserGigya.reset();
    Nota(QStringLiteral("****** Deslogado com sucesso!"));
    return Result::LoggedOut;
}

// Reads FUserGigya without a check; every caller reaches here only after it was set (Login via
// GetIsLoggedIn, VerificaIdentidade's check, or an IdentityOk answer).
void TClassSgwManager::PerguntaSeguir(Done _Done)
{
    // Line feeds: the message label breaks lines on them, not on carriage returns.
    const QString texto = Traduz(QStringLiteral("seguirAuthSGW")) + QStringLiteral("\n\n")
                          + Traduz(QStringLiteral("strUserName")) + QStringLiteral(": ") + FUserGigya->username
                          + QLatin1Char('\n') + Traduz(QStringLiteral("strEmail")) + QStringLiteral(": ")
                          + FUserGigya->email;
    Dialogs().YesNo(QStringLiteral("Atencao"), texto,
                    [this, vivo = QPointer<QObject>(FContexto.get()), _Done](int _Resultado) {
                        if (!vivo)
                            return;
                        // Only 1 keeps the session (LoggedIn, empty text); any other answer logs
                        // out, and _Done then gets the logout's result instead.
                        if (_Resultado == 1) {
                            if (_Done)
                                _Done(Result::LoggedIn, {});
                            return;
                        }
                        Logout(_Done);
                    });
}

void TClassSgwManager::Login(quint32 _Serial, const QString &_Identifier, Done _Done)
{
    // Serial and identifier are stored only on the fresh owner login path, so LoginPageUrl later
    // uses those of the last owner login, not of this call.
    if (GetIsLoggedIn()) {
        PerguntaSeguir(_Done);
        return;
    }
    if (OwnerValido()) {
        VerificaIdentidade(_Done);
        return;
    }
    FSerial = _Serial;
    FUUID = _Identifier;
    Nota(QStringLiteral("Solicitando login na Kest..."));
    // Without a usable identifier _Done gets NoAccess at once; its reason is stored but not passed
    // on, since only Error carries a text.
    Assincrono(PedidoLoginKest(), &TClassSgwManager::AplicaLoginKest, Result::NoAccess, [this, _Done](Result r) {
        if (r != Result::OwnerOk) {
            Responde(_Done, r);
            return;
        }
        Nota(QStringLiteral("****** Logado na kest com sucesso!"));
        VerificaIdentidade(_Done);
    });
}

void TClassSgwManager::Responde(const Done &_Done, Result _R) const
{
    // Only Error carries the last error message; every other result arrives with an empty text.
    if (_Done)
        _Done(_R, _R == Result::Error ? FLastErrorMessage : QString());
}

void TClassSgwManager::VerificaIdentidade(Done _Done)
{
    // The owner token was only renewed: the user known before is still logged in on the
    // site, and the caller must get its answer like any other time.
    if (FUserGigya) {
        PerguntaSeguir(_Done);
        return;
    }
    Nota(QStringLiteral("Verificando autenticação Gigya..."));
    // Without an owner token no request goes out and _Done gets NoAccess.
    Assincrono(PedidoAuthGigya(), &TClassSgwManager::AplicaAuthGigya, Result::NoAccess, [this, _Done](Result r) {
        switch (r) {
        case Result::WebLoginNeeded: {
            Nota(QStringLiteral("****** Nenhuma atenticação Gigya. Chamar Site!"));
            // The bool FAbrePagina returns is ignored; the information dialog is shown even when
            // the browser did not open.
            if (FAbrePagina)
                FAbrePagina(LoginPageUrl());
            // The technician may answer after the manager is gone: the answer is then dropped.
            Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("msgAcessarSiteSGW"),
                                  [this, vivo = QPointer<QObject>(FContexto.get()), _Done](int) {
                                      if (vivo)
                                          VerificaAposSite(_Done);
                                  });
            return;
        }
        case Result::IdentityOk:
            Nota(QStringLiteral("****** Atenticação Gigya OK!"));
            PerguntaSeguir(_Done);
            return;
        default:
            Responde(_Done, r);
            return;
        }
    });
}

void TClassSgwManager::VerificaAposSite(Done _Done)
{
    // No second site round: a 404 now reaches _Done as WebLoginNeeded, and IdentityOk becomes
    // LoggedIn without the continue question.
    Assincrono(PedidoAuthGigya(), &TClassSgwManager::AplicaAuthGigya, Result::NoAccess, [this, _Done](Result r) {
        if (r == Result::IdentityOk) {
            Nota(QStringLiteral("****** Atenticação Gigya OK!"));
            r = Result::LoggedIn;
        }
        Responde(_Done, r);
    });
}

void TClassSgwManager::Logout(Done _Done)
{
    // Not logged in counts as already logged out; no request goes out.
    if (!GetIsLoggedIn()) {
        Responde(_Done, Result::LoggedOut);
        return;
    }
    Nota(QStringLiteral("Solicitando logout..."));
    Assincrono(Pedido{QStringLiteral("AuthGigya/v1/Logout"), FKestAuth->token, std::nullopt},
               &TClassSgwManager::AplicaLogout, Result::NoAccess, [this, _Done](Result r) { Responde(_Done, r); });
}

std::optional<TClassSgwManager::Pedido> TClassSgwManager::PedidoDiagCert()
{
    // The old certificate is dropped only once a request is built; if the call then fails
    // FDiagCert stays empty, so TemSessao refuses challenge and track.
    if (!GetIsLoggedIn()) {
        FLastErrorMessage = QStringLiteral("Não existe autenticação ativa");
        return std::nullopt;
    }
    FDiagCert.reset();
    Nota(QStringLiteral("GetDiagCert - Token Kest: ") + SecretText::Mascara(FKestAuth->token));
    ordered_json pedido;
    pedido["vin"] = FSGW_VIN.toStdString();
    // Only the cert-store UUID is Base64-encoded (from UTF-8); the other fields go as plain text,
    // in this order since ordered_json keeps insertion order.
    pedido["ecuCertStoreUuid"] = B64(FSGW_CertStoreUUID.toUtf8()).toStdString();
    pedido["ecuPolicyType"] = FSGW_ECUPolicy.toStdString();
    pedido["ecuSn"] = FSGW_NrSerieECU.toStdString();
    pedido["ecuCanId"] = FSGW_EcuCanID.toStdString();
    pedido["sgwSn"] = FSGW_NrSerieSGW.toStdString();
    return Pedido{QStringLiteral("SGW/v2/Level3AuthDiagCert"), FKestAuth->token, std::move(pedido)};
}

Result TClassSgwManager::AplicaDiagCert(const Resposta &_R)
{
    // No Triagem here: a completed call with any status but 200 falls to the generic error below,
    // so a 401 gives Error, not NoAccess.
    if (Falhou(_R, kFalhaCert, true))
        return Result::NoAccess;
    try {
        if (_R.status == 200) {
            const json j = Objeto(_R.corpo);
            // Malformed Base64 or a missing certificate member (decoding to nothing) throws inside
            // the try and ends as Error.
            const auto cert = QByteArray::fromBase64Encoding(Texto(j, "certificate").toLatin1(),
                                                             QByteArray::AbortOnBase64DecodingErrors);
            if (!cert || cert.decoded.isEmpty())
                throw AppError(QStringLiteral("Certificado inválido"));
            TClassDiagCertResponse r;
            r.sessionID = Texto(j, "sessionID");
            r.certificate = cert.decoded;
            const json *ok = Membro(j, "success");
            // True only for a JSON boolean true; the string "true" gives false. The value does not
            // change the result.
            r.success = ok && ok->is_boolean() && ok->get<bool>();
            r.iat = Inteiro(j, "iat");
            r.nbf = Inteiro(j, "nbf");
            r.exp = Inteiro(j, "exp");
            FDiagCert = r;
            FLastErrorMessage.clear();
            Nota(QStringLiteral("SessionID: ") + r.sessionID);
            Nota(QStringLiteral("Certificate: ") + SecretText::Mascara(QString::fromLatin1(r.certificate)));
            return Result::DiagCertOk;
        }
    } catch (const std::exception &e) {
        Excecao(AppError::Texto(e), _R.status, kFalhaCert, true);
        return Result::Error;
    }
    Nota(QStringLiteral("******* Diag Cert falha desconhecida. Msg: ") + SecretText::Mascara(_R.corpo));
    FLastErrorMessage = TextoDaResposta(_R.corpo);
    // An empty body leaves a reason such as "Status 500".
    if (FLastErrorMessage.isEmpty())
        FLastErrorMessage = QStringLiteral("Status %1").arg(_R.status);
    return Result::Error;
}

Result TClassSgwManager::GetDiagCert()
{
    // Without a logged-in user the result is Error, not NoAccess, with the reason as the last
    // error.
    return Sincrono(PedidoDiagCert(), &TClassSgwManager::AplicaDiagCert, Result::Error);
}

void TClassSgwManager::GetDiagCert(Fim _Fim)
{
    Assincrono(PedidoDiagCert(), &TClassSgwManager::AplicaDiagCert, Result::Error, std::move(_Fim));
}

bool TClassSgwManager::TemSessao()
{
    if (!GetIsLoggedIn()) {
        FLastErrorMessage = QStringLiteral("Não existe autenticação ativa");
        return false;
    }
    // Each refusal leaves its own reason for GetLastErrorMessage.
    if (!FDiagCert) {
        FLastErrorMessage = QStringLiteral("Não existe Diag Cert. ativo");
        return false;
    }
    return true;
}

std::optional<TClassSgwManager::Pedido> TClassSgwManager::PedidoChallenge()
{
    if (!TemSessao())
        return std::nullopt;
    ordered_json pedido;
    pedido["sessionId"] = FDiagCert->sessionID.toStdString();
    pedido["ecuChallenge"] = B64(FChallengeRequest).toStdString();
    return Pedido{QStringLiteral("SGW/v1/Level3SignedChallenge"), FKestAuth->token, std::move(pedido)};
}

Result TClassSgwManager::AplicaChallenge(const Resposta &_R)
{
    if (const auto r = Triagem(_R, kFalhaCert, Result::NoAccess))
        return *r;
    // The body may come as a JSON string, quoted and escaped; removing every '"' and '\\' leaves
    // bare Base64, so "\"QUJD\"" becomes QUJD and decodes to the bytes "ABC".
    QString limpo = _R.corpo;
    limpo.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    const auto assinado = QByteArray::fromBase64Encoding(limpo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!assinado || assinado.decoded.isEmpty()) {
        Excecao(QStringLiteral("Challenge assinado inválido"), _R.status, kFalhaCert, false);
        return Result::Error;
    }
    FChallengeResponse = assinado.decoded;
    FLastErrorMessage.clear();
    return Result::ChallengeOk;
}

Result TClassSgwManager::GetChallengeResponse()
{
    return Sincrono(PedidoChallenge(), &TClassSgwManager::AplicaChallenge, Result::Error);
}

void TClassSgwManager::GetChallengeResponse(Fim _Fim)
{
    Assincrono(PedidoChallenge(), &TClassSgwManager::AplicaChallenge, Result::Error, std::move(_Fim));
}

std::optional<TClassSgwManager::Pedido> TClassSgwManager::PedidoTrack(const QString &_Value)
{
    if (!TemSessao())
        return std::nullopt;
    ordered_json pedido;
    pedido["sessionId"] = FDiagCert->sessionID.toStdString();
    // ecuResult is true only when the hex text starts with "67"; ecuResponse is the Base64 of the
    // hex text itself, not of the bytes it spells.
    pedido["ecuResult"] = _Value.startsWith(QLatin1String("67"));
    pedido["ecuResponse"] = B64(_Value.toLatin1()).toStdString();
    return Pedido{QStringLiteral("SGW/v1/TrackResponse"), FKestAuth->token, std::move(pedido)};
}

Result TClassSgwManager::AplicaTrack(const Resposta &_R)
{
    if (const auto r = Triagem(_R, kFalhaCert, Result::NoAccess))
        return *r;
    // Overwrites the signed challenge: after a report GetChallengeResponseBytes gives the
    // service's answer text as UTF-8.
    FChallengeResponse = TextoDaResposta(_R.corpo).toUtf8();
    FLastErrorMessage.clear();
    return Result::TrackResponseOk;
}

Result TClassSgwManager::SendTrackResponse(const QString &_Value)
{
    return Sincrono(PedidoTrack(_Value), &TClassSgwManager::AplicaTrack, Result::Error);
}

void TClassSgwManager::SendTrackResponse(const QString &_Value, Fim _Fim)
{
    Assincrono(PedidoTrack(_Value), &TClassSgwManager::AplicaTrack, Result::Error, std::move(_Fim));
}

void TClassSgwManager::CleanDiagCert()
{
    // Login state is kept; only the unlock data goes.
    FDiagCert.reset();
    FChallengeResponse.clear();
    FChallengeRequest.clear();
}

void TClassSgwManager::CleanAuth()
{
    // Serial and identifier are kept, but the next Login starts again from the owner login since
    // no token is left.
    CleanDiagCert();
    FKestAuth.reset();
    FUserGigya.reset();
}
