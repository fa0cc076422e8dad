// Arbitrary bytes as the service-pack control file ("spctrl.txt"). Aborts when a number is
// read from a line that does not hold one, when the number is negative, or when the server
// folder built from it is anything but ".../briselv6/Oficial/SP<digits>/". Reading the file
// gives what parsing its first line gives, or the fixed refusal.

#include "FuzzFailure.h"
#include "AppError.h"
#include "TClassPathManager.h"
#include "TClassUpdateManager.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>

namespace {

FuzzFailure g_failure{"service-pack file"};

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    g_failure.Fail(what, detail.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    static QTemporaryDir pasta;
    if (!pasta.isValid())
        fail("no temporary folder");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString linha = TClassUpdateManager::FirstLine(bytes);
    if (linha.contains(QLatin1Char('\n')))
        fail("first line holds a line break");
    const std::optional<qint32> sp = TClassUpdateManager::ParseSPLine(linha);
    if (sp) {
        if (*sp < 0)
            fail("negative service pack");
        const qsizetype pv = linha.indexOf(QLatin1Char(';'));
        if (pv < 3 || linha.mid(2, pv - 2).toInt() != *sp)
            fail("number not taken from the third character up to the first ;", linha);
        TClassPathManager p;
        p.SetServerRoot(QStringLiteral("https://updates.example/"));
        p.SetServerPaths(*sp, false, 0);
        static const QRegularExpression folder(
            QStringLiteral("^https://updates\\.example/briselv6/Oficial/SP\\d{1,9}/$"));
        if (!folder.match(p.PathServerFilesSP()).hasMatch())
            fail("server folder outside the service-pack folders", p.PathServerFilesSP());
    }

    // The same through the file the start-up reads.
    static TClassUpdateManager *manager = [] {
        auto *m = new TClassUpdateManager();
        m->PathManager().SetLocalPaths(pasta.path());
        m->PathManager().CreateDirectories();
        m->PrepareFileSP();
        return m;
    }();
    QFile f(manager->FileSP().FLocalPath + manager->FileSP().FFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("cannot write the input file");
    f.close();
    try {
        manager->LoadFileSP();
        if (!sp || manager->SP() != *sp)
            fail("file read differs from the line");
    } catch (const AppError &e) {
        // A long file is read only up to its cap: its first line may then differ.
        if (sp && bytes.size() <= TClassUpdateManager::kMaxSPFileBytes)
            fail("a good line refused", e.message());
        if (!e.message().endsWith(QLatin1String("' is not a valid integer value")))
            fail("unexpected refusal", e.message());
    }
    return 0;
}
