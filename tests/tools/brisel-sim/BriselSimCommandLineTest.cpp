// brisel-sim's command line as a user types it: help, version and usage errors, before any
// pseudo-terminal is made.

#include "ToolCommandLineCase.h"

namespace {

// Each parameter is one run of the built executable: a case name, its arguments, the exit code,
// and two expected texts of which each case sets only one and leaves the other null.
class BriselSimCommandLine : public ::testing::TestWithParam<ToolCommandLineCase>
{};

TEST_P(BriselSimCommandLine, ExitCodeAndMessage)
{
    // The executable path comes from the build; the second argument is the program name the
    // messages start with.
    ExpectToolCommandLine(QStringLiteral(BRISEL_SIM_EXE), QStringLiteral("brisel-sim"), GetParam());
}

// Help and version exit 0 and usage errors exit 2. The error cases that test something other than
// --pty still pass --pty, so the error reported is the one under test and not the missing required
// option. The help cases check single fragments, such as the fault-rule list and the exit-status
// section, rather than the whole text. The expected version line is built from ORVA6_VERSION at
// compile time.
INSTANTIATE_TEST_SUITE_P(
    Process, BriselSimCommandLine,
    ::testing::Values(
        ToolCommandLineCase{"Help", {"--help"}, 0, "Usage: brisel-sim [options]\n", nullptr},
        ToolCommandLineCase{"HelpListsTheFaultRules", {"-h"}, 0, "  close-after=N ", nullptr},
        ToolCommandLineCase{"HelpListsTheOverrides", {"--help"}, 0, "--firmware <DDDD>", nullptr},
        ToolCommandLineCase{"HelpListsTheExitStatus", {"--help"}, 0, "Exit status: 0 ended by a signal", nullptr},
        ToolCommandLineCase{"Version", {"--version"}, 0, "brisel-sim " ORVA6_VERSION "\n", nullptr},
        ToolCommandLineCase{"UnknownOption",
                            {"--pty", "{dir}/s", "--bogus"},
                            2,
                            nullptr,
                            "brisel-sim: Unknown option 'bogus'.\n(brisel-sim --help lists the options)\n"},
        ToolCommandLineCase{"MissingValue", {"--pty"}, 2, nullptr, "brisel-sim: Missing value after '--pty'.\n"},
        ToolCommandLineCase{"NoPty", {}, 2, nullptr, "brisel-sim: --pty PATH is required\n"},
        ToolCommandLineCase{"BadValue",
                            {"--pty", "{dir}/s", "--model", "16"},
                            2,
                            nullptr,
                            "brisel-sim: --model: expected 0 to 15, got 16\n"},
        ToolCommandLineCase{"UnexpectedArgument",
                            {"--pty", "{dir}/s", "extra"},
                            2,
                            nullptr,
                            "brisel-sim: unexpected argument \"extra\"\n"},
        ToolCommandLineCase{"BadFaultRule",
                            {"--pty", "{dir}/s", "--fault", "split=1"},
                            2,
                            nullptr,
                            "brisel-sim: fault split takes no value\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
