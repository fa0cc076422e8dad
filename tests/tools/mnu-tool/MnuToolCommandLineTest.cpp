// mnu-tool run as a user runs it: help, version, usage errors and what it says about a folder
// that is no database.

#include "MnuInspectTestSupport.h"
#include "ToolCommandLineCase.h"

namespace {

// Cases come from ToolCommandLineCase, shared with other tool tests, and each one runs the built
// executable.
class MnuToolCommandLine : public ::testing::TestWithParam<ToolCommandLineCase>
{};

TEST_P(MnuToolCommandLine, ExitCodeAndMessage)
{
    // {sample} becomes the written sample database folder, created on first use, and {source}
    // becomes the path of the JSON source.
    ExpectToolCommandLine(QStringLiteral(MNU_TOOL_EXE), QStringLiteral("mnu-tool"), GetParam(),
                          {{QStringLiteral("{sample}"), mnutest::sampleDbDir()},
                           {QStringLiteral("{source}"), QStringLiteral(SAMPLE_DB_SOURCE)}});
}

// Unlike the in-process tests, these rows expect whole messages with the "mnu-tool:" or "mnu-tool
// COMMAND:" prefix and the final newline. The fourth field is the expected standard output and the
// fifth the expected standard error, with nullptr where nothing is expected. Usage errors exit 2
// and folder errors exit 1. The version text is joined with ORVA6_VERSION when the code is
// compiled. For a folder without M000.MNU, check gives one sentence, while the whole sample
// reports 162 files, the same count that build writes.
INSTANTIATE_TEST_SUITE_P(
    Process, MnuToolCommandLine,
    ::testing::Values(
        ToolCommandLineCase{"Help", {"--help"}, 0, "Usage: mnu-tool [options] command\n", nullptr},
        ToolCommandLineCase{"HelpListsEveryCommand", {"-h"}, 0, "  mnu-tool build SRC.json OUTDIR\n", nullptr},
        ToolCommandLineCase{"HelpListsTheExitStatus", {"--help"}, 0, "Exit status: 0 success; 1 failure", nullptr},
        ToolCommandLineCase{"CommandHelp", {"dump", "--help"}, 0, "Usage: mnu-tool dump [options] DIR\n", nullptr},
        ToolCommandLineCase{"CommandHelpNamesTheLanguages", {"system", "--help"}, 0, "--lang <N>", nullptr},
        ToolCommandLineCase{"Version", {"--version"}, 0, "mnu-tool " ORVA6_VERSION "\n", nullptr},
        ToolCommandLineCase{"NoCommand", {}, 2, nullptr, "mnu-tool: no command given\n"},
        ToolCommandLineCase{"UnknownOption", {"--bogus"}, 2, nullptr, "mnu-tool: Unknown option 'bogus'.\n"},
        ToolCommandLineCase{"UnknownCommand", {"frobnicate"}, 2, nullptr, "mnu-tool: unknown command \"frobnicate\"\n"},
        ToolCommandLineCase{"UnknownCommandOption",
                            {"check", "{sample}", "--lang", "2"},
                            2,
                            nullptr,
                            "mnu-tool check: Unknown option 'lang'.\nusage: mnu-tool check DIR\n"},
        ToolCommandLineCase{"MissingValue",
                            {"dump", "{sample}", "--lang"},
                            2,
                            nullptr,
                            "mnu-tool dump: Missing value after '--lang'.\n"},
        ToolCommandLineCase{"MissingArgument",
                            {"build", "{source}"},
                            2,
                            nullptr,
                            "mnu-tool build: missing OUTDIR\nusage: mnu-tool build SRC.json OUTDIR\n"},
        ToolCommandLineCase{"ExtraArgument",
                            {"check", "{sample}", "more"},
                            2,
                            nullptr,
                            "mnu-tool check: unexpected argument \"more\"\n"},
        ToolCommandLineCase{"NoFileToCrc", {"crc"}, 2, nullptr, "mnu-tool crc: missing FILE\n"},
        ToolCommandLineCase{"LanguageOutOfRange",
                            {"dump", "{sample}", "--lang", "9"},
                            2,
                            nullptr,
                            "mnu-tool dump: --lang: expected a language digit 0..6 (0 pt-BR, 1 es, 2 en, 3 it, "
                            "4 pt-PT, 5 de, 6 fr), got \"9\"\n"},
        ToolCommandLineCase{"LanguageNotADigit",
                            {"system", "{sample}", "--system", "700", "--flx", "1", "--lang", "en"},
                            2,
                            nullptr,
                            "--lang: expected a language digit 0..6"},
        ToolCommandLineCase{"SystemWithoutFlx",
                            {"system", "{sample}", "--system", "700"},
                            2,
                            nullptr,
                            "mnu-tool system: missing --flx N\n"},
        ToolCommandLineCase{
            "DumpNoFolder", {"dump", "/nonexistent"}, 1, nullptr, "mnu-tool: \"/nonexistent\" is not a folder\n"},
        ToolCommandLineCase{"DumpNoDatabase",
                            {"dump", "{dir}"},
                            1,
                            nullptr,
                            "mnu-tool: \"{dir}\" is not a database folder: it has no M000.MNU\n"},
        ToolCommandLineCase{"SystemNoDatabase",
                            {"system", "{dir}", "--system", "700", "--flx", "1"},
                            1,
                            nullptr,
                            "mnu-tool: \"{dir}\" is not a database folder: it has no M000.MNU\n"},
        // Not 162 "missing" lines: one sentence.
        ToolCommandLineCase{"CheckNoDatabase",
                            {"check", "{dir}"},
                            1,
                            nullptr,
                            "mnu-tool: \"{dir}\" is not a database folder: it has no M000.MNU\n"},
        ToolCommandLineCase{"CheckSample", {"check", "{sample}"}, 0, "no inconsistency in 162 files\n", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
