/*
 * Tests the Brisel session through the loopback fixture: a fake link that records each written
 * frame and plays scripted replies at set delays, a manual clock and a captured log. The cases
 * cover sending and waiting, reply matching, time-outs and their extension, frames nobody waits
 * for, resets, and losing the link. Most cases script a command's frame together with its reply,
 * call one session method, and then check the result, the elapsed clock time, the written frames
 * and the log.
 */
#include "LoopbackSession.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

// A command-35 frame used as ongoing traffic from the scanner that no wait asks for.
const HexaString kLive = BuildFrame("35", "01 2C 10 20");

using Session = LoopbackSession;

// Searches from the newest line backwards, so the latest matching entry wins; the result is empty
// when no line has the prefix.
QString lastLineStarting(const DebugCapture &log, const QString &prefix)
{
    for (auto it = log.lines().crbegin(); it != log.lines().crend(); ++it) {
        if (it->startsWith(prefix))
            return *it;
    }
    return {};
}

// Returns -1 when the last wait-result line is missing or has no Elapsed field.
qint64 loggedElapsed(const DebugCapture &log)
{
    const QString line = lastLineStarting(log, "AguardaComando - (Result");
    const auto m = QRegularExpression(" - Elapsed: (\\d+)$").match(line);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

TEST_F(Session, CommandIsSentAndItsAcknowledgementAccepted)
{
    // The reply arrives 30 ms after the command is written, so the logged elapsed time must fall
    // between 30 and 40 ms.
    answer("03 15 01 2C FF BB", "02 55 15 FF 94", 30);
    QString sentEvent;
    tokens.push_back(s->Event_BytesEnviados.Subscribe([&](const QString &t) { sentEvent = t; }));

    EXPECT_TRUE(s->EnviaAguarda("15", "01 2C", "55 15", 1000, erro));
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_EQ(s->GetFrameConfirmado(), "02 55 15 FF 94");
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    EXPECT_EQ(sentEvent, "> 03 15 01 2C FF BB");
    tokens.clear(); // sentEvent dies before the session
    EXPECT_TRUE(log.contains("> 03 15 01 2C FF BB"));
    EXPECT_TRUE(log.contains("< 02 55 15 FF 94"));
    const QString result = lastLineStarting(log, "AguardaComando");
    EXPECT_TRUE(QRegularExpression("^AguardaComando - \\(Result true\\) - Guid: \\{[0-9a-f-]{36}\\} - Waited: 55 15 - "
                                   "Timeout: 1000 - Elapsed: \\d+$")
                    .match(result)
                    .hasMatch())
        << result.toStdString();
    EXPECT_GE(loggedElapsed(log), 30);
    EXPECT_LT(loggedElapsed(log), 40);
}

// Two frames that both answer arrive in one read: the first is the reply, the second is
// handled like any other frame nobody waits for.
TEST_F(Session, SecondMatchingFrameDoesNotReplaceTheReply)
{
    const HexaString first = BuildFrame("55", "80 01");
    // Both frames carry 55 80 and would answer the liveness probe; only the first becomes the
    // confirmed reply.
    answer("01 80 FF 7F", first + " 02 55 80 FF 29");
    EXPECT_TRUE(s->ConexaoAtiva());
    EXPECT_EQ(s->GetFrameConfirmado(), first);
    EXPECT_EQ(s->unsolicited, QStringList{"02 55 80 FF 29"});
}

TEST_F(Session, UnansweredCommandTimesOut)
{
    const qint64 start = clock.nowMs();
    EXPECT_FALSE(s->EnviaAguarda("80", "", "55 80", 1000, erro));
    // With no reply, the wait returns just after its 1000 ms time-out and removes its entry from
    // the list.
    EXPECT_GT(clock.nowMs() - start, 1000);
    EXPECT_LT(clock.nowMs() - start, 1010);
    EXPECT_TRUE(lastLineStarting(log, "AguardaComando").startsWith("AguardaComando - (Result false)"));
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
}

TEST_F(Session, DuplicateCommandIsNotSent)
{
    // An identical entry already pending makes EnviaAguarda refuse before anything is written.
    s->GetSendAndWaitList().Add("15", "01 2C", "55 15", 1000);
    EXPECT_FALSE(s->EnviaAguarda("15", "01 2C", "55 15", 1000, erro));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(log.contains("EnviaAguarda - comando não enviado por repetição: 15"));
}

TEST_F(Session, NothingIsSentWhileDisconnected)
{
    bool desconectado = false;
    tokens.push_back(s->Event_Desconectado.Subscribe([&] { desconectado = true; }));
    s->Desconectar();
    EXPECT_TRUE(desconectado);
    EXPECT_FALSE(s->EnviaComando("80", ""));
    EXPECT_FALSE(s->EnviaAguarda("80", "", "55 80", 1000, erro));
    EXPECT_TRUE(log.contains("EnviaAguarda não conectado"));
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(Session, ReadErrorEndsTheWaitAtOnce)
{
    // The failed read ends a 5000 ms wait within 10 ms and passes the read error's code back in
    // erro.
    link->FailNextRead();
    const qint64 start = clock.nowMs();
    EXPECT_FALSE(s->EnviaAguarda("80", "", "55 80", 5000, erro));
    EXPECT_EQ(erro, "EXCP_USB_R_0001");
    EXPECT_LT(clock.nowMs() - start, 10);
    EXPECT_TRUE(log.contains("AguardaComando - vErro: EXCP_USB_R_0001"));
}

TEST_F(Session, UnexpectedFrameIsUnsolicitedExceptDuringReset)
{
    const HexaString stray = BuildFrame("40", "");
    answer("01 80 FF 7F", stray + " 02 55 80 FF 29");
    EXPECT_TRUE(s->ConexaoAtiva());
    EXPECT_EQ(s->unsolicited, QStringList{stray});

    s->unsolicited.clear();
    // During the reset, the same stray frame is discarded instead of being passed on as
    // unsolicited.
    answer("01 74 FF 8B", stray + " 02 55 74 FF 35");
    EXPECT_TRUE(s->Reset());
    EXPECT_TRUE(s->unsolicited.isEmpty()); // discarded while the reset is pending
}

// A frame that stops the dispatch must not strand the reply queued behind it.
TEST_F(Session, ReplyQueuedBehindAStoppingFrameIsMatched)
{
    const HexaString stopper = BuildFrame("99", "");
    // Returning false for the stopper halts the dispatch, leaving the 55 15 reply pending in the
    // session.
    s->onUnsolicited = [&](const HexaString &f) { return f != stopper; };
    link->InjectHex(stopper + " 02 55 15 FF 94");
    s->FazerLeitura(erro);
    ASSERT_TRUE(s->GetTemFramePraTratar());

    const qint64 start = clock.nowMs();
    EXPECT_TRUE(s->EnviaAguarda("15", "01 2C", "55 15", 5000, erro));
    // The pending reply is matched as soon as the wait starts, well before its 5000 ms time-out.
    EXPECT_LT(clock.nowMs() - start, 5);
}

TEST_F(Session, LongTimeoutsExtendOnlyWhileTheScannerTalks)
{
    struct Case
    {
        const char *name;
        int timeout;
        bool continuous;
        int liveFrames; // one a second from t = 1 s
        qint64 replyAtMs; // -1: never
        bool result;
        qint64 minElapsed, maxElapsed;
    } cases[] = {
        {"30 s with traffic goes past 30 s", 30000, false, 40, -1, false, 70000, 72100},
        {"30 s answered at 35 s", 30000, false, 40, 35000, true, 35000, 35010},
        {"20 s ends at 20 s whatever the traffic", 20000, false, 40, -1, false, 20000, 20010},
        {"30 s in continuous reading, silent scanner", 30000, true, 0, -1, false, 30000, 32100},
        {"30 s in continuous reading with traffic", 30000, true, 40, -1, false, 70000, 72100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called again so each case starts from the fixture's initial setup, not from the
        // previous case's clock and link.
        SetUp();
        if (c.continuous)
            startContinuous();
        for (int i = 1; i <= c.liveFrames; ++i)
            link->InjectHex(kLive, i * 1000);
        if (c.replyAtMs >= 0)
            link->InjectHex("02 55 31 FF 78", c.replyAtMs);
        const qint64 start = clock.nowMs();
        EXPECT_EQ(s->EnviaAguarda("31", "", "55 31", c.timeout, erro), c.result);
        EXPECT_GE(clock.nowMs() - start, c.minElapsed);
        EXPECT_LE(clock.nowMs() - start, c.maxElapsed);
    }
}

// A reset or a new connection inside a nested wait removes the outer wait's entry: the
// outer wait ends at once instead of running into its time-out.
TEST_F(Session, ResetOrConnectInsideANestedWaitEndsTheOuterWait)
{
    const HexaString trigger = BuildFrame("52", "00 01");
    for (bool byReset : {true, false}) {
        SCOPED_TRACE(byReset ? "reset" : "connected");
        SetUp();
        // The scanner answers command 13 with the trigger frame, and the unsolicited handler then
        // resets or reconnects inside the outer wait.
        answer(BuildFrame("13", "00"), trigger);
        answer("01 74 FF 8B", "02 55 74 FF 35");
        bool nestedResult = false;
        s->onUnsolicited = [&](const HexaString &f) {
            if (f == trigger) {
                if (byReset)
                    nestedResult = s->Reset();
                else
                    link->FEvent_Conectado();
            }
            return true;
        };
        const qint64 start = clock.nowMs();
        EXPECT_FALSE(s->EnviaAguarda("13", "00", "55 13", 5000, erro));
        // The outer 5000 ms wait must end within 100 ms because its entry is gone; only the reset
        // path has a nested result to report.
        EXPECT_LT(clock.nowMs() - start, 100);
        EXPECT_EQ(nestedResult, byReset);
        EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    }
    // An empty GUID is no wait at all.
    EXPECT_FALSE(s->AguardaComando("", erro));
}

TEST_F(Session, StrayByteInFrontOfAReplyIsDroppedAfterSilence)
{
    // The stray 13 byte in front of the reply holds it back until the head-silence time has
    // passed, after which the byte is dropped and the reply read.
    answer("01 80 FF 7F", "13 02 55 80 FF 29", 10);
    const qint64 start = clock.nowMs();
    EXPECT_TRUE(s->ConexaoAtiva());
    EXPECT_GE(clock.nowMs() - start, 10 + TClass_Brisel::kSilencioCabecaMs);
    EXPECT_LT(clock.nowMs() - start, 10 + TClass_Brisel::kSilencioCabecaMs + 10);
}

TEST_F(Session, ResetsAndLiveness)
{
    struct Case
    {
        const char *name;
        std::function<bool(TClass_Brisel &)> call;
        // Each case gives the frame the call must write, the reply that answers it, and the
        // time-out to expect when nothing answers.
        HexaString sent, reply;
        int timeout;
    } cases[] = {
        {"ConexaoAtiva", [](TClass_Brisel &b) { return b.ConexaoAtiva(); }, "01 80 FF 7F", "02 55 80 FF 29", 5000},
        {"DiagnosticoAtivo", [](TClass_Brisel &b) { return b.DiagnosticoAtivo(); }, "01 DA FF 25", "02 55 DA FE CF",
         3000},
        {"Reset", [](TClass_Brisel &b) { return b.Reset(); }, "01 74 FF 8B", "02 55 74 FF 35", 5000},
        {"ResetDiagnostico", [](TClass_Brisel &b) { return b.ResetDiagnostico(); }, "01 7A FF 85", "01 00 FF FF",
         10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        answer(c.sent, c.reply);
        EXPECT_TRUE(c.call(*s));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written.first(), c.sent);

        // The second SetUp scripts no reply, so each call must fail just after its own time-out,
        // for example 3000 ms for DiagnosticoAtivo.
        SetUp();
        const qint64 start = clock.nowMs();
        EXPECT_FALSE(c.call(*s));
        EXPECT_GT(clock.nowMs() - start, c.timeout);
        EXPECT_LT(clock.nowMs() - start, c.timeout + 10);
    }
}

TEST_F(Session, ResetDiagnosticoAcknowledgesTheReadyFrame)
{
    answer("01 7A FF 85", "01 00 FF FF");
    EXPECT_TRUE(s->ResetDiagnostico());
    EXPECT_TRUE(s->GetReconectando());
    // After the ready frame the session writes an acknowledgement: 02+55+00 = 0x57, and 0x10000 -
    // 0x57 = 0xFFA9.
    EXPECT_EQ(written, (QStringList{"01 7A FF 85", "02 55 00 FF A9"}));
    EXPECT_TRUE(log.contains("******************* ResetDiagnostico"));

    SetUp();
    EXPECT_FALSE(s->ResetDiagnostico());
    EXPECT_TRUE(log.contains("Comando 01 00 FF FF não recebido"));
}

TEST_F(Session, ResetClearsTheSessionStateWhateverTheResult)
{
    startContinuous();
    // Three bytes that do not yet make a whole frame stay in the receive buffer.
    link->InjectHex("02 55 32"); // a partial frame in the receive buffer
    s->FazerLeitura(erro);
    ASSERT_FALSE(s->GetBuffer().isEmpty());
    // The reset gets no answer, yet continuous mode, the protocol state, the buffer and the wait
    // list are all cleared.
    EXPECT_FALSE(s->Reset());
    EXPECT_FALSE(s->GetEmContinuo());
    EXPECT_EQ(s->GetProtocoloAtivo(), TTypeStatusProtocolo::protNone);
    EXPECT_TRUE(s->GetBuffer().isEmpty());
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    EXPECT_TRUE(log.contains("Erro Reset: "));
}

TEST_F(Session, DestroyHardResetsTheScanner)
{
    s.reset();
    // Destroying the session writes a single command-76 frame; 01+76 = 0x77 gives the FF 89
    // checksum.
    EXPECT_EQ(written, QStringList{"01 76 FF 89"});
    EXPECT_TRUE(log.contains("TClass_Brisel.Destroy"));
    EXPECT_TRUE(log.contains("TClass_Brisel.Destroy - Desconectar"));
}

TEST_F(Session, DisconnectionDropsBufferedInput)
{
    int events = 0;
    tokens.push_back(s->Event_Desconectado.Subscribe([&] { ++events; }));
    s->onUnsolicited = [](const HexaString &) { return false; };
    // Dispatch stops after the first frame, leaving the second frame and the partial 05 35
    // buffered.
    link->InjectHex(BuildFrame("99", "") + " " + BuildFrame("98", "") + " 05 35");
    s->FazerLeitura(erro);
    ASSERT_TRUE(s->GetTemFramePraTratar());
    link->Desconectar();
    // A single disconnect event fires, and both the pending frames and the partial bytes are
    // dropped.
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(s->GetTemFramePraTratar());
    EXPECT_TRUE(s->GetBuffer().isEmpty());
}

// The dispatch handles a block of many frames in a loop, not a recursion per frame.
TEST_F(Session, ManyFramesInOneBlockAreAllHandled)
{
    const int count = 200000;
    // 200000 copies of the live frame arrive in one read, and each must reach the unsolicited list
    // with nothing left pending.
    link->Inject(HexaToBytes(kLive).repeated(count));
    s->FazerLeitura(erro);
    EXPECT_EQ(s->unsolicited.size(), count);
    EXPECT_FALSE(s->GetTemFramePraTratar());
}
