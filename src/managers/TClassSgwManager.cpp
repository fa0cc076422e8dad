#include "TClassSgwManager.h"

#include "AppError.h"
#include "DialogService.h"
#include "SecretText.h"
#include "TClassDictionaryManager.h"
#include "TClassJWTManager.h"
#include "TClassSystemDebug.h"
#include "TClass_RestLib.h"

#include <QMetaObject>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include <memory>

using nlohmann::json;
using nlohmann::ordered_json;
using Result = GatewayLogin::Result;

namespace {

QString B64(const QByteArray &_Bytes)
{
    return QString::fromLatin1(_Bytes.toBase64());
}

// The service answers its refusals as a JSON string or as plain text.
QString TextoDaResposta(const QString &_Corpo)
{
    try {
        const json j = json::parse(_Corpo.toStdString());
        if (j.is_string())
            return QString::fromStdString(j.get<std::string>());
    } catch (const std::exception &) {
    }
    return _Corpo;
}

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
    const QString procurado = QString::fromLatin1(_Nome);
    for (auto it = _Obj.begin(); it != _Obj.end(); ++it)
        if (QString::fromStdString(it.key()).compare(procurado, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

QString Texto(const json &_Obj, const char *_Nome)
{
    const json *m = Membro(_Obj, _Nome);
    return m && m->is_string() ? QString::fromStdString(m->get<std::string>()) : QString();
}

qint64 Inteiro(const json &_Obj, const char *_Nome)
{
    const json *m = Membro(_Obj, _Nome);
    return m && m->is_number_integer() ? m->get<qint64>() : 0;
}

} // namespace

TClassSgwManager::TClassSgwManager(TClass_RestLib &_Rest, QString _Servidor, QString _Site, TAbrePagina _AbrePagina,
                                   TAgoraUtc _AgoraUtc)
    : FRest(_Rest), FServidor(std::move(_Servidor)), FSite(std::move(_Site)), FAbrePagina(std::move(_AbrePagina)),
      FAgoraUtc(_AgoraUtc ? std::move(_AgoraUtc) : TAgoraUtc([] { return QDateTime::currentDateTimeUtc(); }))
{
}

QString TClassSgwManager::SerialTexto(quint32 _Serial)
{
    return QStringLiteral("%1").arg(_Serial, 6, 10, QLatin1Char('0'));
}

QString TClassSgwManager::FiltraIdentificador(const QString &_Identifier)
{
    QString r;
    for (const QChar c : _Identifier)
        if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r += c;
    return r;
}

QString TClassSgwManager::LoginPageUrl() const
{
    const qint64 authId = FKestAuth ? FKestAuth->authID : 0;
    return FSite + QStringLiteral("Login/v2/Index/") + B64(QByteArray::number(FSerial)) + QLatin1Char('/')
           + B64(FiltraIdentificador(FUUID).toLatin1()) + QLatin1Char('/') + B64(QByteArray::number(authId))
           + QStringLiteral("/sgw");
}

void TClassSgwManager::Nota(const QString &_Texto) const
{
    AddDebug(_Texto);
}

bool TClassSgwManager::OwnerValido() const
{
    // A token without a readable "exp" counts as expired.
    return FKestAuth && !FKestAuth->token.isEmpty() && !TClassJWTManager::Expirado(FKestAuth->token, FAgoraUtc());
}

bool TClassSgwManager::GetIsLoggedIn() const
{
    return OwnerValido() && FUserGigya.has_value();
}

Result TClassSgwManager::LoginKest()
{
    const QString identificador = FiltraIdentificador(FUUID);
    if (identificador.isEmpty()) {
        Nota(QStringLiteral("SGWLoginKest - UUID não encontrado. "));
        FLastErrorMessage = QStringLiteral("UUID não encontrado");
        return Result::NoAccess;
    }
    const QString serial = SerialTexto(FSerial);
    const QString stamp = QLatin1String(kChaveBuild) + FAgoraUtc().toString(QStringLiteral("yyyyMMddhhmmss")) + serial
                          + QString::number(QRandomGenerator::global()->bounded(1000));
    const QString recurso = QStringLiteral("AuthKest/v1/Auth/") + B64(serial.toLatin1()) + QLatin1Char('/')
                            + B64(identificador.toLatin1()) + QLatin1Char('/') + B64(stamp.toLatin1());
    try {
        QString corpo;
        const int status = FRest.GetResponseAsStringWithStatuscode(FServidor, recurso, corpo);
        if (status == 400) {
            FLastErrorMessage = TextoDaResposta(corpo);
            return Result::Error;
        }
        if (status != 200)
            return Result::NoAccess;
        const json j = Objeto(corpo);
        TClassAuthKestVM auth;
        auth.token = Texto(j, "token");
        auth.authID = Inteiro(j, "authID");
        FKestAuth = auth;
        return Result::OwnerOk;
    } catch (const std::exception &e) {
        Nota(QStringLiteral("SGWLoginKest - Falha ao fazer login. Exception: ") + AppError::Texto(e));
        return Result::NoAccess;
    }
}

Result TClassSgwManager::CheckAuthGigya()
{
    if (!FKestAuth || FKestAuth->token.isEmpty()) {
        Nota(QStringLiteral("SGWCheckAuthGigya - token não encontrado. "));
        return Result::NoAccess;
    }
    try {
        QString corpo;
        const int status = FRest.GetResponseAsStringWithStatuscode(FServidor, QStringLiteral("AuthGigya/v1/GetAuth"),
                                                                   corpo, FKestAuth->token);
        if (status == 404)
            return Result::WebLoginNeeded;
        if (status == 400) {
            FLastErrorMessage = TextoDaResposta(corpo);
            return Result::Error;
        }
        if (status != 200)
            return Result::NoAccess;
        const json j = Objeto(corpo);
        FUserGigya =
            TClassUserGigya{Texto(j, "email"), Texto(j, "lastName"), Texto(j, "firstName"), Texto(j, "username")};
        return Result::IdentityOk;
    } catch (const std::exception &e) {
        Nota(QStringLiteral("SGWLoginKest - Falha ao fazer login. Exception: ") + AppError::Texto(e));
        return Result::NoAccess;
    }
}

void TClassSgwManager::PerguntaSeguir(Done _Done)
{
    // Line feeds: the message label breaks lines on them, not on carriage returns.
    const QString texto = Traduz(QStringLiteral("seguirAuthSGW")) + QStringLiteral("\n\n")
                          + Traduz(QStringLiteral("strUserName")) + QStringLiteral(": ") + FUserGigya->username
                          + QLatin1Char('\n') + Traduz(QStringLiteral("strEmail")) + QStringLiteral(": ")
                          + FUserGigya->email;
    Dialogs().YesNo(QStringLiteral("Atencao"), texto, [this, _Done](int _Resultado) {
        if (_Resultado == 1) {
            if (_Done)
                _Done(Result::LoggedIn, {});
            return;
        }
        Logout(_Done);
    });
}

void TClassSgwManager::Assincrono(std::function<Result()> _Chamada, std::function<void(Result)> _Fim)
{
    // The service may take up to its time-out: the call runs on its own thread and its answer
    // comes back to the window's thread (dropped if the manager is gone by then).
    std::erase_if(FChamadas, [](const std::future<void> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // The context lives until every call has ended (the futures wait before it goes).
    QObject *contexto = FContexto.get();
    FChamadas.push_back(std::async(std::launch::async, [_Chamada, _Fim, contexto] {
        const Result r = _Chamada();
        QMetaObject::invokeMethod(
            contexto, [_Fim, r] { _Fim(r); }, Qt::QueuedConnection);
    }));
}

void TClassSgwManager::Login(quint32 _Serial, const QString &_Identifier, Done _Done)
{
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
    Assincrono([this] { return LoginKest(); },
               [this, _Done](Result r) {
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
    Assincrono([this] { return CheckAuthGigya(); },
               [this, _Done](Result r) {
                   switch (r) {
                   case Result::WebLoginNeeded: {
                       Nota(QStringLiteral("****** Nenhuma atenticação Gigya. Chamar Site!"));
                       if (FAbrePagina)
                           FAbrePagina(LoginPageUrl());
                       Dialogs().Information(
                           QStringLiteral("Atencao"), QStringLiteral("msgAcessarSiteSGW"), [this, _Done](int) {
                               Assincrono([this] { return CheckAuthGigya(); },
                                          [this, _Done](Result again) {
                                              if (again == Result::IdentityOk) {
                                                  Nota(QStringLiteral("****** Atenticação Gigya OK!"));
                                                  again = Result::LoggedIn;
                                              }
                                              Responde(_Done, again);
                                          });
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

void TClassSgwManager::Logout(Done _Done)
{
    if (!GetIsLoggedIn()) {
        Responde(_Done, Result::LoggedOut);
        return;
    }
    Nota(QStringLiteral("Solicitando logout..."));
    Assincrono(
        [this, token = FKestAuth->token] {
            try {
                QString corpo;
                const int status = FRest.GetResponseAsStringWithStatuscode(
                    FServidor, QStringLiteral("AuthGigya/v1/Logout"), corpo, token);
                if (status == 400) {
                    FLastErrorMessage = TextoDaResposta(corpo);
                    return Result::Error;
                }
                return status == 200 ? Result::LoggedOut : Result::NoAccess;
            } catch (const std::exception &e) {
                Nota(QStringLiteral("SGWLoginKest - Falha ao fazer login. Exception: ") + AppError::Texto(e));
                return Result::NoAccess;
            }
        },
        [this, _Done](Result r) {
            if (r == Result::LoggedOut) {
                FKestAuth.reset();
                FUserGigya.reset();
                Nota(QStringLiteral("****** Deslogado com sucesso!"));
            }
            Responde(_Done, r);
        });
}

Result TClassSgwManager::GetDiagCert()
{
    if (!GetIsLoggedIn()) {
        FLastErrorMessage = QStringLiteral("Não existe autenticação ativa");
        return Result::Error;
    }
    FDiagCert.reset();
    Nota(QStringLiteral("GetDiagCert - Token Kest: ") + SecretText::Mascara(FKestAuth->token));
    ordered_json pedido;
    pedido["vin"] = FSGW_VIN.toStdString();
    pedido["ecuCertStoreUuid"] = B64(FSGW_CertStoreUUID.toUtf8()).toStdString();
    pedido["ecuPolicyType"] = FSGW_ECUPolicy.toStdString();
    pedido["ecuSn"] = FSGW_NrSerieECU.toStdString();
    pedido["ecuCanId"] = FSGW_EcuCanID.toStdString();
    pedido["sgwSn"] = FSGW_NrSerieSGW.toStdString();
    int status = 0;
    try {
        QString corpo;
        status = FRest.POSTNETObjectWithStatuscode(FServidor, pedido, corpo, FKestAuth->token,
                                                   QStringLiteral("SGW/v2/Level3AuthDiagCert"));
        if (status == 200) {
            const json j = Objeto(corpo);
            const auto cert = QByteArray::fromBase64Encoding(Texto(j, "certificate").toLatin1(),
                                                             QByteArray::AbortOnBase64DecodingErrors);
            if (!cert || cert.decoded.isEmpty())
                throw AppError(QStringLiteral("Certificado inválido"));
            TClassDiagCertResponse r;
            r.sessionID = Texto(j, "sessionID");
            r.certificate = cert.decoded;
            const json *ok = Membro(j, "success");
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
        Nota(QStringLiteral("******* Diag Cert falha desconhecida. Msg: ") + SecretText::Mascara(corpo));
        FLastErrorMessage = TextoDaResposta(corpo);
        if (FLastErrorMessage.isEmpty())
            FLastErrorMessage = QStringLiteral("Status %1").arg(status);
        return Result::Error;
    } catch (const std::exception &e) {
        Nota(QStringLiteral("SGWDiagCert - Falha ao obter cert diag. Exception: ") + AppError::Texto(e)
             + QStringLiteral(" Code: ") + QString::number(status));
        FLastErrorMessage = AppError::Texto(e);
        return Result::Error;
    }
}

Result TClassSgwManager::GetChallengeResponse()
{
    if (!GetIsLoggedIn()) {
        FLastErrorMessage = QStringLiteral("Não existe autenticação ativa");
        return Result::Error;
    }
    if (!FDiagCert) {
        FLastErrorMessage = QStringLiteral("Não existe Diag Cert. ativo");
        return Result::Error;
    }
    ordered_json pedido;
    pedido["sessionId"] = FDiagCert->sessionID.toStdString();
    pedido["ecuChallenge"] = B64(FChallengeRequest).toStdString();
    try {
        QString corpo;
        const int status = FRest.POSTNETObjectWithStatuscode(FServidor, pedido, corpo, FKestAuth->token,
                                                             QStringLiteral("SGW/v1/Level3SignedChallenge"));
        if (status == 400) {
            FLastErrorMessage = TextoDaResposta(corpo);
            return Result::Error;
        }
        if (status != 200)
            return Result::NoAccess;
        QString limpo = corpo;
        limpo.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
        const auto assinado = QByteArray::fromBase64Encoding(limpo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!assinado || assinado.decoded.isEmpty())
            throw AppError(QStringLiteral("Challenge assinado inválido"));
        FChallengeResponse = assinado.decoded;
        FLastErrorMessage.clear();
        return Result::ChallengeOk;
    } catch (const std::exception &e) {
        Nota(QStringLiteral("SGWDiagCert - Falha ao obter cert diag. Exception: ") + AppError::Texto(e));
        FLastErrorMessage = AppError::Texto(e);
        return Result::Error;
    }
}

Result TClassSgwManager::SendTrackResponse(const QString &_Value)
{
    if (!GetIsLoggedIn()) {
        FLastErrorMessage = QStringLiteral("Não existe autenticação ativa");
        return Result::Error;
    }
    if (!FDiagCert) {
        FLastErrorMessage = QStringLiteral("Não existe Diag Cert. ativo");
        return Result::Error;
    }
    ordered_json pedido;
    pedido["sessionId"] = FDiagCert->sessionID.toStdString();
    pedido["ecuResult"] = _Value.startsWith(QLatin1String("67"));
    pedido["ecuResponse"] = B64(_Value.toLatin1()).toStdString();
    try {
        QString corpo;
        const int status = FRest.POSTNETObjectWithStatuscode(FServidor, pedido, corpo, FKestAuth->token,
                                                             QStringLiteral("SGW/v1/TrackResponse"));
        if (status == 400) {
            FLastErrorMessage = TextoDaResposta(corpo);
            return Result::Error;
        }
        if (status != 200)
            return Result::NoAccess;
        FChallengeResponse = TextoDaResposta(corpo).toUtf8();
        FLastErrorMessage.clear();
        return Result::TrackResponseOk;
    } catch (const std::exception &e) {
        Nota(QStringLiteral("SGWDiagCert - Falha ao obter cert diag. Exception: ") + AppError::Texto(e));
        FLastErrorMessage = AppError::Texto(e);
        return Result::Error;
    }
}

void TClassSgwManager::CleanDiagCert()
{
    FDiagCert.reset();
    FChallengeResponse.clear();
    FChallengeRequest.clear();
}

void TClassSgwManager::CleanAuth()
{
    CleanDiagCert();
    FKestAuth.reset();
    FUserGigya.reset();
}
