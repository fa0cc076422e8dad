#pragma once

#include "GatewayLogin.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <future>
#include <memory>
#include <vector>
#include <optional>

class TClass_RestLib;

// The security-gateway service: the two-level login (the scanner's owner, then the workshop
// user on the vehicle maker's web site), the diagnostic certificate, the signed challenge and
// the report of the gateway's answer. Certificate, challenge and signed challenge are bytes;
// only their prefix and length ever reach the debug log.
class TClassSgwManager final : public GatewayLogin
{
public:
    struct TClassAuthKestVM
    {
        QString token;
        qint64 authID = 0;
    };
    struct TClassUserGigya
    {
        QString email, lastName, firstName, username;
    };
    struct TClassDiagCertResponse
    {
        QString sessionID;
        QByteArray certificate; // decoded from the service's Base64
        bool success = false;
        qint64 iat = 0, nbf = 0, exp = 0;
    };

    // Opens the security web site's login page in the browser (false when it could not).
    using TAbrePagina = std::function<bool(const QString &_Url)>;
    using TAgoraUtc = std::function<QDateTime()>;

    // _Servidor: the service's base URL ending in "/"; _Site: the security web site's.
    TClassSgwManager(TClass_RestLib &_Rest, QString _Servidor, QString _Site, TAbrePagina _AbrePagina,
                     TAgoraUtc _AgoraUtc = {});

    void SetAbrePagina(TAbrePagina _AbrePagina) { FAbrePagina = std::move(_AbrePagina); }

    // GatewayLogin: _Done receives exactly one result per call.
    void Login(quint32 _Serial, const QString &_Identifier, Done _Done) override;
    void SetEmAutenticacao(bool _Valor) override { FEmSgwAuthentication = _Valor; }
    void CleanAuth() override;

    void Logout(Done _Done);
    bool GetIsLoggedIn() const;
    bool GetEmAutenticacao() const { return FEmSgwAuthentication; }

    // Each of the three unlock calls in two forms: the blocking one, and one whose HTTP runs
    // off the window's thread and whose _Fim gets the result on it (never if the manager is
    // gone by then). Either way the manager's state changes on the calling thread only. A
    // call that does not complete (unreachable, past the time-out) gives NoAccess.
    using Fim = std::function<void(Result)>;
    Result GetDiagCert();
    void GetDiagCert(Fim _Fim);
    Result GetChallengeResponse();
    void GetChallengeResponse(Fim _Fim);
    // _Value: the gateway's answer as hex text without blanks.
    Result SendTrackResponse(const QString &_Value);
    void SendTrackResponse(const QString &_Value, Fim _Fim);
    void CleanDiagCert();

    // Time-out of every service call.
    void SetTimeout(int _Ms) { FTimeoutMs = _Ms; }

    void SetSGW_VIN(const QString &_V) { FSGW_VIN = _V; }
    void SetSGW_NrSerieSGW(const QString &_V) { FSGW_NrSerieSGW = _V; }
    void SetSGW_EcuCanID(const QString &_V) { FSGW_EcuCanID = _V; }
    void SetSGW_CertStoreUUID(const QString &_V) { FSGW_CertStoreUUID = _V; }
    void SetSGW_NrSerieECU(const QString &_V) { FSGW_NrSerieECU = _V; }
    void SetSGW_ECUPolicy(const QString &_V) { FSGW_ECUPolicy = _V; }

    // The gateway's challenge as the scanner reported it.
    void SetChallengeRequest(const QByteArray &_Challenge) { FChallengeRequest = _Challenge; }
    const QByteArray &GetChallengeRequest() const { return FChallengeRequest; }
    // The last signed challenge (bytes), or the service's answer to the result report.
    const QByteArray &GetChallengeResponseBytes() const { return FChallengeResponse; }
    const std::optional<TClassDiagCertResponse> &GetDiagCertResponse() const { return FDiagCert; }
    const QString &GetLastErrorMessage() const { return FLastErrorMessage; }

