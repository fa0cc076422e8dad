/*
 * Tests how FrameSplitter cuts a byte stream into frames placed in a TTypeListaFrame. Bytes are
 * appended, then Split is called with continuous mode on or off and a flag for a quiet link.
 * Whatever cannot yet form a frame stays in the buffer, readable through Text. Each stream case is
 * fed whole and byte by byte in both modes: frames emitted while bytes still arrive must be a
 * prefix of the expected list, and a final quiet Split must yield exactly that list and remainder.
 * Other tests cover stray heads, long frames arriving in pieces, and log lines with their length
 * cap.
 */
#include "DebugCapture.h"
#include "QtPrinters.h"
#include "FrameBrisel.h"
#include "FrameSplitter.h"
#include "TTypeListaFrame.h"

#include <gtest/gtest.h>

namespace {

// Copies the list's frames in order so they can be compared as one QStringList.
QStringList framesOf(const TTypeListaFrame &list)
{
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r << list.At(i);
    return r;
}

// A live-data frame: header 35 01 2C, then `payload`.
HexaString liveFrame(const HexaString &payload)
{
    return BuildFrame("35", HexaAppend("01 2C", payload));
}

struct StreamCase
{
    const char *name;
    QString stream;
    QStringList frames;
    QString rest;
};

const HexaString kAck32 = "02 55 32 FF 77";
const HexaString kAck31 = "02 55 31 FF 78";
const HexaString kAck80 = "02 55 80 FF 29";

std::vector<StreamCase> streamCases()
{
    const HexaString live1 = liveFrame("10 20 30 40");
    const HexaString live2 = liveFrame("11 21 31");
    // A live frame whose data hold a complete acknowledgement: never cut inside it.
    const HexaString liveHidingAck = liveFrame(kAck31 + " " + kAck32);
    // Each case gives the stream text, the frames expected after a quiet Split, and the bytes left
    // over. A bad checksum drops only the first byte and the search restarts at the next one. A
    // stray head byte claiming a long frame is dropped only once the link is quiet.
    return {
        {"leading zeros", "00 00 " + kAck32, {kAck32}, ""},
        {"zeros only", "00 00 00", {}, ""},
        {"incomplete frame waits", "02 55 32 FF", {}, "02 55 32 FF"},
        {"two frames", kAck32 + " 03 15 01 2C FF BB", {kAck32, "03 15 01 2C FF BB"}, ""},
        {"bad checksum skips one byte", "03 15 01 2C FF BC " + kAck32, {kAck32}, ""},
        {"bad checksum inside a live stream",
         "03 15 01 2C FF BC " + live1 + " " + live2 + " " + live1,
         {live1, live2, live1},
         ""},
        {"frames around an ack 31 all kept", kAck80 + " " + kAck31 + " " + kAck32, {kAck80, kAck31, kAck32}, ""},
        {"ack 31 inside data is not cut", liveHidingAck + " " + live1, {liveHidingAck, live1}, ""},
        {"garbage before a live frame", "07 01 02 03 04 05 06 07 08 09 " + live1 + " " + live2, {live1, live2}, ""},
        {"small garbage before ack 31", "01 01 01 01 " + kAck31, {kAck31}, ""},
        {"trailing partial kept", live1 + " 08 35 01", {live1}, "08 35 01"},
        {"stray head claiming a long frame", "13 " + kAck32, {kAck32}, ""},
    };
}

// Fed byte by byte, Split runs after every single byte, so a frame cut too early from a partial
// buffer would show up in the list. The quiet flag is always false here.
void feed(FrameSplitter &s, TTypeListaFrame &list, const QString &hex, bool byteByByte, bool continuous)
{
    const QByteArray bytes = HexaToBytes(hex);
    if (!byteByByte) {
        s.Append(bytes);
        s.Split(list, continuous, false);
        return;
    }
    for (char c : bytes) {
        s.Append(QByteArrayView(&c, 1));
        s.Split(list, continuous, false);
    }
}

// True when a is the start of b, so frames emitted early never differ from or outrun the final
// expected list.
bool isPrefix(const QStringList &a, const QStringList &b)
{
    return a.size() <= b.size() && b.mid(0, a.size()) == a;
}

} // namespace

TEST(FrameSplitter, StreamsWholeAndByteByByte)
{
    for (const StreamCase &c : streamCases()) {
        for (bool byteByByte : {false, true}) {
            for (bool continuous : {false, true}) {
                SCOPED_TRACE(QString("%1 byteByByte=%2 continuous=%3")
                                 .arg(c.name)
                                 .arg(byteByByte)
                                 .arg(continuous)
                                 .toStdString());
                FrameSplitter s;
                TTypeListaFrame list;
                feed(s, list, c.stream, byteByByte, continuous);
                // While bytes arrive, frames come out in order and none is false.
                EXPECT_TRUE(isPrefix(framesOf(list), c.frames)) << framesOf(list).join(" | ").toStdString();
                // Once the link is quiet, everything that can be a frame has come out.
                s.Split(list, continuous, true);
                // The quiet Split may still emit frames held back earlier, such as the one behind
                // a stray head.
                EXPECT_EQ(framesOf(list), c.frames);
                EXPECT_EQ(s.Text(), c.rest);
            }
        }
    }
}

