// The application's session (TClass_Brisel) against the simulator, in process: the
// loopback transport and a ManualClock, so waits and time-outs run instantly.

#include "FaultPlan.h"
#include "FrameBrisel.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "ScannerSimulator.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"

#include <gtest/gtest.h>

namespace {

// The default profile for every test; the identification replies below are built from its fields.
const char *kV6 = R"({
    "model": 14, "firmware": "0625", "servicePack": 3, "language": 0,
    "identifier": "8877-6655-4433-2211", "serial": 123456, "databaseDate": "14/05/25",
    "clock": "01/06/25 09:30:45", "canFd": true, "packageVersion": "FLX 6.2.31",
    "diagnostics": 1523, "ecuCode": "ECU-OBD-0001"
})";

// Every field different from the V6 one, with values that expose byte order and BCD.
const char *kV4 = R"({
    "model": 8, "firmware": "0438", "servicePack": 258, "language": 2,
    "identifier": "0123-4567-89AB-CDEF", "serial": 4294967295, "databaseDate": "31/12/09",
    "clock": "29/02/24 23:59:07", "canFd": false, "packageVersion": "FLX 4.0.12 \u00e7",
    "diagnostics": 70000, "ecuCode": "E-9"
})";

ScannerProfile Profile(const char *json)
{
    return ScannerProfile::FromJson(json, QStringLiteral("test"));
}

// Joins the simulator and the application's session through a loopback transport on a manual
// clock. Every test starts with the V6 profile, and Start rebuilds both ends for another profile
// or other fault rules.
class SimSession : public ::testing::Test
{
protected:
    void SetUp() override { Start(Profile(kV6)); }

    void Start(const ScannerProfile &profile, const QStringList &rules = {})
    {
        // The old session goes before the old simulator, the same order as member destruction, so
        // its hard reset still has a simulator to reach.
        session.reset();
        sim.reset();
        auto t = std::make_unique<LoopbackTransport>(clock);
        t->Conectar(QStringLiteral("sim"));
        // Kept only to inspect queued blocks; the transport itself moves into the session's
        // connection below, which owns it.
        transport = t.get();
        // The simulator's link wraps the same transport, so both ends share one loopback.
        sim = std::make_unique<ScannerSimulator>(profile, std::make_unique<LoopbackLink>(*t, clock), clock);
        // The rules are applied in order to one plan, and the plan is set before the session
        // exists, so it holds from the first frame.
        FaultPlan plan;
        for (const QString &r : rules)
            plan.Apply(r);
        sim->SetFaults(plan);
        session = std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t)), clock);
    }

    // Sends a command without data and waits for the frame with the same command.
    bool Ask(const QString &cmd, int timeoutMs = 3000) { return session->EnviaAguarda(cmd, {}, cmd, timeoutMs, erro); }

    // Declared first, so it outlives every object that uses it.
    ManualClock clock;
    LoopbackTransport *transport = nullptr;
    std::unique_ptr<ScannerSimulator> sim;
    // Last: destroyed first, and its hard reset on the way out still reaches the simulator.
    std::unique_ptr<TClass_Brisel> session;
    QString erro;
};

TEST_F(SimSession, IdentificationCommandsAnswerFromTheProfile)
{
    // For each profile and command, the data the simulator's reply must carry; Start runs per
    // case, so one profile's state never reaches the other's.
    const struct
    {
        const char *profile;
        const char *cmd;
        const char *data;
    } cases[] = {
        {kV6, "72", "06 19 0E 00 03 00 00 00 11 22 33 44 55 66 77 88 25 05 14 00 25 06 01 09 30 45"},
        {kV6, "69", "00 01 E2 40"},
        {kV6, "67", "01"},
        {kV6, "0F", "46 4C 58 20 36 2E 32 2E 33 31 00"},
        {kV6, "BE", "00 00 05 F3"},
        {kV4, "72", "04 26 08 01 02 02 00 00 EF CD AB 89 67 45 23 01 09 12 31 00 24 02 29 23 59 07"},
        {kV4, "69", "FF FF FF FF"},
        {kV4, "67", "00"},
        {kV4, "0F", "46 4C 58 20 34 2E 30 2E 31 32 20 E7 00"},
        {kV4, "BE", "00 01 11 70"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.profile == kV6 ? "V6 " : "V4 ") + c.cmd);
        Start(Profile(c.profile));
        ASSERT_TRUE(Ask(c.cmd));
        EXPECT_EQ(session->GetFrameConfirmado(), BuildFrame(c.cmd, c.data));
    }
}

