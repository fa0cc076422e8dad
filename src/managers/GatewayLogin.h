#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The login to the security-gateway service as the system load needs it: before a
// gateway adapter is used the scanner's owner must be logged in. The service itself plugs in
// behind this; until it does, NoGatewayLogin answers that the service cannot be reached.
class GatewayLogin
{
public:
    // The service's result codes, in its own order (the numbers are the service's).
    enum class Result {
        NoAccess = 0, // service not reachable, or an unexpected status
        Error = 1, // refused; the text says why
        OwnerOk = 2,
        IdentityOk = 3,
        LoggedIn = 4,
        LoggedOut = 5,
        WebLoginNeeded = 6, // the user must log in on the service's web site
        DiagCertOk = 7,
        ChallengeOk = 8,
        TrackResponseOk = 9,
    };
    // _Erro: the service's own text with Result::Error, else empty.
    using Done = std::function<void(Result _Result, const QString &_Erro)>;

    virtual ~GatewayLogin() = default;

    // Logs in for the scanner with serial _Serial and identifier _Identifier. _Done is called
    // exactly once, before or after Login returns (the service may ask the user first).
    virtual void Login(quint32 _Serial, const QString &_Identifier, Done _Done) = 0;
    // The diagnosis about to open goes through the gateway (its unlock runs later).
    virtual void SetEmAutenticacao(bool _Valor) = 0;
    // Forgets the login and any certificate.
    virtual void CleanAuth() = 0;
};

// No gateway service: every login ends with Result::NoAccess.
class NoGatewayLogin final : public GatewayLogin
{
public:
    void Login(quint32, const QString &, Done _Done) override
    {
        if (_Done)
            _Done(Result::NoAccess, {});
    }
    void SetEmAutenticacao(bool) override {}
    void CleanAuth() override {}
};
