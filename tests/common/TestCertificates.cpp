/*
 * Builds, at construction, throwaway certificates in a temporary folder by running the openssl
 * command line: a trusted CA, a server certificate for the loopback address, one whose names point
 * elsewhere, and one signed by a second CA. The steps run in order and stop at the first failure,
 * leaving the reason in m_error. Each item is written as name.key and name.pem in that folder, and
 * each server also gets name.csr and name.ext.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

TestCertificates::TestCertificates()
{
    // Without a folder nothing is generated, and only the error is set.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString local = QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost");
    // The && chain makes later steps depend on earlier files: wronghost needs ca's key and pem,
    // untrusted needs other-ca's, and any failure skips all the remaining steps.
    if (makeCa(QStringLiteral("ca"), QStringLiteral("Orva6 Test CA"))
        && makeServer(QStringLiteral("server"), QStringLiteral("ca"), local)
        && makeServer(QStringLiteral("wronghost"), QStringLiteral("ca"),
                      QStringLiteral("subjectAltName=DNS:elsewhere.invalid"))
        && makeCa(QStringLiteral("other-ca"), QStringLiteral("Untrusted Test CA")))
        makeServer(QStringLiteral("untrusted"), QStringLiteral("other-ca"), local);
}

bool TestCertificates::openssl(const QStringList &args)
{
    QProcess p;
    // Running in the temporary folder makes the relative file names in args land there; merged
    // channels put openssl's error output into the text kept on failure.
    p.setWorkingDirectory(m_dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // Failure means not finished within 60 s, crashed, or a nonzero exit code; the message names
    // the full command line and its output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::makeCa(const QString &name, const QString &commonName)
{
    // A self-signed CA with a new P-256 key, stored unencrypted (-nodes), valid for two days, and
    // marked as a CA allowed to sign certificates and CRLs.
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                    QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName, QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

bool TestCertificates::makeServer(const QString &name, const QString &ca, const QString &altNames)
{
    // The extension file combines the given subject alternative names with end-entity constraints
    // for server authentication; openssl reads it during the signing step.
    const QString ext = m_dir.filePath(name + QStringLiteral(".ext"));
    QFile f(ext);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write ") + ext;
        return false;
    }
    f.write((altNames
             + QStringLiteral("\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                              "extendedKeyUsage=serverAuth\n"))
                .toUtf8());
    f.close();
    // First a new key and signing request with CN set to name, then that request signed with the
    // CA's key; -CAcreateserial creates a serial file for the CA when none exists yet.
    return openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".csr"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=") + name})
           && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       name + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                       QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                       QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-extfile"), name + QStringLiteral(".ext")});
}
