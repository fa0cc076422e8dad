// What the simulator puts on the wire, block by block with arrival times, read straight
// from the loopback transport. A ManualClock drives time: the times are exact.

#include "FaultPlan.h"
#include "FrameBrisel.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "ScannerSimulator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace {

// One read by the PC: when it arrived (ms after the PC wrote) and what it held.
struct Block
{
    qint64 ms;
    QString hex;
    bool operator==(const Block &) const = default;
};

void PrintTo(const Block &b, std::ostream *os)
{
    *os << "{" << b.ms << " ms: " << b.hex.toStdString() << "}";
}

const QString kPing = QStringLiteral("01 80 FF 7F");
const QString kAck80 = BuildFrame("55", "80");
const QString kAck14 = BuildFrame("55", "14");
const QString kEcu14 = BuildFrame("14", "00 05 " + TextToHexa("ECU-OBD-0001") + " 00");
const QString kAsk14 = BuildFrame("14", "00 05");

class SimWire : public ::testing::Test
{
protected:
    void SetUp() override { Start({}); }

    void Start(const QStringList &rules)
    {
        FaultPlan plan;
        for (const QString &r : rules)
            plan.Apply(r);
        sim.reset();
        transport = std::make_unique<LoopbackTransport>(clock);
        transport->Conectar(QStringLiteral("sim"));
        tokens.push_back(transport->FEvent_BytesRecebidos.Subscribe([this](const QByteArray &b) {
            blocks.append(Block{clock.nowMs() - t0, HexaFromBytes(b)});
        }));
        sim = std::make_unique<ScannerSimulator>(ScannerProfile(), std::make_unique<LoopbackLink>(*transport, clock),
                                                 clock);
        sim->SetFaults(plan);
        trace.clear();
        sim->onTrace = [this](const QString &line) { trace << line; };
    }

    // Reads every block due, each as soon as it is due.
    QList<Block> Drain()
    {
        QString erro;
        while (transport->PendingBlocks() > 0) {
            if (!transport->LerFrame(erro))
                clock.advance(1);
        }
        return std::exchange(blocks, {});
    }

    // The PC writes `bytes`; what comes back.
    QList<Block> Exchange(const QString &bytes)
    {
        t0 = clock.nowMs();
        blocks.clear();
        transport->EnviaFrame(bytes);
        return Drain();
    }

    ManualClock clock;
    std::unique_ptr<LoopbackTransport> transport;
    std::unique_ptr<ScannerSimulator> sim;
    QList<Block> blocks;
    QStringList trace;
    qint64 t0 = 0;
    std::vector<EventToken> tokens; // dropped first
};

TEST_F(SimWire, EachFaultRuleChangesTheWireAsDescribed)
{
    struct Case
    {
        const char *name;
        QStringList rules;
        QString command;
        QList<Block> first;
        QList<Block> second; // the same command again: counted rules have run out
        bool connectedAfter = true;
    };
    const QList<Block> ack{{0, kAck80}};
    const Case cases[] = {
        {"no fault", {}, kPing, ack, ack},
        {"delay", {"delay=40"}, kPing, {{40, kAck80}}, {{40, kAck80}}},
        {"stray bytes", {"stray=13 00"}, kPing, {{0, "13 00 " + kAck80}}, {{0, "13 00 " + kAck80}}},
        {"split",
         {"split"},
         kPing,
         {{0, "02"}, {0, "55"}, {0, "80"}, {0, "FF"}, {0, "29"}},
         {{0, "02"}, {0, "55"}, {0, "80"}, {0, "FF"}, {0, "29"}}},
        {"stray bytes split too",
         {"stray=00", "split"},
         kPing,
         {{0, "00"}, {0, "02"}, {0, "55"}, {0, "80"}, {0, "FF"}, {0, "29"}},
         {{0, "00"}, {0, "02"}, {0, "55"}, {0, "80"}, {0, "FF"}, {0, "29"}}},
        {"duplicate", {"duplicate=1"}, kPing, {{0, kAck80}, {0, kAck80}}, ack},
        {"duplicate in one write", {"duplicate=1", "coalesce"}, kPing, {{0, kAck80 + " " + kAck80}}, ack},
        {"corrupt", {"corrupt=1"}, kPing, {{0, "02 55 80 FF D6"}}, ack},
        {"drop", {"drop=1"}, kPing, {}, ack},
        {"drop for another command", {"drop=1:72"}, kPing, ack, ack},
        {"several frames, separate writes", {}, kAsk14, {{0, kAck14}, {0, kEcu14}}, {{0, kAck14}, {0, kEcu14}}},
        {"several frames, one write", {"coalesce"}, kAsk14, {{0, kAck14 + " " + kEcu14}}, {{0, kAck14 + " " + kEcu14}}},
        {"drop counts each frame", {"drop=1"}, kAsk14, {{0, kEcu14}}, {{0, kAck14}, {0, kEcu14}}},
        {"close after one reply", {"close-after=1"}, kPing, ack, {}, false},
        {"close between two frames of one answer", {"close-after=1", "coalesce"}, kAsk14, {{0, kAck14}}, {}, false},
        {"close at once", {"close-after=0"}, kPing, {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.rules);
        EXPECT_EQ(Exchange(c.command), c.first);
        EXPECT_EQ(Exchange(c.command), c.second);
        EXPECT_EQ(transport->Conectado(), c.connectedAfter);
    }
}

// At 57600 baud with 10 bits a byte, byte n (from 1) has arrived n * 0.1736 ms after the
// start; the loopback rounds up to whole milliseconds. The second frame of an answer
// follows the first on the line, it does not start over.
TEST_F(SimWire, PacedBytesArriveOneByOneAtTheLineRate)
{
    Start({"pace"});
    const QList<Block> got = Exchange(kAsk14);

    const QString wire = kAck14 + " " + kEcu14;
    ASSERT_EQ(HexaCount(wire), 24);
    const QList<qint64> times = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5};
    QList<Block> expected;
    for (int i = 0; i < times.size(); ++i)
        expected.append(Block{times[i], HexaByte(wire, i)});
    EXPECT_EQ(got, expected);
}

