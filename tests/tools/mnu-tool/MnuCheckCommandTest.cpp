// `mnu-tool check`: silent on what the writer makes, and one line naming the place for each
// kind of damage planted in a copy of the sample database.

#include "MnuInspectTestSupport.h"

#include <functional>

using namespace mnutest;

namespace {

QString path(const QString &dir, const char *file)
{
    return QDir(dir).filePath(QLatin1String(file));
}

void patchU32(const QString &dir, const char *file, qint64 offset, quint32 value)
{
    QFile f(path(dir, file));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file;
    ASSERT_TRUE(f.seek(offset));
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    ASSERT_EQ(f.write(bytes, 4), 4);
}

quint32 readU32(const QString &dir, const char *file, qint64 offset)
{
    QFile f(path(dir, file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    f.seek(offset);
    const QByteArray b = f.read(4);
    return quint8(b[0]) | quint8(b[1]) << 8 | quint8(b[2]) << 16 | quint32(quint8(b[3])) << 24;
}

void resize(const QString &dir, const char *file, qint64 size)
{
    ASSERT_TRUE(QFile::resize(path(dir, file), size)) << file;
}

qint64 fileSize(const QString &dir, const char *file)
{
    return QFileInfo(path(dir, file)).size();
}

struct Damage
{
    const char *name;
    std::function<void(const QString &dir)> apply;
    const char *line; // one line of the report must contain this
};

void PrintTo(const Damage &d, std::ostream *os)
{
    *os << d.name;
}

class MnuCheckDamage : public ::testing::TestWithParam<Damage>
{};

TEST_P(MnuCheckDamage, IsReported)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("mnu"));
    copyDb(sampleDbDir(), dir);
    GetParam().apply(dir);
    const CommandResult r = runTool({"check", dir});
    EXPECT_EQ(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.contains(QString::fromUtf8(GetParam().line));
    })) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("inconsistenc"))) << r.err.toStdString();
}

