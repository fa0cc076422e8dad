#pragma once

#include "DebugCapture.h"
#include "FrameBrisel.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "TClass_Brisel.h"

#include <gtest/gtest.h>

#include <map>

// The session with a hook on the frames nobody waits for.
class TestBrisel : public TClass_Brisel
{
public:
    using TClass_Brisel::TClass_Brisel;

    QStringList unsolicited;
    // Return false to stop the dispatch after this frame.
    std::function<bool(const HexaString &)> onUnsolicited;

protected:
    bool TrataFrameEspecial() override
    {
        const HexaString frame = GetListaFrames().First();
        bool go = TClass_Brisel::TrataFrameEspecial();
        unsolicited << frame;
        if (onUnsolicited)
            go = onUnsolicited(frame) && go;
        return go;
    }
};

// A session over an in-process link with a manual clock. `answer` scripts the scanner.
class LoopbackSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s.reset();
        replies.clear();
        written.clear();
        auto transport = std::make_unique<LoopbackTransport>(clock);
        link = transport.get();
        link->Conectar("loop");
        link->onWrite = [this](const QByteArray &bytes) {
            const HexaString frame = HexaFromBytes(bytes);
            written << frame;
            auto it = replies.find(frame);
            if (it != replies.end())
                link->InjectHex(it->second.first, it->second.second);
        };
        s = std::make_unique<TestBrisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(transport)), clock);
    }

    // The scanner answers `command` (a whole frame) with `reply` after `delayMs`.
    void answer(const HexaString &command, const HexaString &reply, qint64 delayMs = 5)
    {
        replies[command] = {reply, delayMs};
    }
    // The same by command byte and data.
    void answerCmd(const HexaString &cmd, const HexaString &data, const HexaString &reply, qint64 delayMs = 5)
    {
        answer(BuildFrame(cmd, data), reply, delayMs);
    }
    // Frames the scanner sends on its own, read with no command pending.
    void deliver(const HexaString &frames)
    {
        link->InjectHex(frames);
        s->FazerLeitura(erro);
    }
    // States a test starts from, reached as in a diagnosis; what they send and the answers
    // they script are forgotten. The scanner answers 11 with the program's M.
    void programModel(const HexaString &m)
    {
        const qsizetype sent = written.size();
        const HexaString command = BuildFrame("11", m);
        answer(command, BuildFrame("01", m));
        s->ProgramarModeloFLX(int(HexaToInt(m)));
        EXPECT_EQ(s->GetModeloFLX(), m) << "program not loaded";
        replies.erase(command);
        written = written.mid(0, sent);
    }
    // Continuous reading: started (31) and its first live frame received.
    void startContinuous()
    {
        const qsizetype sent = written.size();
        const HexaString command = BuildFrame("31", s->GetModeloFLX());
        answer(command, BuildFrame("55", "31"));
        s->ComandoIniciaContinuo();
        deliver(BuildFrame("35", HexaAppend(s->GetModeloFLX(), "00 10 00 00 00 00 64")));
        EXPECT_TRUE(s->GetEmContinuo()) << "continuous reading not reached";
        replies.erase(command);
        written = written.mid(0, sent);
        s->unsolicited.clear();
    }
    // Frames sent whose command byte is `cmd`.
    int sentCount(const HexaString &cmd) const
    {
        int n = 0;
        for (const QString &f : written)
            n += HexaByte(f, 1) == cmd;
        return n;
    }

    ManualClock clock;
    DebugCapture log;
    std::map<HexaString, std::pair<HexaString, qint64>> replies;
    QStringList written;
    QString erro;
    LoopbackTransport *link = nullptr;
    std::unique_ptr<TestBrisel> s; // destroyed early, while what it reports to lives
    // What the test listens to; dropped first, as the test body's locals are gone by then.
    std::vector<EventToken> tokens;
};
