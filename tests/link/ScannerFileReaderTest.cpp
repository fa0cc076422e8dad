// The reader of the scanner's files against the simulated scanner on a manual clock: every
// injected fault still ends with the exact bytes, or with the failure the PC must see.

#include "Crc64We.h"
#include "DebugCapture.h"
#include "FrameCodec.h"
#include "InProcessVehicle.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "ScannerFileReader.h"
#include "ScannerSimulator.h"
#include "TClass_Brisel.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");

// A simulated scanner on a manual clock with a session talking to it.
struct Bench
{
    explicit Bench(const QStringList &faults = {}) : car(kTarven, clock, faults), session(car.TakeConnection(), clock)
    {
    }
    ManualClock clock;
    InProcessVehicle car;
    TClass_Brisel session;
};

QByteArray stored(Bench &b, const QString &name)
{
    const QByteArray *f = b.car.Sim().Files().Find(name);
    return f ? *f : QByteArray();
}

// A bare simulated scanner whose file stream the test writes itself.
struct BareBench
{
    BareBench()
    {
        auto t = std::make_unique<LoopbackTransport>(clock);
        t->Conectar("sim");
        sim = std::make_unique<ScannerSimulator>(ScannerProfile(), std::make_unique<LoopbackLink>(*t, clock), clock);
        session = std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t)), clock);
    }
    ManualClock clock;
    std::unique_ptr<ScannerSimulator> sim;
    std::unique_ptr<TClass_Brisel> session;
};

QByteArray addressed(quint32 address, const QByteArray &bytes)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((address >> (8 * i)) & 0xFF));
    return out + bytes;
}

struct FaultCase
{
    QStringList rules;
    int partReads;
    int failedParts;
    const char *logLine; // a line the PC must log, or nullptr
};

TEST(ScannerFileReader, EveryStreamFaultEndsWithTheExactFile)
{
    const FaultCase cases[] = {
        {{}, 0, 0, nullptr},
        {{"c4-lose=2"},
         1,
         0,
         "FileBytesReceivedManager.GetBuraco - Encontrou buraco - Pos Calculada: 256 - Pos Lista: 384"},
        {{"c4-duplicate=1,3"}, 0, 0, nullptr},
        {{"c4-reorder"}, 0, 0, nullptr},
        // The first range is missing like any other and fetched at position 0.
        {{"c4-lose-first"}, 1, 0, "FileBytesReceivedManager.GetBuraco - Encontrou buraco - Faltam: 128 bytes"},
        {{"c4-stop=4"}, 1, 0, "FileBytesReceivedManager.GetBuraco - Faltam ultimos bytes, pos: 512 - qtd: %1"},
        {{"c4-lose=1,5", "c4-reorder", "c4-duplicate=0"}, 2, 0, nullptr},
        {{"c4-lose=1", "bf-refuse=1"}, 2, 1, "RequestFileBytesBF - Erro: erro no pedido"},
        {{"c4-lose=1", "bf-bad-crc=1"}, 2, 1, "RequestFileBytesBF - Erro: crc não confere"},
        // A scanner that pauses while reading its card is waited for: nothing is asked again.
        {{"c4-pause=3:2000"}, 0, 0, nullptr},
        {{"c4-pause=0:2900", "c4-pause=5:2900"}, 0, 0, nullptr},
        // A pause beyond the wait: the part asked for meets the rest of the stream on the way,
        // and still reads at the first try.
        {{"c4-pause=3:3100", "delay=200"}, 1, 0, "RequestFileBytesBF - dados recebidos"},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.rules.join(' ').toStdString());
        Bench b(c.rules);
        const QByteArray expected = stored(b, "LSYSLOAD.INF");
        ASSERT_GT(expected.size(), 8 * 128); // several pieces, so that the faults have something to hit
        DebugCapture log;
        ScannerFileReader reader(b.session, b.clock);
        QString error;
        const std::optional<QByteArray> got = reader.Read("LSYSLOAD.INF", error);
        ASSERT_TRUE(got) << error.toStdString();
        EXPECT_EQ(*got, expected);
        EXPECT_EQ(reader.PartReads(), c.partReads);
        EXPECT_EQ(reader.FailedPartReads(), c.failedParts);
        if (c.logLine) {
            QString line = QString::fromUtf8(c.logLine);
            if (line.contains(QLatin1String("%1")))
                line = line.arg(expected.size() - 512);
            EXPECT_TRUE(log.contains(line))
                << log.lines().join('\n').toStdString();
        }
    }
}

