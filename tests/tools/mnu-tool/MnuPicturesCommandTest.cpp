// `mnu-tool pictures` as the build runs it: a picture for every name the sample database
// gives, drawn without a display, and no name that leaves the output folder.

#include "QtPrinters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>

namespace {

// Outcome of one run of the tool as a separate process.
struct PictureRun
{
    // Stays -1 when the process times out or does not exit normally, so a hang or crash fails both
    // the check for 0 and the check for 1.
    int code = -1;
    QString err;
};

// The tool with no display at all and a platform that would need one: it must pick its own.
PictureRun Pictures(const QString &source, const QString &outDir)
{
    // A child process is used because the environment variables below must apply to the tool
    // itself, not to the test.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With both display variables removed and QT_QPA_PLATFORM set to xcb, which needs an X
    // display, the tool can only start if it overrides the platform.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MNU_TOOL_EXE), {QStringLiteral("pictures"), source, outDir});
    PictureRun r;
    // Waits at most 120000 ms, two minutes; on timeout r keeps code -1 and an empty err.
    if (!p.waitForFinished(120000))
        return r;
    // An exit code is only meaningful after a normal exit.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// nlohmann::json::parse throws on malformed input, which makes the calling test fail.
nlohmann::json Sample()
{
    std::ifstream in(SAMPLE_DB_SOURCE);
    return nlohmann::json::parse(in);
}

// Lists regular files only, not subfolders; a folder that does not exist gives an empty set, and a
// set makes the comparison ignore order.
std::set<QString> FilesIn(const QString &dir)
{
    std::set<QString> names;
    for (const QString &n : QDir(dir).entryList(QDir::Files))
        names.insert(n);
    return names;
}

TEST(MnuPicturesCommand, DrawsAReadableDistinctPictureForEveryNameTheSampleGives)
{
    // What the systems screen will look for, read from the source here.
    const nlohmann::json sample = Sample();
    // OBD.png is expected whether or not the source names it, as is LOC_GEN_OBD.png below;
    // adapters without a "picture" member add nothing.
    std::set<QString> adapters{QStringLiteral("OBD.png")};
    for (const auto &a : sample.at("adapters"))
        if (a.contains("picture"))
            adapters.insert(QString::fromStdString(a.at("picture").get<std::string>()));
    std::set<QString> locations{QStringLiteral("LOC_GEN_OBD.png")};
    for (const auto &s : sample.at("systems"))
        for (const auto &v : s.at("variants")) {
            // A variant without "connector" yields an empty code and is skipped; trimmed turns "
            // A1 " into "A1", giving LOC_GEN_A1.png.
            const QString code = QString::fromStdString(v.value("connector", std::string())).trimmed();
            // The codes "--" and "+" get no location picture.
            if (!code.isEmpty() && code != QLatin1String("--") && code != QLatin1String("+"))
                locations.insert(QStringLiteral("LOC_GEN_") + code + QStringLiteral(".png"));
        }
    // Makes sure the sample really names several pictures, so the equality checks below do not
    // pass on nearly empty sets.
    ASSERT_GT(adapters.size(), 3u);
    ASSERT_GT(locations.size(), 3u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PictureRun r = Pictures(QStringLiteral(SAMPLE_DB_SOURCE), dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString adapterDir = dir.filePath(QStringLiteral("adaptadores"));
    const QString locationDir = dir.filePath(QStringLiteral("localizacoes"));
    // Exact equality: a missing picture or an extra file both fail.
    EXPECT_EQ(FilesIn(adapterDir), adapters);
    EXPECT_EQ(FilesIn(locationDir), locations);

    std::set<QByteArray> digests;
    // Walks the expected names, not the files found, so a missing picture fails at reading, and
    // one digest set spans both folders.
    for (const auto &[folder, names] : {std::pair{adapterDir, adapters}, std::pair{locationDir, locations}})
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            const QString path = QDir(folder).filePath(name);
            QImageReader reader(path);
            // format() looks at the file's content, so a non-PNG file named .png fails here.
            EXPECT_EQ(reader.format(), QByteArray("png"));
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            // Width must fall within 200..2000 pixels and height within 150..2000.
            EXPECT_GE(image.width(), 200);
            EXPECT_LE(image.width(), 2000);
            EXPECT_GE(image.height(), 150);
            EXPECT_LE(image.height(), 2000);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Each picture shows its own name or place: no two are the same.
            EXPECT_TRUE(digests.insert(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)).second);
        }
}

TEST(MnuPicturesCommand, RefusesANameThatLeavesTheOutputFolderAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path inside the temporary folder, so the search at the end would find it if the tool wrote
    // there.
    const QString absolute = dir.filePath(QStringLiteral("abs.png"));
    struct Case
    {
        const char *what;
        std::function<void(nlohmann::json &)> edit;
        QString shownName;
    };
    // The cases cover a relative climb, an absolute path and a connector code that climbs after
    // the LOC_GEN_ prefix; shownName is the text that must appear in quotes on standard error,
    // which for a connector is the whole built file name.
    const std::vector<Case> cases{
        {"adapter picture with ..", [](nlohmann::json &s) { s["adapters"][1]["picture"] = "../x.png"; },
         QStringLiteral("../x.png")},
        {"absolute adapter picture", [&](nlohmann::json &s) { s["adapters"][1]["picture"] = absolute.toStdString(); },
         absolute},
        {"connector code climbing out",
         [](nlohmann::json &s) { s["systems"][0]["variants"][0]["connector"] = "../../up"; },
         QStringLiteral("LOC_GEN_../../up.png")},
    };
    // Each case starts from a fresh parse, so the edits do not pile up.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json source = Sample();
        c.edit(source);
        const QString sourcePath = dir.filePath(QStringLiteral("source.json"));
        // The temporary stream is flushed and closed at the end of this statement, before the tool
        // reads the file.
        std::ofstream(sourcePath.toStdString()) << source.dump();
        // The output folder is nested inside the temporary folder, so a picture that climbs a
        // level or two still lands where the search below can see it.
        const QString out = dir.filePath(QStringLiteral("out/pictures"));
        const PictureRun r = Pictures(sourcePath, out);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1Char('"') + c.shownName + QLatin1Char('"'))) << r.err.toStdString();
        // Searches the whole temporary folder recursively for any PNG: the refusal must come
        // before any picture is written, even the valid ones, and a leftover from one case would
        // also fail the later cases.
        QDirIterator it(dir.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        // gtest builds the streamed message only when the check fails, so next() is called only
        // when a file was found.
        EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
    }
}

} // namespace
