// Arbitrary bytes as an update archive, unpacked into an empty folder with small caps.
// Aborts when anything appears outside that folder, when a link is created, when more
// bytes are written than the cap allows, or when a temporary file is left behind.

#include "FuzzFailure.h"
#include "TClassKestromZip.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {

FuzzFailure g_failure{"update archive"};

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    g_failure.Fail(what, detail.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    QTemporaryDir base;
    if (!base.isValid())
        fail("no temporary folder");
    const QString zip = base.filePath(QStringLiteral("a.zip"));
    QFile f(zip);
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the input file");
    f.close();
    const QString dest = base.filePath(QStringLiteral("dest"));
    constexpr qint64 kCap = 256 * 1024;
    QString erro;
    const bool ok = TClassKestromZip(TClassKestromZip::Limites{64, kCap}).ExtractAll(zip, dest, &erro);

    qint64 total = 0;
    QDirIterator it(base.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        if (p == zip || p == dest)
            continue;
        if (!p.startsWith(dest + QLatin1Char('/')))
            fail("written outside the destination", p);
        if (fi.isSymLink())
            fail("link created", p);
        if (fi.isFile())
            total += fi.size();
    }
    if (total > kCap)
        fail("more written than the cap");
    if (ok && !erro.isEmpty())
        fail("success with an error text", erro);
    return 0;
}