// Record 0 of M9010 is system 700 (model flx 1): parameter group 1 at offset 0, generic
// faults at offset 0. M9150 holds the fault groups in source order, generic group 1 first.
INSTANTIATE_TEST_SUITE_P(
    PlantedInSample, MnuCheckDamage,
    ::testing::Values(
        Damage{"OffsetPastTheEnd", [](const QString &d) { resize(d, "M9150.MNU", 28); },
               "is past the end of M9150.MNU (28 bytes)"},
        Damage{"OffsetOffRecordBoundary", [](const QString &d) { patchU32(d, "M9010.MNU", 20, 1); },
               "M9010.MNU record 0 (system 700, model flx 1): parameter group 1 offset 1 is not on a record "
               "boundary of M9050.MNU (5-byte records)"},
        Damage{"MissingLanguageFile", [](const QString &d) { ASSERT_TRUE(QFile::remove(path(d, "M9185.MNU"))); },
               "M9185.MNU: missing"},
        Damage{"ParentDoesNotPointBack",
               [](const QString &d) { patchU32(d, "M0200.MNU", 4, readU32(d, "M0200.MNU", 4) + 1); },
               "M0300.MNU record 0: its parent M0200.MNU record 0 does not point back (its first model is 1)"},
        Damage{"ParentOutOfRange", [](const QString &d) { patchU32(d, "M0401.MNU", 64, 0xFFFF); },
               "M0401.MNU record 1: parent 65535 is out of range (M0301.MNU has"},
        Damage{"FirstChildOutOfRange", [](const QString &d) { patchU32(d, "M0112.MNU", 4, 100000); },
               "M0112.MNU record 0: first model group 100000 is out of range (M0212.MNU has"},
        Damage{"ChildrenNotContiguous",
               // The last system of the table claims the first model as its parent.
               [](const QString &d) { patchU32(d, "M0400.MNU", fileSize(d, "M0400.MNU") - 64, 0); },
               "are not contiguous (an earlier run starts at record 0)"},
        Damage{"RunNotContiguous",
               // The last fault record claims the first group (1).
               [](const QString &d) { patchU32(d, "M9150.MNU", fileSize(d, "M9150.MNU") - 28, 1); },
               "the run of fault group 1 is not contiguous"},
        Damage{"OffsetInsideRun", [](const QString &d) { patchU32(d, "M9010.MNU", 14, 28); },
               "generic fault group 1 offset 28 points inside a run of 1 (M9150.MNU record 0 is of it too)"},
        Damage{"StepRunOfAnotherItem",
               [](const QString &d) { patchU32(d, "M9100.MNU", 9, readU32(d, "M9100.MNU", 13 + 9)); },
               "M9100.MNU record 0 (group 1, actuator 1): parameter run offset"},
        Damage{"TitleNumberOutOfRange", [](const QString &d) { patchU32(d, "M9150.MNU", 24, 0x00FFFFFF); },
               "M9150.MNU record 0: title 16777215 is out of range (M918"},
        Damage{"ShortTail", [](const QString &d) { resize(d, "M9060.MNU", fileSize(d, "M9060.MNU") + 3); },
               "M9060.MNU: 3 bytes after the last whole record (12-byte records)"},
        Damage{"EndMarkerInMidTable", [](const QString &d) { patchU32(d, "M9150.MNU", 28, 0xFFFFFFFF); },
               "M9150.MNU record 1: end marker; the"},
        Damage{"LanguageCopyShorter", [](const QString &d) { resize(d, "M0103.MNU", fileSize(d, "M0103.MNU") - 32); },
               "M0103.MNU: "},
        Damage{"LanguageCopyLinksDiffer",
               // The ID, bytes 30-31 of the first manufacturer of one language.
               [](const QString &d) { patchU32(d, "M0206.MNU", 28, 9999u << 16); },
               "M0206.MNU record 0: links or ID differ from M0200.MNU"},
        Damage{"SystemWithoutInformation", [](const QString &d) { patchU32(d, "M0400.MNU", 52, 99); },
               "M0400.MNU record 0: system 101 with model flx 99 has no information record in M9010.MNU"},
        Damage{"RegisterOffsetWrong", [](const QString &d) { patchU32(d, "M9000.MNU", 4, fileSize(d, "M9010.MNU")); },
               "M9000.MNU record 0 (system 700): information offset"},
        Damage{"EmptyControlFile", [](const QString &d) { resize(d, "M000.MNU", 0); },
               "M000.MNU: empty or unreadable, no release"}),
    [](const auto &info) { return std::string(info.param.name); });

// Without the control file the loader would not start: the folder is no database, said in
// one line instead of listing every table as missing.
TEST(MnuCheckNoDatabase, FolderWithoutTheControlFile)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("mnu"));
    copyDb(sampleDbDir(), dir);
    ASSERT_TRUE(QFile::remove(path(dir, "M000.MNU")));
    const CommandResult r = runTool({"check", dir});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, "mnu-tool: \"" + dir + "\" is not a database folder: it has no M000.MNU\n");
}

TEST(MnuCheckClean, SampleDatabase)
{
    const CommandResult r = runTool({"check", sampleDbDir()});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_EQ(r.out, sampleDbDir() + QStringLiteral(": no inconsistency in 162 files\n"));
    EXPECT_TRUE(r.err.isEmpty());
}

// A generated database has what the sample lacks: parents without children, empty runs at
// the end of their tables, thousands of runs.
TEST(MnuCheckClean, GeneratedDatabase)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("large"));
    ASSERT_EQ(runTool({"gen-large", dir, "--associations", "3000", "--seed", "5"}).code, 0);
    const CommandResult r = runTool({"check", dir});
    EXPECT_EQ(r.code, 0) << r.out.left(2000).toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral(": no inconsistency in 162 files\n"))) << r.out.left(2000).toStdString();
}

} // namespace