// Reads six BCD bytes from offset at: year after 2000, month, day, hour, minute, second. A BCD
// byte's hex text reads as its decimal value, for example 0x59 gives "59" and so 59.
QDateTime Bcd6(const HexaString &data, int at)
{
    const auto v = [&](int i) { return HexaByte(data, at + i).toInt(); }; // BCD reads as decimal digits
    return QDateTime(QDate(2000 + v(0), v(1), v(2)), QTime(v(3), v(4), v(5)));
}

TEST_F(SimSession, ScannerClockFollowsTheWallClockUnlessFixed)
{
    ScannerProfile p = Profile(kV6);
    // "now" makes the scanner clock follow the wall clock instead of the fixed value in the
    // profile.
    p.setClock(QStringLiteral("now"));
    Start(p);
    QDateTime before = QDateTime::currentDateTime();
    // The frame carries whole seconds only, so before is cut to the second; otherwise a time sent
    // in that same second would compare earlier than before.
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    ASSERT_TRUE(Ask("72"));
    const QDateTime after = QDateTime::currentDateTime();
    // The clock is the last six of the 26 data bytes in the 72 reply.
    const QDateTime sent = Bcd6(FrameData(session->GetFrameConfirmado()), 20);
    EXPECT_LE(before, sent);
    EXPECT_LE(sent, after);
}

// The reply comes in two frames: an ack 55 14, then a frame 14 that starts with the two bytes
// sent.
TEST_F(SimSession, EcuIdentificationIsAcknowledgedThenFollows)
{
    // Registered before sending: the ECU frame may come in the same read as the ack.
    const QString ecuWait = session->GetSendAndWaitList().AddAndGet("14", 1000);
    ASSERT_TRUE(session->EnviaAguarda("14", "12 34", "55 14", 1000, erro));
    EXPECT_EQ(session->GetFrameConfirmado(), BuildFrame("55", "14"));
    ASSERT_TRUE(session->AguardaComando(ecuWait, erro));
    EXPECT_EQ(session->GetFrameConfirmado(), BuildFrame("14", "12 34 45 43 55 2D 4F 42 44 2D 30 30 30 31 00"));
}

// Each call must succeed, and the simulator must record exactly the one frame sent, so no retry
// was needed.
TEST_F(SimSession, ResetsAndLivenessAreAcknowledged)
{
    const struct
    {
        const char *name;
        // A pointer to member function, called on the session through ->* below.
        bool (TClass_Brisel::*call)();
        const char *sent;
    } cases[] = {
        {"reset", &TClass_Brisel::Reset, "01 74 FF 8B"},
        {"liveness", &TClass_Brisel::ConexaoAtiva, "01 80 FF 7F"},
        {"diagnosis active", &TClass_Brisel::DiagnosticoAtivo, "01 DA FF 25"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Profile(kV6));
        EXPECT_TRUE((session.get()->*c.call)());
        EXPECT_EQ(sim->ReceivedFrames(), QList<QByteArray>{HexaToBytes(c.sent)});
    }
}

// The simulator must record the frame, send nothing back (no blocks left pending) and not list it
// as unknown.
TEST_F(SimSession, HardResetIsNeverAnswered)
{
    session->HardReset();
    EXPECT_EQ(sim->ReceivedFrames(), QList<QByteArray>{HexaToBytes("01 76 FF 89")});
    EXPECT_EQ(transport->PendingBlocks(), 0);
    EXPECT_TRUE(sim->UnknownCommands().isEmpty());
}

// The ready-ack state runs NotSent, then Received once ResetDiagnostico acknowledges the ready
// frame. A 7A whose ready frame is only waited for leaves it Awaiting, and the next frame that is
// not an ack makes it Missed.
TEST_F(SimSession, DiagnosisResetRecordsWhetherTheReadyFrameWasAcknowledged)
{
    using R = ScannerSimulator::ReadyAck;
    EXPECT_EQ(sim->ReadyAckState(), R::NotSent);
    ASSERT_TRUE(session->ResetDiagnostico()); // waits for 01 00 FF FF, then acknowledges it
    EXPECT_EQ(sim->ReadyAckState(), R::Received);
    EXPECT_EQ(sim->AcksReceived(), QList<QByteArray>{HexaToBytes("02 55 00 FF A9")});

    // A PC that answers the ready frame with anything else.
    ASSERT_TRUE(session->EnviaAguarda("7A", {}, "00", 1000, erro));
    EXPECT_EQ(sim->ReadyAckState(), R::Awaiting);
    ASSERT_TRUE(session->ConexaoAtiva());
    EXPECT_EQ(sim->ReadyAckState(), R::Missed);
}

