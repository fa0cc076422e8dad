#pragma once

#include <QString>
#include <QTemporaryDir>

// Certificates for HTTPS tests, made with the openssl command in a temporary folder that
// lives as long as the object:
// - a test CA, and a server certificate it signed for 127.0.0.1 and localhost;
// - a server certificate the same CA signed for another host name only;
// - a second CA that nobody trusts, with a server certificate for 127.0.0.1 and localhost.
// Clients trust caFile() as their extra CA; the system store does not know either CA.
class TestCertificates
{
public:
    TestCertificates();

    // False when openssl failed; error() says why.
    bool valid() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    QString folder() const { return m_dir.path(); }
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString serverCertFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }
    QString wrongHostCertFile() const { return m_dir.filePath(QStringLiteral("wronghost.pem")); }
    QString wrongHostKeyFile() const { return m_dir.filePath(QStringLiteral("wronghost.key")); }
    QString untrustedCaFile() const { return m_dir.filePath(QStringLiteral("other-ca.pem")); }
    QString untrustedCertFile() const { return m_dir.filePath(QStringLiteral("untrusted.pem")); }
    QString untrustedKeyFile() const { return m_dir.filePath(QStringLiteral("untrusted.key")); }

private:
    bool openssl(const QStringList &args);
    bool makeCa(const QString &name, const QString &commonName);
    bool makeServer(const QString &name, const QString &ca, const QString &altNames);

    QTemporaryDir m_dir;
    QString m_error;
};