TEST_F(SimWire, PacedWritesDoNotOvertakeEachOther)
{
    Start({"pace", "delay=3"});
    t0 = clock.nowMs();
    sim->SendUnsolicited(0x40, QByteArray::fromHex("01"), 0); // 5 bytes from 3 ms: on the line until 3.87 ms
    sim->SendUnsolicited("13", 0); // wanted at 3 ms, arrives at 4.04 ms
    const QList<Block> got = Drain();
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got.last(), (Block{5, "13"}));
    QString bytes;
    for (const Block &b : got)
        bytes += (bytes.isEmpty() ? "" : " ") + b.hex;
    EXPECT_EQ(bytes, BuildFrame("40", "01") + " 13");
}

TEST_F(SimWire, UnsolicitedFramesGoWhenAskedAndAsGiven)
{
    Start({"delay=10"});
    t0 = clock.nowMs();
    sim->SendUnsolicited(0x40, QByteArray::fromHex("0102"), 50);
    sim->SendUnsolicited("13 37", 0); // not a frame: sent anyway, to test the PC
    EXPECT_EQ(Drain(), (QList<Block>{{10, "13 37"}, {60, BuildFrame("40", "01 02")}}));
    EXPECT_THROW(sim->SendUnsolicited("1"), std::invalid_argument);
}

TEST_F(SimWire, GarbageFromThePcIsSkipped)
{
    // Zeros cannot start a frame: skipped at once.
    EXPECT_EQ(Exchange("00 00 " + kPing), (QList<Block>{{0, kAck80}}));

    // A bad frame or a stray byte leaves a head claiming a long frame: it holds what
    // follows until the PC falls silent.
    for (const char *garbage : {"01 80 FF 00", "13"}) {
        SCOPED_TRACE(garbage);
        trace.clear();
        EXPECT_TRUE(Exchange(QString::fromLatin1(garbage) + " " + kPing).isEmpty());
        clock.advance(ScannerSimulator::kSilenceMs - 1);
        sim->Poll();
        EXPECT_TRUE(Drain().isEmpty());
        clock.advance(1);
        t0 = clock.nowMs();
        sim->Poll();
        EXPECT_EQ(Drain(), (QList<Block>{{0, kAck80}}));
        EXPECT_EQ(trace.first(), "# garbage skipped: " + QString::fromLatin1(garbage));
    }

    // Or until its next write after the silence.
    EXPECT_TRUE(Exchange("13").isEmpty());
    clock.advance(ScannerSimulator::kSilenceMs);
    EXPECT_EQ(Exchange(kPing), (QList<Block>{{0, kAck80}}));
    EXPECT_EQ(sim->ReceivedFrames().size(), 4);
}

TEST_F(SimWire, TraceShowsFramesAndWhatBecameOfThem)
{
    Start({"drop=1:DA", "corrupt=1", "stray=00"});
    Exchange("01 DA FF 25");
    Exchange(kPing);
    Exchange("01 99 FF 66");
    Exchange("02 55 72 FF 37");
    Exchange("00 01 7A FF 85");
    Exchange(kPing);
    EXPECT_EQ(trace, (QStringList{
                         "< 01 DA FF 25",
                         "# dropped 02 55 DA FE CF",
                         "< 01 80 FF 7F",
                         "> 00 (stray)",
                         "> 02 55 80 FF D6 (checksum corrupted)",
                         "< 01 99 FF 66",
                         "# unknown command 99: no reply",
                         "< 02 55 72 FF 37",
                         "# garbage skipped: 00",
                         "< 01 7A FF 85",
                         "> 00 (stray)",
                         "> 01 00 FF FF",
                         "< 01 80 FF 7F",
                         "# ready frame not acknowledged: another frame came first",
                         "> 00 (stray)",
                         "> 02 55 80 FF 29",
                     }))
        << trace.join('\n').toStdString();
    EXPECT_EQ(sim->UnknownCommands(), QList<quint8>{0x99});
    EXPECT_EQ(sim->AcksReceived(), QList<QByteArray>{QByteArray::fromHex("025572FF37")});
}

} // namespace
