/*
 * Checks the simulator's frame codec in two ways. First, FrameCodec::Build must give the same hex
 * text as the application's BuildFrame for a set of commands and payloads. Second, a FrameCodec
 * fed chunks through Append must hand out whole frames from Next and report discarded bytes
 * through TakeSkipped. The stream test drains after every chunk with silence false, then drains
 * once more with silence true when the case asks for it. This shows which bytes give way only once
 * the line falls quiet.
 */
#include "FrameBrisel.h"
#include "FrameCodec.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Turns a hex literal such as "0172FF8D" into raw bytes, so the cases read like wire dumps.
QByteArray Bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The simulator's own builder agrees with the application's, checksum wrap included.
TEST(FrameCodec, BuildsWhatTheApplicationBuilds)
{
    // 254 bytes is the largest payload built here without error; 255 bytes must throw, as the last
    // check shows.
    const QByteArray big(254, char(0xFF));
    const struct
    {
        quint8 cmd;
        QByteArray data;
    } cases[] = {
        {0x72, {}}, {0x55, Bytes("14")}, {0x00, {}}, {0x69, Bytes("0001E240")}, {0xFF, big},
    };
    for (const auto &c : cases) {
        // The expected text comes from the application's builder, with the command given as two
        // hex digits, so both sides are compared as hex strings.
        const QString expected = BuildFrame(HexaFromIntBE(c.cmd, 2), HexaFromBytes(c.data));
        EXPECT_EQ(FrameCodec::Hex(FrameCodec::Build(c.cmd, c.data)), expected);
    }
    // One byte past the 254-byte payload above must be refused with std::length_error rather than
    // built.
    EXPECT_THROW(FrameCodec::Build(0x10, QByteArray(255, 'x')), std::length_error);
}

// A byte stream in chunks: the frames that come out and the bytes skipped as garbage.
TEST(FrameCodec, CutsAStreamAndResynchronises)
{
    // Each case gives the chunks appended in order, whether a silent drain follows the last chunk,
    // the frames expected as hex, and every skipped byte joined with spaces.
    struct Case
    {
        const char *name;
        QList<QByteArray> chunks;
        bool silentAtEnd;
        QStringList frames;
        QString skipped;
    } cases[] = {
        {"one frame", {Bytes("0172FF8D")}, false, {"01 72 FF 8D"}, ""},
        {"two frames in one chunk", {Bytes("0172FF8D025580FF29")}, false, {"01 72 FF 8D", "02 55 80 FF 29"}, ""},
        {"one byte per chunk",
         {Bytes("02"), Bytes("55"), Bytes("80"), Bytes("FF"), Bytes("29")},
         false,
         {"02 55 80 FF 29"},
         ""},
        {"zeros in front", {Bytes("00000172FF8D")}, false, {"01 72 FF 8D"}, "00 00"},
        // Past a bad head, 72 claims a long frame: only the silence settles it.
        {"bad checksum, then a good frame", {Bytes("0172FF8E0180FF7F")}, true, {"01 80 FF 7F"}, "01 72 FF 8E"},
        {"incomplete head waits while bytes come", {Bytes("130180FF7F")}, false, {}, ""},
        {"incomplete head gives way after silence", {Bytes("130180FF7F")}, true, {"01 80 FF 7F"}, "13"},
        {"a lone partial frame is dropped after silence", {Bytes("0255")}, true, {}, "02 55"},
        {"frame completed by a later chunk", {Bytes("0172"), Bytes("FF8D")}, false, {"01 72 FF 8D"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameCodec codec;
        QStringList frames;
        QString skipped;
        // Takes every frame Next gives for this silence flag, then collects what was skipped on
        // the way; separate skip batches are joined with a space.
        const auto drain = [&](bool silent) {
            while (const auto f = codec.Next(silent))
                frames << FrameCodec::Hex(*f);
            const QByteArray s = codec.TakeSkipped();
            if (!s.isEmpty())
                skipped += (skipped.isEmpty() ? "" : " ") + FrameCodec::Hex(s);
        };
        for (const QByteArray &chunk : c.chunks) {
            codec.Append(chunk);
            drain(false);
        }
        if (c.silentAtEnd)
            drain(true);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(skipped, c.skipped);
        // The buffer must end empty when the case ended in silence or produced a frame;
        // "incomplete head waits" ends with none of these, so its five bytes stay buffered.
        EXPECT_EQ(codec.IsEmpty(), c.silentAtEnd || !c.frames.isEmpty());
    }
}

} // namespace
