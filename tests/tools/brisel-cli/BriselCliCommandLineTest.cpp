// brisel-cli run as a user runs it: help, version, usage errors, ports that cannot be opened,
// and the port rule (a value with a slash is a path) on a pseudo-terminal.

#include "ConsoleRun.h"
#include "ToolCommandLineCase.h"

#include <QDir>
#include <QSerialPort>

namespace {

// The executable's path comes from the BRISEL_CLI_EXE macro.
const QString kCli = QStringLiteral(BRISEL_CLI_EXE);

// Each parameter is one whole run of the program, checked by its exit code and one expected text.
class BriselCliCommandLine : public ::testing::TestWithParam<ToolCommandLineCase>
{};

TEST_P(BriselCliCommandLine, ExitCodeAndMessage)
{
    // Every case goes to the shared helper with the executable and the program name it prints in
    // its messages.
    ExpectToolCommandLine(kCli, QStringLiteral("brisel-cli"), GetParam());
}

// Exit codes: 0 for help and version, 2 for usage errors, 3 when the port can't be opened. A port
// value with a slash is used as a path, so {dir}/p and demo/scanner stay as given. A bare name
// goes under /dev, so ttyNoSuchPort9 is reported as /dev/ttyNoSuchPort9. LoadIdTooLarge uses
// 65536, one past the 0..65535 range. {dir} appears in both the arguments and the expected text of
// NoSuchPath, so the same replacement must reach both. The last lambda names each instance after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Process, BriselCliCommandLine,
    ::testing::Values(
        ToolCommandLineCase{"Help", {"--help"}, 0, "Usage: brisel-cli [options] command [argument]\n", nullptr},
        ToolCommandLineCase{"HelpListsTheCommands", {"-h"}, 0, "brisel-cli --port PORT load SYSTEM_ID", nullptr},
        ToolCommandLineCase{"HelpGivesThePortRule", {"--help"}, 0, "a value with a slash", nullptr},
        ToolCommandLineCase{"HelpListsTheExitStatus", {"--help"}, 0, "3 the port cannot be opened", nullptr},
        ToolCommandLineCase{"Version", {"--version"}, 0, "brisel-cli " ORVA6_VERSION "\n", nullptr},
        ToolCommandLineCase{"NoCommand", {}, 2, nullptr, "brisel-cli: no command given\n"},
        ToolCommandLineCase{"UnknownOption",
                            {"--bogus", "ping"},
                            2,
                            nullptr,
                            "brisel-cli: Unknown option 'bogus'.\n(brisel-cli --help lists"},
        ToolCommandLineCase{
            "MissingValue", {"ping", "--port"}, 2, nullptr, "brisel-cli: Missing value after '--port'.\n"},
        ToolCommandLineCase{
            "UnknownCommand", {"frobnicate"}, 2, nullptr, "brisel-cli: unknown command \"frobnicate\"\n"},
        ToolCommandLineCase{"NoPort", {"info"}, 2, nullptr, "brisel-cli: info needs --port PORT\n"},
        ToolCommandLineCase{"ExtraArgument",
                            {"--port", "{dir}/p", "ping", "twice"},
                            2,
                            nullptr,
                            "brisel-cli: unexpected argument \"twice\"\n"},
        ToolCommandLineCase{
            "FileWithoutName", {"--port", "{dir}/p", "file"}, 2, nullptr, "brisel-cli: file needs a file NAME\n"},
        ToolCommandLineCase{"FileNameThatIsAPath",
                            {"--port", "{dir}/p", "file", "../x"},
                            2,
                            nullptr,
                            "brisel-cli: \"../x\" is not a plain file name: give --out FILE\n"},
        ToolCommandLineCase{
            "LoadWithoutId", {"--port", "{dir}/p", "load"}, 2, nullptr, "brisel-cli: load needs a SYSTEM_ID\n"},
        ToolCommandLineCase{"LoadBadId",
                            {"--port", "{dir}/p", "load", "banana"},
                            2,
                            nullptr,
                            "brisel-cli: load: expected a system id 0..65535, got \"banana\"\n"},
        ToolCommandLineCase{"LoadIdTooLarge",
                            {"--port", "{dir}/p", "load", "65536"},
                            2,
                            nullptr,
                            "brisel-cli: load: expected a system id 0..65535, got \"65536\"\n"},
        ToolCommandLineCase{"LiveWithoutParams",
                            {"--port", "{dir}/p", "live", "101", "--csv", "x.csv"},
                            2,
                            nullptr,
                            "brisel-cli: live needs --params ID,ID,...\n"},
        ToolCommandLineCase{"LiveBadParam",
                            {"--port", "{dir}/p", "live", "101", "--params", "268,rpm", "--csv", "x.csv"},
                            2,
                            nullptr,
                            "brisel-cli: --params: expected parameter ids 0..65535, got \"rpm\"\n"},
        ToolCommandLineCase{"LiveParamTwice",
                            {"--port", "{dir}/p", "live", "101", "--params", "268,268", "--csv", "x.csv"},
                            2,
                            nullptr,
                            "brisel-cli: --params: parameter 268 is given twice\n"},
        ToolCommandLineCase{"LiveWithoutCsv",
                            {"--port", "{dir}/p", "live", "101", "--params", "268"},
                            2,
                            nullptr,
                            "brisel-cli: live needs --csv FILE\n"},
        ToolCommandLineCase{"LiveZeroSeconds",
                            {"--port", "{dir}/p", "live", "101", "--params", "268", "--csv", "x", "--seconds", "0"},
                            2,
                            nullptr,
                            "brisel-cli: --seconds: expected a whole number of seconds above 0, got \"0\"\n"},
        ToolCommandLineCase{"EraseIsForFaults",
                            {"--port", "{dir}/p", "live", "101", "--params", "268", "--csv", "x", "--erase"},
                            2,
                            nullptr,
                            "brisel-cli: --erase does not apply to live\n"},
        ToolCommandLineCase{"DbIsNotForPing",
                            {"--port", "{dir}/p", "ping", "--db", "{dir}"},
                            2,
                            nullptr,
                            "brisel-cli: --db does not apply to ping\n"},
        ToolCommandLineCase{
            "FaultsWithoutId", {"--port", "{dir}/p", "faults"}, 2, nullptr, "brisel-cli: faults needs a SYSTEM_ID\n"},
        ToolCommandLineCase{"FaultsBadModel",
                            {"--port", "{dir}/p", "faults", "101", "--model", "x"},
                            2,
                            nullptr,
                            "brisel-cli: --model: expected a model id 0..65535, got \"x\"\n"},
        ToolCommandLineCase{"LiveWithoutPort",
                            {"live", "101", "--params", "268", "--csv", "x"},
                            2,
                            nullptr,
                            "brisel-cli: live needs --port PORT\n"},
        ToolCommandLineCase{"NoSuchPath",
                            {"--port", "{dir}/nothing-here", "info"},
                            3,
                            nullptr,
                            "brisel-cli: cannot open port \"{dir}/nothing-here\": No such file or directory\n"},
        // A relative path stays one: never under /dev.
        ToolCommandLineCase{"NoSuchRelativePath",
                            {"--port", "demo/scanner", "ping"},
                            3,
                            nullptr,
                            "brisel-cli: cannot open port \"demo/scanner\": No such file or directory\n"},
        ToolCommandLineCase{"NoSuchDevice",
                            {"--port", "ttyNoSuchPort9", "ping"},
                            3,
                            nullptr,
                            "brisel-cli: cannot open port \"/dev/ttyNoSuchPort9\""}),
    [](const auto &info) { return std::string(info.param.name); });