TEST(FrameSplitter, IncompleteFrameDeliveredWhenLastByteArrives)
{
    FrameSplitter s;
    TTypeListaFrame list;
    // Without its last byte the acknowledgement stays buffered. Appending 77 completes it and
    // empties the buffer.
    feed(s, list, "02 55 32 FF", false, true);
    EXPECT_EQ(list.Count(), 0);
    feed(s, list, "77", false, true);
    EXPECT_EQ(framesOf(list), QStringList{kAck32});
    EXPECT_TRUE(s.IsEmpty());
}

// A stray byte that claims a long frame hides a complete frame behind it. Only silence
// on the link tells it from a long frame still arriving.
TEST(FrameSplitter, StrayHeadDroppedOnlyAfterSilence)
{
    FrameSplitter s;
    TTypeListaFrame list;
    s.Append(HexaToBytes("13 " + kAck32));
    // The link is not quiet, so the buffered head may still be the start of a long frame and
    // nothing is emitted.
    s.Split(list, false, false);
    EXPECT_EQ(list.Count(), 0);
    // Once quiet, the head is dropped and the acknowledgement behind it comes out.
    s.Split(list, false, true);
    EXPECT_EQ(framesOf(list), QStringList{kAck32});
    EXPECT_TRUE(s.IsEmpty());

    // Silence with nothing complete behind an incomplete head keeps every byte.
    FrameSplitter partial;
    partial.Append(HexaToBytes("02 55 32 FF"));
    partial.Split(list, false, true);
    EXPECT_EQ(partial.Text(), "02 55 32 FF");
}

TEST(FrameSplitter, LongFrameArrivingInPiecesYieldsNoFalseFrame)
{
    const HexaString longFrame = liveFrame(kAck32 + " 00 " + kAck80 + " 44 55 66 77 88 99");
    const QByteArray bytes = HexaToBytes(longFrame);
    FrameSplitter s;
    TTypeListaFrame list;
    // Fed as 9 bytes, 7 bytes and the rest, in continuous mode. The first 9 bytes end right after
    // the embedded kAck32, yet it is not taken as a frame, and nothing appears until the live
    // frame is complete.
    s.Append(bytes.first(9));
    s.Split(list, true, false);
    s.Append(bytes.mid(9, 7));
    s.Split(list, true, false);
    EXPECT_EQ(list.Count(), 0);
    s.Append(bytes.mid(16));
    s.Split(list, true, false);
    EXPECT_EQ(framesOf(list), QStringList{longFrame});
}

TEST(FrameSplitter, LogsInvalidFrameAndAck31Cut)
{
    DebugCapture log;
    FrameSplitter s;
    TTypeListaFrame list;
    s.Append(HexaToBytes("03 15 01 2C FF BC " + kAck32));
    s.Split(list, false, false);
    EXPECT_TRUE(log.contains("BuscaFrameComum - frame inválido - Frame: 03 15 01 2C FF BC - Buffer: 03 15 01 2C FF BC "
                             + kAck32));

    log.clear();
    FrameSplitter continuous;
    // In continuous mode the garbage before a 31 acknowledgement is cut away, and the log shows
    // the buffer before and after the cut.
    continuous.Append(HexaToBytes("01 01 01 01 " + kAck31));
    continuous.Split(list, true, false);
    EXPECT_TRUE(log.contains("Encontrado Ack 31. Buffer: 01 01 01 01 " + kAck31));
    EXPECT_TRUE(log.contains("Encontrado Ack 31. Buffer Recortado: " + kAck31));
    EXPECT_TRUE(log.contains("ApagaAteProximo35 - while"));
}

TEST(FrameSplitter, QuotedBufferIsCapped)
{
    DebugCapture log;
    FrameSplitter s;
    TTypeListaFrame list;
    // A long run of invalid 4-byte candidates followed by a valid frame.
    s.Append(HexaToBytes(QString("01 01 01 01 ").repeated(2000) + kAck32));
    s.Split(list, false, false);
    EXPECT_EQ(framesOf(list), QStringList{kAck32});
    ASSERT_FALSE(log.lines().isEmpty());
    // 2000 invalid candidates make the logged buffer long, yet every line stays under 400
    // characters, so the quoted buffer is cut short.
    for (const QString &line : log.lines())
        EXPECT_LT(line.size(), 400) << line.left(80).toStdString();
}
