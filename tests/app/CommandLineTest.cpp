// The application's command line is read before the window system starts: help, version and
// usage errors answer without a display, with the tools' exit codes.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// What one run of the program left behind, read after it exited or after the wait ran out.
struct Outcome
{
    // False when the 30 second wait ran out before the process ended.
    bool finished = false;
    bool crashed = false;
    // Stays -1 until it is read from the process.
    int code = -1;
    QString out, err;
};

// orva6 with no display at all: no X, no Wayland, no platform chosen.
Outcome RunWithoutDisplay(const QStringList &_Args)
{
    // The copied environment loses every variable that names a display or a Qt platform. Any
    // answer that still needed a window system shows up as a crash, a timeout or a wrong exit
    // code.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(v));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVA6_EXE), _Args);
    Outcome o;
    // The exit status, code and both streams are read even when the wait timed out.
    o.finished = p.waitForFinished(30000);
    o.crashed = p.exitStatus() == QProcess::CrashExit;
    o.code = p.exitCode();
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

struct Case
{
    QStringList args;
    // The expected exit code: 0 for help and version, 2 for each usage error below.
    int code;
    const char *out; // a fragment of stdout (empty: stdout empty)
    const char *err; // a fragment of stderr (empty: stderr empty)
};

class CommandLine : public testing::TestWithParam<Case>
{};

TEST_P(CommandLine, AnswersWithoutADisplay)
{
    const Case &c = GetParam();
    const Outcome o = RunWithoutDisplay(c.args);
    ASSERT_TRUE(o.finished);
    ASSERT_FALSE(o.crashed) << o.err.toStdString();
    EXPECT_EQ(o.code, c.code) << o.err.toStdString();
    // An empty fragment has '\0' as its first character, so the stream must be empty instead of
    // containing it.
    if (*c.out)
        EXPECT_TRUE(o.out.contains(QString::fromUtf8(c.out))) << o.out.toStdString();
    else
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
    if (*c.err)
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.err))) << o.err.toStdString();
    else
        EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
}

// Adjacent literals join in the version case, so stdout must hold "orva6 ", the version and the
// newline together. Each repeated "--help" case checks for one more option in the usage text.
INSTANTIATE_TEST_SUITE_P(Orva6, CommandLine,
                         testing::Values(Case{{"--help"}, 0, "--portal-general <URL>", ""},
                                         Case{{"-h"}, 0, "Usage: orva6", ""},
                                         Case{{"--version"}, 0, "orva6 " ORVA6_VERSION "\n", ""},
                                         Case{{"--bogus"}, 2, "", "orva6: Unknown option 'bogus'."},
                                         Case{{"--documents"}, 2, "", "orva6: Missing value after '--documents'."},
                                         Case{{"--store", ""}, 2, "", "orva6: empty value for --store"},
                                         Case{{"--help"}, 0, "--extra-port <PATH>", ""},
                                         Case{{"--help"}, 0, "--no-restart", ""},
                                         Case{{"--extra-port", ""}, 2, "", "orva6: empty value for --extra-port"},
                                         Case{{"stray"}, 2, "", "orva6: unexpected argument \"stray\""},
                                         Case{{"--help"}, 0, "--tuvora <URL>", ""},
                                         Case{{"--tuvora", ""}, 2, "", "orva6: empty value for --tuvora"}));

} // namespace