    // The request paths, exposed for the tests of their encoding.
    static QString SerialTexto(quint32 _Serial);
    static QString FiltraIdentificador(const QString &_Identifier);
    QString LoginPageUrl() const;
    static constexpr const char *kChaveBuild = "K7Q2M9X4T1B8R5W3N6P0Z";

private:
    // One service call as it goes out, and what came back. Only these cross threads.
    struct Pedido
    {
        QString recurso;
        QString token;
        std::optional<nlohmann::ordered_json> corpo; // POST when present, else GET
    };
    struct Resposta
    {
        int status = 0;
        QString corpo;
        std::optional<QString> excecao; // the call did not complete
    };
    using Aplica = Result (TClassSgwManager::*)(const Resposta &);

    static Resposta Executa(TClass_RestLib &_Rest, const QString &_Servidor, const Pedido &_Pedido, int _Timeout);
    // Without a request (a precondition failed) the result is _SemPedido.
    Result Sincrono(const std::optional<Pedido> &_Pedido, Aplica _Aplica, Result _SemPedido);
    // _Pedido's HTTP on its own thread, then _Aplica and _Fim on the window's thread.
    void Assincrono(const std::optional<Pedido> &_Pedido, Aplica _Aplica, Result _SemPedido, Fim _Fim);
    // True when the call did not complete: logged as Excecao does.
    bool Falhou(const Resposta &_R, const QString &_LogFalha, bool _LogStatus);
    // Logs _LogFalha + _Texto (+ " Code: " + status) and keeps _Texto as the last error.
    void Excecao(const QString &_Texto, int _Status, const QString &_LogFalha, bool _LogStatus);
    // Logged in with a certificate; otherwise the reason is the last error.
    bool TemSessao();

    bool OwnerValido() const;
    // The requests; none when a precondition fails (with its reason).
    std::optional<Pedido> PedidoLoginKest();
    std::optional<Pedido> PedidoAuthGigya() const;
    std::optional<Pedido> PedidoDiagCert();
    std::optional<Pedido> PedidoChallenge();
    std::optional<Pedido> PedidoTrack(const QString &_Value);
    // The answers: OwnerOk, IdentityOk / WebLoginNeeded, LoggedOut, DiagCertOk, ChallengeOk,
    // TrackResponseOk, or Error / NoAccess.
    Result AplicaLoginKest(const Resposta &_R);
    Result AplicaAuthGigya(const Resposta &_R);
    Result AplicaLogout(const Resposta &_R);
    Result AplicaDiagCert(const Resposta &_R);
    Result AplicaChallenge(const Resposta &_R);
    Result AplicaTrack(const Resposta &_R);
    // The common forms of an answer: the call failing (_SemResposta), a refusal (400: Error
    // with the service's text), any status but 200 (NoAccess); none for a 200.
    std::optional<Result> Triagem(const Resposta &_R, const QString &_LogFalha, Result _SemResposta);
    void PerguntaSeguir(Done _Done);
    void VerificaIdentidade(Done _Done);
    // The identity check again once the technician says the site's login is done.
    void VerificaAposSite(Done _Done);
    void Responde(const Done &_Done, Result _R) const;
    void Nota(const QString &_Texto) const;

    TClass_RestLib &FRest;
    QString FServidor;
    QString FSite;
    TAbrePagina FAbrePagina;
    TAgoraUtc FAgoraUtc;

    std::optional<TClassAuthKestVM> FKestAuth;
    std::optional<TClassUserGigya> FUserGigya;
    std::optional<TClassDiagCertResponse> FDiagCert;
    bool FEmSgwAuthentication = false;
    quint32 FSerial = 0;
    QString FUUID;
    QString FSGW_ECUPolicy, FSGW_CertStoreUUID, FSGW_EcuCanID, FSGW_NrSerieECU, FSGW_VIN, FSGW_NrSerieSGW;
    QString FLastErrorMessage;
    QByteArray FChallengeResponse;
    QByteArray FChallengeRequest;
    int FTimeoutMs = 10000;
    // Receives the answers of the calls made off the window's thread; the calls still running
    // are waited for before it goes.
    std::unique_ptr<QObject> FContexto = std::make_unique<QObject>();
    std::vector<std::future<void>> FChamadas;
};
