// The command line as a user types it: exit codes and messages of the dispatcher and commands.

#include "CommandDispatcher.h"
#include "ToolCommands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Unlike the inspect test's row, this one has no damaged-file field, and only the tool commands
// are registered.
struct CommandRow
{
    const char *name;
    // {sample} is also replaced, with the path of the sample JSON source.
    QStringList args; // "{dir}" is replaced by a fresh temporary folder
    // In these rows 2 marks a usage mistake and 1 a source that is missing or refused.
    int exitCode;
    const char *inOut; // expected in standard output (may be empty)
    const char *inErr; // expected in standard error (may be empty)
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const CommandRow &row, std::ostream *os)
{
    *os << row.name;
}

class MnuToolCommand : public ::testing::TestWithParam<CommandRow>
{};

TEST_P(MnuToolCommand, ExitCodeAndMessage)
{
    const CommandRow &row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every case writes bad.json, whose actuator text is longer than the sixty bytes its own
    // wording names; BuildRefusedSource expects the tool to refuse it and quote the text.
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(
        R"({"actuators": [{"id": 1, "text": "THIS ACTUATOR TITLE IS FAR TOO LONG FOR ITS SIXTY-BYTE FIELD, REALLY"}]})");
    bad.close();

    QStringList args;
    // Taken by value because replace changes the string in place and the row is const.
    for (QString a : row.args)
        args << a.replace(QStringLiteral("{dir}"), dir.path())
                    .replace(QStringLiteral("{sample}"), QStringLiteral(SAMPLE_DB_SOURCE));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    mnutool::CommandDispatcher dispatcher;
    // Only the tool commands are registered here, not the inspect commands.
    mnutool::ToolCommands::addTo(dispatcher);
    const int code = dispatcher.run(args, outStream, errStream);
    // The streams must be flushed before reading out and err, or the last text may still be
    // buffered.
    outStream.flush();
    errStream.flush();
    EXPECT_EQ(code, row.exitCode) << err.toStdString();
    // An empty expected text always matches, so "" leaves that stream unchecked.
    EXPECT_TRUE(out.contains(QLatin1String(row.inOut))) << out.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String(row.inErr))) << err.toStdString();
}

// A count of 0 is refused with the same range text as "many"; a negative seed is refused. A small
// gen-large run and the sample build both report 162 files.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, MnuToolCommand,
    ::testing::Values(
        CommandRow{"NoCommand", {}, 2, "", "no command given"},
        CommandRow{"Help", {"--help"}, 0, "mnu-tool build SRC.json OUTDIR", ""},
        CommandRow{"UnknownCommand", {"frobnicate"}, 2, "", "unknown command \"frobnicate\""},
        CommandRow{"BuildMissingOutdir", {"build", "{sample}"}, 2, "", "missing OUTDIR\nusage: mnu-tool build"},
        CommandRow{"BuildMissingSource", {"build", "{dir}/none.json", "{dir}/out"}, 1, "", "cannot read"},
        CommandRow{
            "BuildRefusedSource", {"build", "{dir}/bad.json", "{dir}/out"}, 1, "", "actuator 1: text \"THIS ACTUATOR"},
        CommandRow{"BuildSample", {"build", "{sample}", "{dir}/out"}, 0, "wrote 162 files", ""},
        CommandRow{"GenLargeWithoutCount", {"gen-large", "{dir}/big"}, 2, "", "missing --associations N"},
        CommandRow{"GenLargeBadCount",
                   {"gen-large", "{dir}/big", "--associations", "many"},
                   2,
                   "",
                   "--associations: expected a count 1 <= N <= 1000000, got \"many\""},
        CommandRow{"GenLargeBadSeed",
                   {"gen-large", "{dir}/big", "--associations", "5", "--seed", "-1"},
                   2,
                   "",
                   "--seed: expected a whole number of at least 0, got \"-1\""},
        CommandRow{"GenLargeZero", {"gen-large", "{dir}/big", "--associations", "0"}, 2, "", "1 <= N"},
        CommandRow{"GenLargeSmall",
                   {"gen-large", "{dir}/big", "--associations", "50", "--seed", "9"},
                   0,
                   "wrote 162 files",
                   ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
