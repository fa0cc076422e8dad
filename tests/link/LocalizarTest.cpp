// Finding the scanner on the serial ports.

#include "LoopbackSession.h"

#include <gtest/gtest.h>

namespace {

// Three ports are offered, and only the one named by scannerPort answers the empty command-80
// probe with a 55 80 acknowledgement 20 ms later.
class Localizar : public LoopbackSession
{
protected:
    void SetUp() override
    {
        LoopbackSession::SetUp();
        link->ports = {"ttyS3", "ttyUSB0", "ttyUSB1"};
        // The session starts without a link, so each locating call must open a port itself.
        link->Desconectar();
        // Only the scanner's port acknowledges the probe.
        link->onWrite = [this](const QByteArray &bytes) {
            const HexaString frame = HexaFromBytes(bytes);
            // Each write is recorded with the port it went to, so the tests can check which ports
            // were probed and in what order.
            written << link->DeviceName() + ": " + frame;
            if (link->DeviceName() == scannerPort && frame == BuildFrame("80", ""))
                link->InjectHex(BuildFrame("55", "80"), 20);
        };
        // The subscriptions last while their tokens are held, which lets the counters follow every
        // connect and error event.
        tokens.push_back(s->Event_Conectado.Subscribe([this] { conectado++; }));
        tokens.push_back(s->Event_ConnectionError.Subscribe([this] { erros++; }));
    }

    QString scannerPort = "ttyUSB1";
    int conectado = 0;
    int erros = 0;
};

} // namespace

TEST_F(Localizar, RememberedPortThatAnswers)
{
    EXPECT_TRUE(s->LocalizarBriselNaUSB("ttyUSB1"));
    EXPECT_EQ(conectado, 1);
    EXPECT_TRUE(s->GetConectado());
    EXPECT_EQ(s->GetPortaConectada(), "ttyUSB1");
    EXPECT_EQ(written, QStringList{"ttyUSB1: " + BuildFrame("80", "")});
}

TEST_F(Localizar, RememberedPortThatStaysSilentIsClosed)
{
    const qint64 start = clock.nowMs();
    EXPECT_FALSE(s->LocalizarBriselNaUSB("ttyUSB0"));
    EXPECT_FALSE(s->GetConectado());
    EXPECT_EQ(conectado, 0);
    EXPECT_EQ(erros, 0); // only the search over every port reports an error
    // A port that stays silent keeps the search waiting for at least the whole probe time-out
    // before it gives up.
    EXPECT_GE(clock.nowMs() - start, TClass_Brisel::kTimeoutProbeMs);
    EXPECT_FALSE(s->LocalizarBriselNaUSB("ttyGone")); // cannot open: nothing sent
    // The single recorded write is the earlier probe to ttyUSB0; the unknown port got none.
    EXPECT_EQ(written.size(), 1);
}

TEST_F(Localizar, EveryPortIsTriedUntilOneAnswers)
{
    // The ports are tried in list order, and ttyUSB1, the last one, is the only one that answers,
    // so exactly three probes are written.
    EXPECT_TRUE(s->LocalizarBriselEmTodasPortasUSB());
    EXPECT_EQ(written, (QStringList{"ttyS3: " + BuildFrame("80", ""), "ttyUSB0: " + BuildFrame("80", ""),
                                    "ttyUSB1: " + BuildFrame("80", "")}));
    EXPECT_EQ(conectado, 1);
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(s->GetPortaConectada(), "ttyUSB1");
}

TEST_F(Localizar, NoPortAnswersReportsConnectionError)
{
    // No port has this name, so every probe goes unanswered.
    scannerPort = "none";
    EXPECT_FALSE(s->LocalizarBriselEmTodasPortasUSB());
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(erros, 1);
    EXPECT_EQ(conectado, 0);
    EXPECT_FALSE(s->GetConectado());
}

// A USB attempt ends with the probe, whatever it found: nothing else would end it.
TEST_F(Localizar, ConnectingEndsWithTheProbe)
{
    struct Case
    {
        const char *porta;
        bool achou;
    };
    for (const Case c : {Case{"ttyUSB1", true}, Case{"ttyUSB0", false}, Case{"ttyGone", false}}) {
        SCOPED_TRACE(c.porta);
        bool connectingNoEvento = true;
        // The value is taken at the moment the connect event fires, not after the call returns.
        tokens.push_back(s->Event_Conectado.Subscribe([&] { connectingNoEvento = s->GetConnecting(); }));
        EXPECT_EQ(s->LocalizarBriselNaUSB(c.porta), c.achou);
        EXPECT_FALSE(s->GetConnecting());
        if (c.achou) {
            EXPECT_FALSE(connectingNoEvento) << "listeners hear of the link once the attempt is over";
        }
        // Clearing the tokens drops this case's subscription and disconnecting restores the
        // starting state, so the next case begins without a link.
        tokens.clear();
        s->Desconectar();
    }
}
