// The brisel-sim executable as a user runs it: the application's USB session talks to it
// through a pseudo-terminal.

#include "Clock.h"
#include "FrameBrisel.h"
#include "QtPrinters.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_USB.h"

#include "SimProcess.h"

namespace {

// A stale link is made first to show it gets replaced. The application's USB session then talks to
// the simulator through the pseudo-terminal, closes and reopens the port, and finally SIGTERM must
// end the process with status 0 and remove the link. The stderr trace is checked for each step.
TEST_F(SimProcess, ServesTheUsbSessionAndCleansUpOnSigterm)
{
    // A stale link from an earlier run is replaced.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/pts"), link));
    // Start's result must be "ready" followed by the link path before anything connects to it.
    ASSERT_EQ(Start({"--pty", link, "--profile", profile, "--serial", "42", "--trace"}), "ready " + link);
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    // The link must point at a pseudo-terminal device now, not at the stale target.
    EXPECT_TRUE(QFileInfo(link).symLinkTarget().startsWith("/dev/pts/"));

    // Collects the stderr read while polling, so that text still counts in the final trace check.
    QString visto;
    {
        // Braces end the session before terminate, so its hard reset on destruction reaches the
        // simulator and shows in the trace. The system clock is used, so waits here cost real
        // time.
        TClass_Brisel s(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::make_unique<TClass_USB>()),
                        Clock::system());
        s.Conectar(link, TTypeConexao::tcUSB);
        ASSERT_TRUE(s.GetConectado());
        QString erro;
        // 72 is sent with no data, and the wait is for a frame with the same command, for at most
        // 3000 ms.
        ASSERT_TRUE(s.EnviaAguarda("72", {}, "72", 3000, erro)) << erro.toStdString();
        EXPECT_EQ(s.GetFrameConfirmado(),
                  BuildFrame("72", "06 19 0E 00 03 00 00 00 11 22 33 44 55 66 77 88 25 05 14 00 25 06 01 09 30 45"));
        // The 69 reply carries the serial given with --serial.
        ASSERT_TRUE(s.EnviaAguarda("69", {}, "69", 3000, erro));
        EXPECT_EQ(s.GetFrameConfirmado(), BuildFrame("69", "00 00 00 2A"));
        EXPECT_TRUE(s.ConexaoAtiva());

        // The PC closes and reopens the port: the simulator keeps serving. It sees the close
        // on its next poll; a reopen before that (a busy machine) would go unseen.
        s.Desconectar();
        // Polls for at most 250 rounds of about 20 ms, roughly five seconds, until the simulator
        // reports the close.
        for (int i = 0; i < 250 && !visto.contains("# port closed"); ++i) {
            proc.waitForReadyRead(20); // stderr is read on the way
            visto += Stderr();
        }
        // The reopen comes only after the close was seen, which the comment above requires.
        s.Conectar(link, TTypeConexao::tcUSB);
        ASSERT_TRUE(s.GetConectado());
        EXPECT_TRUE(s.ConexaoAtiva());
    }

    // On Unix QProcess::terminate sends SIGTERM, and the simulator must take that as a normal end.
    proc.terminate();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(link));

    // Part of stderr was already read into visto during the poll; the rest is appended so the
    // whole trace is searched. Lines with "<" show a frame the simulator received, and "> "
    // precedes its reply.
    const QString trace = visto + Stderr();
    EXPECT_TRUE(trace.contains("< 01 72 FF 8D\n> "
                               + BuildFrame("72", "06 19 0E 00 03 00 00 00 11 22 33 44 55 66 77 "
                                                  "88 25 05 14 00 25 06 01 09 30 45")
                               + "\n"))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains("# port closed: waiting for it to open again\n")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("< 01 76 FF 89\n")) << trace.toStdString(); // the session's hard reset on the way out
}

// With close-after=1 the simulator answers one frame, then closes the link and exits on its own.
TEST_F(SimProcess, ClosingFaultEndsTheLinkAndTheProcess)
{
    ASSERT_EQ(Start({"--pty", link, "--fault", "close-after=1"}), "ready " + link);
    TClass_Brisel s(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::make_unique<TClass_USB>()),
                    Clock::system());
    s.Conectar(link, TTypeConexao::tcUSB);
    ASSERT_TRUE(s.GetConectado());
    // The first liveness check gets the one allowed reply; the second finds the link closed.
    EXPECT_TRUE(s.ConexaoAtiva());
    EXPECT_FALSE(s.ConexaoAtiva());

    ASSERT_TRUE(Finished());
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// Each bad input must make the process exit 2 without a ready line, give the reason as the first
// stderr line, and leave whatever was at the --pty path as it was.
TEST_F(SimProcess, BadInputExitsWithStatusTwoAndSaysWhy)
{
    const QString regular = dir.filePath(QStringLiteral("regular"));
    QFile f(regular);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    const QString noDir = dir.filePath(QStringLiteral("no/such/dir"));

    const struct
    {
        QStringList args;
        QString message;
    } cases[] = {
        {{"--pty", link, "--serial", "x"}, "brisel-sim: --serial: expected an integer, got \"x\""},
        {{"--pty", link, "--profile", dir.filePath("none.json")},
         "brisel-sim: cannot read profile \"" + dir.filePath("none.json") + "\": No such file or directory"},
        {{"--pty", regular},
         "brisel-sim: refusing to replace \"" + regular + "\": it exists and is not a symbolic link"},
        {{"--pty", noDir}, "brisel-sim: cannot create the symbolic link \"" + noDir + "\": No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // An empty string from Start means no ready line came.
        EXPECT_EQ(Start(c.args), "");
        ASSERT_TRUE(Finished());
        EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc.exitCode(), 2);
        EXPECT_EQ(Stderr().split('\n').first(), c.message);
    }
    // The regular file at the --pty path keeps its content.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

} // namespace