// The executable against the simulator's pseudo-terminal.
class ConsolePort : public SimProcess
{
protected:
    // link and profile come from SimProcess, so its SetUp must run first.
    void SetUp() override
    {
        SimProcess::SetUp();
        // The simulator must answer "ready" with the link before any test opens the
        // pseudo-terminal; otherwise the fatal assertion ends the test.
        ASSERT_EQ(Start({"--pty", link, "--profile", profile}), "ready " + link);
    }
};

// "folder/scanner" from the folder above: the path from the working folder.
TEST_F(ConsolePort, RelativePathIsUsedAsGiven)
{
    // For a link at /t/d/p, relative becomes d/p and the working folder /t/d/.., which resolves
    // back to /t/d/p.
    const QFileInfo where(link);
    const QString above = where.dir().absolutePath() + QStringLiteral("/..");
    const QString relative = where.dir().dirName() + QLatin1Char('/') + where.fileName();
    // The run gets a 30-second limit and the folder above as its working folder, so only the
    // relative path can reach the port.
    const ToolRun r = RunTool(kCli, {"--port", relative, "ping"}, 30000, above);
    // On failure, the program's error output is printed.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("ok\n"));
}

// Two opens of one pseudo-terminal: the second program is told the port is taken.
TEST_F(ConsolePort, PortHeldByAnotherProgramIsInUse)
{
    // holder keeps the pseudo-terminal open through both refused runs below; if it can't open, the
    // test stops, because the refusals would prove nothing.
    QSerialPort holder;
    holder.setPortName(link);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();

    // A taken port also ends with status 3 but has its own message, and nothing is printed on
    // standard output.
    ToolRun r = RunTool(kCli, {"--port", link, "ping"}, 30000);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "brisel-cli: port \"" + link + "\" is in use by another program\n");
    EXPECT_EQ(r.out, QString());

    // The same port reached by a relative path is the same port.
    const QFileInfo where(link);
    const QString relative = where.dir().dirName() + QLatin1Char('/') + where.fileName();
    // The refusal holds when the same port is reached by another name, while the message repeats
    // the name as it was given.
    r = RunTool(kCli, {"--port", relative, "info"}, 30000, where.dir().absolutePath() + QStringLiteral("/.."));
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "brisel-cli: port \"" + relative + "\" is in use by another program\n");

    // Once the holder closes, the same ping succeeds, so the refusals came only from the held
    // port.
    holder.close();
    r = RunTool(kCli, {"--port", link, "ping"}, 30000);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
}

} // namespace
