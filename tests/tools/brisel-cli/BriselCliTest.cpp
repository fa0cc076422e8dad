// The scanner console against the simulator, as QA scripts run it.

#include "BriselCli.h"
#include "ConsoleRun.h"
#include "Clock.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "ScannerSimulator.h"
#include "SimProcess.h"
#include "TClass_Brisel.h"

#include <sstream>

namespace {

using Console = ConsoleRun;

// The exact output of info, one "name: value" line per field. Both the serial-port run and the
// in-process run must print it unchanged under every fault set. canFD, versaoFLX and
// qtdDiagnosticos come from the settings each test gives the simulator.
const char kInfo[] = "equipamento: Brisel V6\n"
                     "tipo: 14\n"
                     "familia: V6\n"
                     "firmware: 0625\n"
                     "servicePack: 3\n"
                     "idioma: PT\n"
                     "uuid: 8877-6655-4433-2211\n"
                     "nrSerie: 123456\n"
                     "ultimaAtualizacao: 14/05/25\n"
                     "dataHora: 01/06/25 09:30:45\n"
                     "canFD: true\n"
                     "versaoFLX: FLX 7.1.02\n"
                     "qtdDiagnosticos: 77\n"
                     "c4: true\n"
                     "c6: true\n";

// Each entry is a list of fault rules, given as --fault options or to FaultPlan::Apply. The empty
// first entry is a link with no faults.
const QStringList kFaults[] = {
    {},
    {"stray=13,00", "split"},
    {"pace", "coalesce"},
    {"drop=1:72"}, // one lost information block is asked again
    {"duplicate=3"},
};

// Through the real serial port code on a pseudo-terminal, as a user runs it.
TEST_F(Console, InfoSurvivesLinkFaults)
{
    for (const QStringList &f : kFaults) {
        SCOPED_TRACE(f.join(' ').toStdString());
        // Runs the fixture's cleanup before every Start, so each fault set gets its own simulator
        // on the same link.
        TearDown();
        QStringList args{"--pty", link,    "--profile",  profile,         "--canfd",
                         "1",     "--flx", "FLX 7.1.02", "--diagnostics", "77"};
        for (const QString &rule : f)
            args << "--fault" << rule;
        ASSERT_EQ(Start(args), "ready " + link);
        EXPECT_EQ(Run({"--port", link, "info"}), BriselCli::Ok) << err.str();
        EXPECT_EQ(out.str(), kInfo);
    }
}

// The same identification inside the process, on a manual clock: the same result.
TEST_F(Console, SameInfoInProcess)
{
    QFile f(profile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ScannerProfile p = ScannerProfile::FromJson(f.readAll(), profile);
    // The same three settings the pseudo-terminal test passes as --canfd, --flx and --diagnostics,
    // so the lines match kInfo.
    p.setCanFd(true);
    p.setPackageVersion("FLX 7.1.02");
    p.setDiagnostics(77);
    for (const QStringList &rules : kFaults) {
        SCOPED_TRACE(rules.join(' ').toStdString());
        // A new clock, transport and simulator for each rule set, so no fault or time carries
        // over.
        ManualClock clock;
        auto t = std::make_unique<LoopbackTransport>(clock);
        t->Conectar("sim");
        ScannerSimulator sim(p, std::make_unique<LoopbackLink>(*t, clock), clock);
        FaultPlan plan;
        for (const QString &r : rules)
            plan.Apply(r);
        sim.SetFaults(plan);
        // The transport is moved into the session, but the simulator's link still refers to the
        // same heap object, so both ends stay joined.
        TClass_Brisel session(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t)), clock);
        ASSERT_TRUE(session.ConexaoAtiva());
        ASSERT_TRUE(BriselCli::ReadInfo(session));
        std::string text;
        // Builds the text the way the console prints it, so the in-process result is compared with
        // the same kInfo.
        for (const auto &[name, value] : BriselCli::InfoLines(session))
            text += name.toStdString() + ": " + value.toStdString() + "\n";
        EXPECT_EQ(text, kInfo);
    }
}

TEST_F(Console, PingAndReset)
{
    ASSERT_EQ(Start({"--pty", link, "--profile", profile}), "ready " + link);
    EXPECT_EQ(Run({"--port", link, "ping"}), BriselCli::Ok) << err.str();
    EXPECT_EQ(out.str(), "ok\n");
    EXPECT_EQ(Run({"--port", link, "reset"}), BriselCli::Ok) << err.str();
    EXPECT_EQ(out.str(), "ok\n");
}

// `ports` lists the extra ports a simulator adds, after the system's own.
TEST_F(Console, PortsListsAnExtraPort)
{
    ASSERT_EQ(Start({"--pty", link, "--profile", profile}), "ready " + link);
    // The variable is saved and restored before any check, so the extra port cannot leak into
    // later tests.
    const QByteArray saved = qgetenv("ORVA6_EXTRA_PORTS");
    qputenv("ORVA6_EXTRA_PORTS", link.toLocal8Bit());
    const int code = Run({"ports"});
    qputenv("ORVA6_EXTRA_PORTS", saved);
    EXPECT_EQ(code, BriselCli::Ok) << err.str();
    // Only the end is checked: the extra port comes after the system's own ports, which vary by
    // machine.
    EXPECT_TRUE(QString::fromStdString(out.str()).endsWith(link + "\n")) << out.str();
}

// A scanner that never answers: each port command gives up on the manual clock and says so.
TEST_F(ConsoleInProcess, SilentScannerDoesNotAnswer)
{
    const QString car = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
    for (const char *command : {"ping", "reset", "info"}) {
        SCOPED_TRACE(command);
        const qint64 start = clock.nowMs();
        // With the scanner's replies dropped, each command must end with NoAnswer and the quoted
        // port name. A clock that has moved shows the wait ran on the manual clock.
        EXPECT_EQ(Run(car, {"drop=1000"}, {"--port", "sim", command}), BriselCli::NoAnswer);
        EXPECT_EQ(err.str(), "brisel-cli: the scanner on \"sim\" does not answer\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_GT(clock.nowMs(), start) << "the wait ran on the manual clock";
    }
}

} // namespace
