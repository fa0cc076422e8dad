#pragma once

#include "DebugCapture.h"
#include "FrameBrisel.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "TClass_Brisel.h"

#include <gtest/gtest.h>

#include <map>

// The session with its protected state reachable, and a hook on the frames nobody
// waits for.
class TestBrisel : public TClass_Brisel
{
public:
    using TClass_Brisel::TClass_Brisel;

    QStringList unsolicited;
    // Return false to stop the dispatch after this frame.
    std::function<bool(const HexaString &)> onUnsolicited;

    void SetEmContinuo(bool on) { FEmContinuo = on; }
    void SetContinuoSolicitado(bool on) { FContinuoSolicitado = on; }
    void SetReconectando(bool on) { FReconectando = on; }
    void SetRecebeu0x41(bool on) { FRecebeu0x41 = on; }
    void SetProtocolo(TTypeStatusProtocolo p) { FProtocoloAtivo = p; }
    void SetEmAtuador(bool on) { FEmAtuador = on; }
    void SetEmAjuste(bool on) { FEmAjuste = on; }
    void SetQtd5A(quint8 n) { FQtd5ARecebidos = n; }
    void SetQtdAck62(quint8 n) { FQtdAck62Recebido = n; }
    void SetModeloFLX(const HexaString &m) { FModeloFLX = m; }
    void SetAguardandoResposta(bool on) { FAguardandoRespostaUsuario = on; }
    void SetDadosUCE(const HexaString &d) { FDadosUCE = d; }

protected:
    bool TrataFrameEspecial() override
    {
        const HexaString frame = FListaFrames.First();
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
