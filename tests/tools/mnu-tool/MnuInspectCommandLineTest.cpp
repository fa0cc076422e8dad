// The reading commands as a user types them: exit codes and messages.

#include "MnuInspectTestSupport.h"

using namespace mnutest;

namespace {

// One case of the reading commands: the test body damages a copy of the sample database only when
// brokenFile is non-null, replaces the placeholders in args, runs the tool in-process, then checks
// the exit code and looks for inOut and inErr as substrings.
struct CommandRow
{
    // Used by PrintTo and as the generated test name, so it must be unique among the rows and made
    // of letters, digits or underscores, as gtest requires of parameter names.
    const char *name;
    QStringList args; // {sample}: the sample database; {broken}: a copy with a damage below; {dir}: a fresh folder
    // Null means no damaged copy is made, so a row that uses {broken} must name a file here.
    const char *brokenFile; // removed from {broken}, or emptied when it is M000.MNU
    // In these rows 2 marks a usage mistake, such as a missing or malformed option, and 1 marks a
    // problem with the folder or its files.
    int exitCode;
    // Searched for as a substring of standard output; an empty string always matches, so "" means
    // output is not checked.
    const char *inOut;
    // Same substring rule for standard error; "" leaves it unchecked.
    const char *inErr;
};

// gtest prints a failing parameter through this; only the name is shown instead of the struct's
// raw bytes.
void PrintTo(const CommandRow &row, std::ostream *os)
{
    *os << row.name;
}

class MnuInspectCommand : public ::testing::TestWithParam<CommandRow>
{};

TEST_P(MnuInspectCommand, ExitCodeAndMessage)
{
    const CommandRow &row = GetParam();
    // Each case gets its own temporary folder, removed when the test ends; with no damaged copy it
    // stays empty, which is what the DumpNoDatabase row relies on.
    QTemporaryDir tmp;
    const QString broken = tmp.filePath(QStringLiteral("broken"));
    if (row.brokenFile) {
        copyDb(sampleDbDir(), broken);
        const QString file = QDir(broken).filePath(QLatin1String(row.brokenFile));
        // M000.MNU is emptied rather than removed, so the folder still has the file and the loader
        // gets as far as reading the release; removing it would give the "has no M000.MNU" message
        // of DumpNoDatabase instead.
        if (QLatin1String(row.brokenFile) == QLatin1String("M000.MNU"))
            ASSERT_TRUE(QFile::resize(file, 0));
        else
            ASSERT_TRUE(QFile::remove(file));
    }
    QStringList args;
    // Taken by value because QString::replace changes the string in place and the row is const.
    for (QString a : row.args)
        args << a.replace(QStringLiteral("{sample}"), sampleDbDir())
                    .replace(QStringLiteral("{broken}"), broken)
                    .replace(QStringLiteral("{dir}"), tmp.path());
    const CommandResult r = runTool(args);
    EXPECT_EQ(r.code, row.exitCode) << r.err.toStdString();
    // Expected texts hold non-ASCII letters such as "não", hence fromUtf8; only the first 500
    // characters of a possibly large dump are printed on failure.
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(row.inOut))) << r.out.left(500).toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(row.inErr))) << r.err.toStdString();
    // A failed command must not leave partial JSON on standard output, so no '{' may appear at
    // all.
    if (row.exitCode != 0) {
        EXPECT_FALSE(r.out.contains(QLatin1Char('{'))) << "no JSON after a failure";
    }
}

// Removing M0202.MNU makes a --lang 2 dump fail, while removing M0203.MNU still lets it succeed
// and report "idioma": 2; an unknown flx and an unknown system ID both give the same "has no
// information record" message.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, MnuInspectCommand,
    ::testing::Values(
        CommandRow{"HelpListsThem", {"--help"}, nullptr, 0, "mnu-tool system DIR --system ID --flx N [--lang N]", ""},
        CommandRow{"DumpWithoutDir", {"dump"}, nullptr, 2, "", "usage: mnu-tool dump DIR [--lang N]"},
        CommandRow{
            "DumpBadLanguage",
            {"dump", "{sample}", "--lang", "7"},
            nullptr,
            2,
            "",
            "--lang: expected a language digit 0..6 (0 pt-BR, 1 es, 2 en, 3 it, 4 pt-PT, 5 de, 6 fr), got \"7\""},
        CommandRow{"DumpNoFolder", {"dump", "{dir}/none"}, nullptr, 1, "", "none\" is not a folder"},
        CommandRow{"DumpNoDatabase", {"dump", "{dir}"}, nullptr, 1, "", "is not a database folder: it has no M000.MNU"},
        // The loader's own text, quoted as it is.
        CommandRow{"DumpEmptyRelease",
                   {"dump", "{broken}"},
                   "M000.MNU",
                   1,
                   "",
                   "cannot read the release from M000.MNU: \"Arquivo de controle de SP vazio ou ilegível.\""},
        CommandRow{"DumpMissingTreeFile",
                   {"dump", "{broken}", "--lang", "2"},
                   "M0202.MNU",
                   1,
                   "",
                   "the bulk load failed: \"Arquivo não encontrado: "},
        CommandRow{
            "DumpOtherLanguageFileMissing", {"dump", "{broken}", "--lang", "2"}, "M0203.MNU", 0, "\"idioma\": 2", ""},
        CommandRow{"DumpSample", {"dump", "{sample}", "--lang", "0"}, nullptr, 0, "\"listaArquivoAdaptador\"", ""},
        CommandRow{"SystemWithoutFlx",
                   {"system", "{sample}", "--system", "700"},
                   nullptr,
                   2,
                   "",
                   "missing --flx N\nusage: mnu-tool system"},
        CommandRow{"SystemBadId",
                   {"system", "{sample}", "--system", "x", "--flx", "1"},
                   nullptr,
                   2,
                   "",
                   "--system: expected a system ID 0..4294967295, got \"x\""},
        CommandRow{"SystemBadFlx",
                   {"system", "{sample}", "--system", "700", "--flx", "65536"},
                   nullptr,
                   2,
                   "",
                   "--flx: expected a model flx 0..65535, got \"65536\""},
        CommandRow{"SystemUnknownFlx",
                   {"system", "{sample}", "--system", "700", "--flx", "9"},
                   nullptr,
                   1,
                   "",
                   "system 700 with model flx 9 has no information record"},
        CommandRow{"SystemUnknownId",
                   {"system", "{sample}", "--system", "4242", "--flx", "1"},
                   nullptr,
                   1,
                   "",
                   "system 4242 with model flx 1 has no information record"},
        CommandRow{"SystemMissingFaultTable",
                   {"system", "{broken}", "--system", "700", "--flx", "1"},
                   "M9150.MNU",
                   1,
                   "",
                   "the system's load failed: \"Arquivo não encontrado: "},
        CommandRow{"SystemGeneric",
                   {"system", "{sample}", "--system", "700", "--flx", "1"},
                   nullptr,
                   0,
                   "\"idGrupoParametros\": 1",
                   ""},
        CommandRow{"CheckWithoutDir", {"check"}, nullptr, 2, "", "missing DIR\nusage: mnu-tool check DIR"},
        CommandRow{"CheckNoFolder", {"check", "{dir}/none"}, nullptr, 1, "", "not a folder"},
        CommandRow{"CheckOneMissingFile",
                   {"check", "{broken}"},
                   "M0100.MNU",
                   1,
                   "M0100.MNU: missing\n",
                   "1 inconsistency in"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