// Stream pieces that come in front of and behind a part's answer are set aside and reach the
// reader as pieces; the answer reads at once.
TEST(ScannerFileReader, PartAnswerAmongStreamPieces)
{
    BareBench b;
    QByteArray file(600, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char('a' + i % 26);
    b.sim->Files().Add("MIX.BIN", file);
    // The stream: the first 100 bytes only, then silence.
    b.sim->SetHandler(0xC4, [&](const QByteArray &) {
        b.sim->SendUnsolicited(0xC4, addressed(0, file.left(100)));
        return ScannerSimulator::Response{};
    });
    ScannerFileReader::Limits limits;
    limits.maxPartBytes = 200;
    ScannerFileReader reader(*b.session, b.clock, limits);
    ASSERT_TRUE(reader.Start("MIX.BIN")) << reader.Error().toStdString();
    // Once the reader asks for a part, the scanner sends a late piece before the answer and
    // another one after it.
    int parts = 0;
    b.sim->SetHandler(0xBF, [&file, &parts](const QByteArray &data) {
        ++parts;
        quint32 pos = 0, count = 0;
        for (int i = 3; i >= 0; --i) {
            pos = (pos << 8) | quint8(data[i]);
            count = (count << 8) | quint8(data[4 + i]);
        }
        const QByteArray bytes = file.mid(pos, count);
        QByteArray trailer = data.left(8);
        const quint64 crc = Crc64We::Compute(bytes.constData(), std::size_t(bytes.size()));
        for (int i = 7; i >= 0; --i)
            trailer.append(char((crc >> (8 * i)) & 0xFF));
        const QByteArray before = FrameCodec::Build(0xC4, addressed(500, file.mid(500, 50)));
        const QByteArray after = FrameCodec::Build(0xC4, addressed(550, file.mid(550, 50)));
        return ScannerSimulator::Response{{before + bytes + FrameCodec::Build(0xBF, trailer) + after}, {}};
    });
    while (reader.Step() != ScannerFileReader::State::Done && reader.GetState() != ScannerFileReader::State::Failed)
        b.clock.sleepMs(25);
    ASSERT_EQ(reader.GetState(), ScannerFileReader::State::Done) << reader.Error().toStdString();
    EXPECT_EQ(reader.Bytes(), file);
    EXPECT_EQ(reader.FailedPartReads(), 0);
    EXPECT_EQ(reader.PiecesReceived(), 3);
    // 100 to 300 and 300 to 500; the pieces that came with the first answer hold the rest.
    EXPECT_EQ(parts, 2);
}

TEST(ScannerFileReader, PartReadsThatKeepFailingGiveUp)
{
    Bench b({"c4-lose-first", "bf-refuse=100"});
    ScannerFileReader reader(b.session, b.clock);
    QString error;
    EXPECT_FALSE(reader.Read("LSYSBA.INF", error));
    EXPECT_EQ(error, "\"LSYSBA.INF\": 5 part reads in a row failed (bytes 0 to 127)");
    EXPECT_EQ(reader.FailedPartReads(), 5);
}

// A size that cannot hold the files' 8-byte header is no file; nothing more is asked.
TEST(ScannerFileReader, SizesBelowTheHeaderFail)
{
    const struct
    {
        QByteArray bytes; // empty: no such file
        const char *error;
    } cases[] = {
        {{}, "the scanner reports no file \"SMALL.BIN\" (no size)"},
        {"1234567", "the scanner announces 7 bytes for \"SMALL.BIN\"; a scanner file has at least 8"},
        {"1", "the scanner announces 1 bytes for \"SMALL.BIN\"; a scanner file has at least 8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        BareBench b;
        if (!c.bytes.isEmpty())
            b.sim->Files().Add("SMALL.BIN", c.bytes);
        bool streamed = false;
        b.sim->SetHandler(0xC4, [&](const QByteArray &) {
            streamed = true;
            return ScannerSimulator::Response{};
        });
        ScannerFileReader reader(*b.session, b.clock);
        QString error;
        EXPECT_FALSE(reader.Read("SMALL.BIN", error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(streamed);
    }
}

// Pieces at an address the file does not have are dropped, however large the address: the
// rest of the file still comes whole.
TEST(ScannerFileReader, PiecesOutsideTheFileAreDropped)
{
    BareBench b;
    const QByteArray file = QByteArray("0123456789ABCDEFGHIJ").repeated(10);
    b.sim->Files().Add("F.BIN", file);
    b.sim->SetHandler(0xC4, [&](const QByteArray &) {
        b.sim->SendUnsolicited(0xC4, addressed(0xFFFFFFF0u, QByteArray(32, 'x')));
        b.sim->SendUnsolicited(0xC4, addressed(190, QByteArray(20, 'y'))); // runs past the end
        b.sim->SendUnsolicited(0xC4, addressed(0, file.left(100)));
        b.sim->SendUnsolicited(0xC4, addressed(100, file.mid(100)));
        return ScannerSimulator::Response{};
    });
    DebugCapture log;
    ScannerFileReader reader(*b.session, b.clock);
    QString error;
    const std::optional<QByteArray> got = reader.Read("F.BIN", error);
    ASSERT_TRUE(got) << error.toStdString();
    EXPECT_EQ(*got, file);
    EXPECT_EQ(reader.PiecesReceived(), 2);
    EXPECT_TRUE(log.contains("Peça fora do arquivo - Pos: 4294967280 - Qtd: 32"));
    EXPECT_TRUE(log.contains("Peça fora do arquivo - Pos: 190 - Qtd: 20"));
}

// Any bytes put on the scanner come back as they are, also when no piece arrives at all.
TEST(ScannerFileReader, ArbitraryFileByteExact)
{
    Bench b({"c4-stop=0"});
    QByteArray bytes(10000, '\0');
    QRandomGenerator rng(42);
    for (char &c : bytes)
        c = char(rng.bounded(256));
    b.car.Sim().Files().Add("DUMP.BIN", bytes);
    ScannerFileReader reader(b.session, b.clock);
    QString error;
    const std::optional<QByteArray> got = reader.Read("DUMP.BIN", error);
    ASSERT_TRUE(got) << error.toStdString();
    EXPECT_EQ(*got, bytes);
    EXPECT_EQ(reader.PiecesReceived(), 0);
    EXPECT_EQ(reader.PartReads(), 3); // 4096-byte parts
}

// A scanner that keeps repeating a piece does not hold the read beyond its deadline.
TEST(ScannerFileReader, EndlessStreamGivesUpAtTheDeadline)
{
    BareBench b;
    b.sim->Files().Add("LOOP.BIN", QByteArray(300, 'x'));
    bool streaming = false;
    b.sim->SetHandler(0xC4, [&](const QByteArray &) {
        streaming = true;
        return ScannerSimulator::Response{};
    });
    b.sim->SetTicker([&] {
        if (streaming)
            b.sim->SendUnsolicited(0xC4, QByteArray(4, '\0') + QByteArray(10, 'x'));
    });
    ScannerFileReader::Limits limits;
    limits.deadlineMs = 5000;
    ScannerFileReader reader(*b.session, b.clock, limits);
    QString error;
    const qint64 start = b.clock.nowMs();
    EXPECT_FALSE(reader.Read("LOOP.BIN", error));
    EXPECT_EQ(error, "\"LOOP.BIN\" is still incomplete after 5000 ms");
    EXPECT_LT(b.clock.nowMs() - start, 6000);
    EXPECT_EQ(reader.PiecesReceived(), 1);
}

} // namespace
