// Assembly of a file streamed by the scanner in addressed pieces.

#include "DebugCapture.h"
#include "QtPrinters.h"
#include "TClass_FileBytesReceivedManager.h"

#include <gtest/gtest.h>

namespace {

HexaString bytes(int n, int value = 0xAA)
{
    return HexaFromBytes(QByteArray(n, char(value)));
}

TClass_FileBytesReceived piece(quint64 address, int n)
{
    return TClass_FileBytesReceived(address, bytes(n));
}

std::vector<quint64> addresses(const TClass_FileBytesReceivedManager &m)
{
    std::vector<quint64> out;
    for (const auto &p : m.List())
        out.push_back(p.Address());
    return out;
}

} // namespace

TEST(FileBytesReceivedManager, PiecesStayInAddressOrderWhateverTheArrival)
{
    TClass_FileBytesReceivedManager m;
    EXPECT_TRUE(m.AddInPos(0, piece(0, 100)));
    EXPECT_TRUE(m.AddInPos(200, piece(200, 50)));
    EXPECT_TRUE(m.AddInPos(100, piece(100, 100))); // between the two
    EXPECT_EQ(addresses(m), (std::vector<quint64>{0, 100, 200}));

    // First piece lost and fetched again last: it still goes to the front.
    TClass_FileBytesReceivedManager late;
    late.AddInPos(100, piece(100, 100));
    late.AddInPos(200, piece(200, 100));
    late.AddInPos(0, piece(0, 100));
    EXPECT_EQ(addresses(late), (std::vector<quint64>{0, 100, 200}));
}

TEST(FileBytesReceivedManager, RepeatedAndEmptyPiecesAreRefused)
{
    TClass_FileBytesReceivedManager m;
    EXPECT_TRUE(m.AddInPos(0, TClass_FileBytesReceived(0, bytes(4, 1))));
    EXPECT_FALSE(m.AddInPos(0, TClass_FileBytesReceived(0, bytes(4, 2))));
    EXPECT_FALSE(m.AddInPos(4, TClass_FileBytesReceived(4, HexaString())));
    ASSERT_EQ(m.List().size(), 1u);
    EXPECT_EQ(m.GetByAddress(0)->Bytes(), "01 01 01 01"); // the first copy is kept
    EXPECT_EQ(m.GetByAddress(4), nullptr);
    EXPECT_EQ(m.BytesCount(), 4u);
}

TEST(FileBytesReceivedManager, FirstGapIsFoundAndLogged)
{
    TClass_FileBytesReceivedManager m;
    m.SetFileSize(300);
    m.AddInPos(0, piece(0, 100));
    m.AddInPos(200, piece(200, 50));
    DebugCapture log;
    quint64 pos = 99, qtd = 99;
    m.GetBuraco(pos, qtd);
    EXPECT_EQ(pos, 100u);
    EXPECT_EQ(qtd, 100u);
    EXPECT_EQ(log.lines(),
              (QStringList{
                  "FileBytesReceivedManager.GetBuraco - Posicao: 0 - Qtd: 100 bytes",
                  "FileBytesReceivedManager.GetBuraco - QtdTotal: 100",
                  "FileBytesReceivedManager.GetBuraco - Encontrou buraco - Pos Calculada: 100 - Pos Lista: 200",
                  "FileBytesReceivedManager.GetBuraco - Encontrou buraco - Faltam: 100 bytes",
              }));
}

TEST(FileBytesReceivedManager, MissingTailIsTheRestOfTheFile)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<quint64, int>> pieces;
        quint64 size, pos, qtd;
    };
    const Case cases[] = {
        {"tail", {{0, 100}, {100, 50}}, 300, 150, 150},
        {"nothing yet", {}, 80, 0, 80},
        {"complete", {{0, 100}}, 100, 100, 0},
        // More bytes than announced: nothing left, not a wrapped-around count.
        {"past the size", {{0, 100}, {100, 50}}, 120, 150, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TClass_FileBytesReceivedManager m;
        m.SetFileSize(c.size);
        for (auto [address, n] : c.pieces)
            m.AddInPos(address, piece(address, n));
        DebugCapture log;
        quint64 pos = 0, qtd = 0;
        m.GetBuraco(pos, qtd);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(qtd, c.qtd);
        EXPECT_EQ(log.lines().last(),
                  QStringLiteral("FileBytesReceivedManager.GetBuraco - Faltam ultimos bytes, pos: %1 - qtd: %2")
                      .arg(c.pos)
                      .arg(c.qtd));
    }
}

// An overlapping piece is logged and walked past: the range asked for next is one nobody
// holds, so its answer can be added (a piece already at the old position refused it).
TEST(FileBytesReceivedManager, OverlapIsLoggedAndWalkedPast)
{
    TClass_FileBytesReceivedManager m;
    m.SetFileSize(400);
    m.AddInPos(0, piece(0, 100));
    m.AddInPos(50, piece(50, 100));
    DebugCapture log;
    quint64 pos = 0, qtd = 0;
    m.GetBuraco(pos, qtd);
    EXPECT_TRUE(log.contains("FileBytesReceivedManager.GetBuraco - ERROOOOOOOOO - Pos Calculada: 100 - Pos Lista: 50"));
    EXPECT_EQ(pos, 150u);
    EXPECT_EQ(qtd, 250u);

    // A piece at the end of the first one and a gap after it: the gap is found.
    m.AddInPos(100, piece(100, 100));
    m.GetBuraco(pos, qtd);
    EXPECT_EQ(pos, 200u);
    EXPECT_EQ(qtd, 200u);
    EXPECT_TRUE(m.AddInPos(pos, piece(pos, qtd)));
    EXPECT_TRUE(m.FileComplete());
}

TEST(FileBytesReceivedManager, CompleteMeansEveryByteIsHeld)
{
    TClass_FileBytesReceivedManager m;
    m.SetFileSize(200);
    m.AddInPos(0, piece(0, 100));
    m.AddInPos(50, piece(50, 100));
    // 200 bytes received but 150..199 are missing: the overlap must not count twice.
    EXPECT_EQ(m.BytesCount(), 200u);
    EXPECT_FALSE(m.FileComplete());
    m.AddInPos(150, piece(150, 50));
    EXPECT_TRUE(m.FileComplete());

    TClass_FileBytesReceivedManager empty;
    EXPECT_TRUE(empty.FileComplete()); // nothing announced, nothing missing
    empty.SetFileSize(1);
    EXPECT_FALSE(empty.FileComplete());
}

TEST(FileBytesReceivedManager, ListIsLoggedOneLinePerPiece)
{
    TClass_FileBytesReceivedManager m;
    m.AddInPos(0, TClass_FileBytesReceived(0, "01 02"));
    m.AddInPos(300, TClass_FileBytesReceived(300, "0A"));
    DebugCapture log;
    m.LogList();
    EXPECT_EQ(log.lines(),
              (QStringList{"Pos: 0(00000000) - Qtd: 2 - Bytes: 01 02", "Pos: 300(0000012C) - Qtd: 1 - Bytes: 0A"}));
}