// An ack from the PC and the unknown command 99 both get no reply, so Ask times out after 500 ms
// on the manual clock. The simulator records them in separate lists.
TEST_F(SimSession, AcknowledgementsAndUnknownCommandsGetNoReply)
{
    session->RespondeAck("72");
    EXPECT_FALSE(Ask("99", 500));
    EXPECT_EQ(transport->PendingBlocks(), 0);
    EXPECT_EQ(sim->AcksReceived(), QList<QByteArray>{HexaToBytes("02 55 72 FF 37")});
    EXPECT_EQ(sim->UnknownCommands(), QList<quint8>{0x99});
}

// The wait is registered before the frame is scheduled 300 ms ahead; the manual clock must have
// moved at least that far when the frame arrives.
TEST_F(SimSession, UnsolicitedFrameReachesTheSession)
{
    const QString wait = session->GetSendAndWaitList().AddAndGet("40", 1000);
    sim->SendUnsolicited(0x40, QByteArray::fromHex("0A0B"), 300);
    const qint64 start = clock.nowMs();
    ASSERT_TRUE(session->AguardaComando(wait, erro));
    EXPECT_EQ(session->GetFrameConfirmado(), BuildFrame("40", "0A 0B"));
    EXPECT_GE(clock.nowMs() - start, 300);
}

// The session through each fault: survivable ones still give the right answer, lost and
// broken replies fail the wait and the next try succeeds, a closed link stays closed.
TEST_F(SimSession, FaultsSeenFromTheSession)
{
    // Ping is the liveness check; Identify asks 72 and, on success, compares the full
    // identification frame.
    enum Call { Ping, Identify };
    struct Step
    {
        Call call;
        bool ok;
    };
    struct Case
    {
        const char *name;
        QStringList rules;
        QList<Step> steps;
        // Every case but the closing one must end still connected.
        bool connectedAfter = true;
    } cases[] = {
        {"stray byte claiming a long frame", {"stray=13"}, {{Ping, true}, {Identify, true}}},
        {"zeros in front", {"stray=00 00"}, {{Ping, true}, {Identify, true}}},
        {"stray and zeros", {"stray=13,00"}, {{Ping, true}, {Identify, true}}},
        {"split at every byte", {"split"}, {{Ping, true}, {Identify, true}}},
        {"paced at the line rate", {"pace"}, {{Ping, true}, {Identify, true}}},
        {"several frames in one write", {"coalesce", "duplicate=2"}, {{Ping, true}, {Identify, true}}},
        {"duplicate", {"duplicate=1"}, {{Identify, true}, {Ping, true}, {Identify, true}}},
        {"delay within the time-out", {"delay=2500"}, {{Identify, true}, {Ping, true}}},
        {"delay beyond the time-out", {"delay=3500"}, {{Identify, false}}},
        {"drop", {"drop=1"}, {{Identify, false}, {Identify, true}}},
        {"drop for one command", {"drop=1:72"}, {{Ping, true}, {Identify, false}, {Identify, true}}},
        {"corrupt", {"corrupt=1"}, {{Ping, false}, {Identify, true}}},
        {"close after one reply", {"close-after=1"}, {{Ping, true}, {Identify, false}, {Ping, false}}, false},
    };
    const HexaString identification = BuildFrame("72", "06 19 0E 00 03 00 00 00 11 22 33 44 55 66 77 88 25 05 14 "
                                                       "00 25 06 01 09 30 45");
    // Each case rebuilds both ends with its own rules. With the 3000 ms Ask time-out, delay=2500
    // still succeeds and 3500 fails. drop=1:72 leaves the ping alone and loses the first 72 only.
    // A second try after drop or corrupt succeeds.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Profile(kV6), c.rules);
        for (int i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step &s = c.steps[i];
            if (s.call == Ping) {
                EXPECT_EQ(session->ConexaoAtiva(), s.ok);
            } else {
                EXPECT_EQ(Ask("72"), s.ok);
                if (s.ok) {
                    EXPECT_EQ(session->GetFrameConfirmado(), identification);
                }
            }
        }
        // Checked after all steps, so a closed link stays closed even after a later call fails.
        EXPECT_EQ(session->GetConectado(), c.connectedAfter);
    }
}

} // namespace
