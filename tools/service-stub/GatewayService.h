#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

namespace servicestub {

// The security-gateway service as the stand-in plays it: the owner login hands out a token,
// the identity check finds a user once the login page has been opened, the certificate and
// the signed challenge are the ones the simulated gateway accepts. Thread-safe.
class GatewayService
{
public:
    struct Answer
    {
        int status = 404;
        QByteArray body = "VAZIO";
        QByteArray contentType = "text/plain";
    };

    Answer Handle(const QString &_Method, const QString &_Path, const QByteArray &_Authorization,
                  const QByteArray &_Body);

    // What the simulated gateway takes as the answer to _Challenge: the upper-case hex of an
    // HMAC-SHA256 under the stand-ins' shared test key.
    static QByteArray Sign(const QByteArray &_Challenge);
    // The certificate bytes the stand-in issues, which the simulated gateway recognises.
    static QByteArray Certificate(const QString &_SessionId);
    static constexpr const char *kCertificatePrefix = "ORVA6-TEST-SGW-CERT;";

private:
    bool TokenOk(const QByteArray &_Authorization) const;

    std::mutex FMutex;
    QByteArray FToken;
    bool FIdentityLoggedIn = false;
    int FSessions = 0;
};

} // namespace servicestub
