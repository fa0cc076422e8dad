// Decoding of table records straight from bytes: numbers, texts, the end marker and the
// short tail, and agreement with the hex-text helpers on arbitrary bytes.

#include "HexaString.h"
#include "MnuFixture.h"
#include "MnuRecord.h"
#include "MnuTable.h"

#include <QRandomGenerator>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// These tests check that MnuRecord decodes its bytes directly: little-endian integers, single
// floats widened to double, and text fields. Out-of-range fields read as 0 or an empty text.
// MnuTable counts fixed-size records up to an FF FF FF FF marker or the last whole record. A
// seeded random pass checks that every number and raw text read from a record matches what the
// hex-text helpers give for the same bytes. view puts a record over a byte array's data and size,
// and hex turns spaced hex text into bytes.
MnuRecord view(const QByteArray &b)
{
    return MnuRecord(b.constData(), int(b.size()));
}

QByteArray hex(const char *text)
{
    return HexaToBytes(QString::fromLatin1(text));
}

struct NumberCase
{
    const char *bytes;
    char kind; // b: u8, w: u16, c: u32, q: u64
    int offset;
    quint64 expected;
};

TEST(MnuRecordTest, NumbersAreLittleEndian)
{
    // Each case gives bytes, a width letter, an offset and a value; "00 78 56 34 12" read as u32
    // at offset 1 skips the leading 00 and gives 0x12345678, while "34 12" as u32 at 0 needs four
    // bytes but has two, so it gives 0.
    const NumberCase cases[] = {
        {"34 12", 'w', 0, 0x1234},
        {"78 56 34 12", 'c', 0, 0x12345678},
        {"00 78 56 34 12", 'c', 1, 0x12345678},
        {"08 07 06 05 04 03 02 01", 'q', 0, 0x0102030405060708ULL},
        {"FF FE", 'b', 1, 0xFE},
        {"FF FF FF FF", 'c', 0, 0xFFFFFFFFu},
        // A field that runs past the record reads as 0, never outside the record.
        {"34 12", 'c', 0, 0},
        {"34 12", 'w', 1, 0},
        {"34 12", 'b', 2, 0},
        {"34 12", 'w', -1, 0},
    };
    for (const auto &c : cases) {
        const QByteArray b = hex(c.bytes);
        const MnuRecord r = view(b);
        quint64 got = 0;
        // Every width is widened to quint64, so one expected column serves all four readers.
        switch (c.kind) {
        case 'b':
            got = r.u8(c.offset);
            break;
        case 'w':
            got = r.u16(c.offset);
            break;
        case 'c':
            got = r.u32(c.offset);
            break;
        case 'q':
            got = r.u64(c.offset);
            break;
        }
        EXPECT_EQ(got, c.expected) << c.bytes << " " << c.kind << "@" << c.offset;
    }
}

TEST(MnuRecordTest, SinglePrecisionBecomesDouble)
{
    // The last case expects double(0.1f), not 0.1: f32 widens the stored single exactly instead of
    // rounding to the nearest decimal.
    const struct
    {
        const char *bytes;
        double expected;
    } cases[] = {
        {"00 00 80 3F", 1.0},
        {"00 00 20 C1", -10.0},
        {"00 00 00 00", 0.0},
        {"CD CC CC 3D", double(0.1f)},
    };
    for (const auto &c : cases) {
        const QByteArray b = hex(c.bytes);
        EXPECT_EQ(view(b).f32(0), c.expected) << c.bytes;
    }
}

struct TextCase
{
    QByteArray field; // a 10-byte field
    QString trimmed;
    QString raw;
};

TEST(MnuRecordTest, TextRule)
{
    // text trims leading and trailing spaces, tabs and control bytes, but rawText keeps them ("
    // AB C \t\x01\x1F" gives "AB C" and the untrimmed form); the no-break space A0 survives
    // trimming.
    const TextCase cases[] = {
        {"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ"}, // full width, no zero
        {QByteArray("\0ABCDEFGHI", 10), "", ""}, // zero first: empty
        {QByteArray("AB\0CDEFGHI", 10), "AB", "AB"}, // ends at the first zero
        {QByteArray("\xE7\x61o\0\0\0\0\0\0\0", 10),
         QStringLiteral("ça"
                        "o"),
         QStringLiteral("çao")},
        {QByteArray("  AB C \t\x01\x1F", 10), "AB C", "  AB C \t\x01\x1F"},
        {QByteArray("\xA0X\xA0\0\0\0\0\0\0\0", 10), QStringLiteral("\u00A0X\u00A0"), QStringLiteral("\u00A0X\u00A0")},
        {QByteArray("          ", 10), "", "          "},
    };
    for (const auto &c : cases) {
        // Two '#' bytes on each side put the field at offset 2 and leave bytes after it, so the
        // reader has to stop at width 10, not at the record's end.
        const QByteArray rec = QByteArray("##") + c.field + QByteArray("##");
        const MnuRecord r = view(rec);
        EXPECT_EQ(r.text(2, 10), c.trimmed) << c.field.toHex().constData();
        EXPECT_EQ(r.rawText(2, 10), c.raw) << c.field.toHex().constData();
    }
    // The field stops at its width even without a zero byte.
    const QByteArray rec("ABCDEF");
    EXPECT_EQ(view(rec).text(1, 3), QStringLiteral("BCD"));
    // Offset 4 with width 3 needs bytes 4 to 6 of a 6-byte record, so the result is a null
    // QString.
    EXPECT_EQ(view(rec).text(4, 3), QString()); // runs past the record
}

// Every field of arbitrary records gives what the hex-text helpers give.
TEST(MnuRecordTest, AgreesWithTheHexTextForm)
{
    // A fixed seed makes a failing record repeat on every run.
    QRandomGenerator rng(20261212);
    for (int n = 0; n < 200; ++n) {
        QByteArray b(64, '\0');
        for (auto &ch : b) {
            // Picks 0, 1 and 2 (three in ten) force zero, FF and space bytes, the values that end
            // texts, form markers and get trimmed; the rest are uniform.
            const quint32 pick = rng.bounded(10u);
            ch = char(pick == 0 ? 0x00 : pick == 1 ? 0xFF : pick == 2 ? 0x20 : rng.bounded(256u));
        }
        const HexaString h = HexaFromBytes(b);
        const MnuRecord r = view(b);
        for (int off = 0; off < 64; ++off) {
            ASSERT_EQ(r.u8(off), HexaToByte(HexaByte(h, off)));
            if (off + 2 <= 64) {
                // HexaRange takes an inclusive end, so off to off+1 covers the two bytes of a
                // word.
                ASSERT_EQ(r.u16(off), HexaToWord(HexaRange(h, off, off + 1)));
            }
            if (off + 4 <= 64) {
                ASSERT_EQ(r.u32(off), HexaToCardinal(HexaRange(h, off, off + 3)));
                const float single = HexaToSingle(HexaRange(h, off, off + 3));
                const double got = r.f32(off);
                // NaN never equals itself, so for a NaN single only the NaN-ness of the double is
                // compared.
                if (std::isnan(single))
                    ASSERT_TRUE(std::isnan(got));
                else
                    ASSERT_EQ(got, double(single));
            }
            if (off + 8 <= 64) {
                ASSERT_EQ(r.u64(off), HexaToUInt64(HexaRange(h, off, off + 7)));
            }
            // The widths range from one byte to 22, the width of a system name field.
            for (int w : {1, 2, 9, 22}) {
                if (off + w <= 64) {
                    ASSERT_EQ(r.rawText(off, w), HexaToText(HexaRange(h, off, off + w - 1))) << off << " " << w;
                }
            }
        }
    }
}

TEST(MnuTableTest, EndMarkerEndsTheTable)
{
    const QByteArray rec = FixtureRecord(8).u32(0, 7);
    const QByteArray bytes = concat({rec, rec, rec, endMarker(8), rec, rec});
    const MnuTable t(bytes, 8);
    // count stops before the marker, giving 3, while capacity counts all six whole 8-byte slots,
    // marker and records after it included.
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.capacity(), 6);
}

TEST(MnuTableTest, ShortTailIsIgnored)
{
    const QByteArray rec = FixtureRecord(8).u32(0, 7);
    const MnuTable t(concat({rec, rec, QByteArray(7, '\x01')}), 8);
    // The 7-byte tail is one short of a record, so it adds to neither count nor capacity.
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.capacity(), 2);
    // An index outside 0..count-1 returns an empty record instead of failing.
    EXPECT_EQ(t.record(2).size(), 0);
    EXPECT_EQ(t.record(-1).size(), 0);
    EXPECT_EQ(MnuTable(QByteArray(7, '\x01'), 8).count(), 0);
}

// Two-byte records (variable PIDs) carry no marker: FF FF FF FF is two PIDs 0xFFFF.
TEST(MnuTableTest, NoEndMarkerInRecordsUnderFourBytes)
{
    // Six bytes of 2-byte records make three records, and the leading FF bytes count as data.
    const MnuTable t(hex("FF FF FF FF 01 00"), 2);
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.record(0).u16(0), 0xFFFF);
    EXPECT_EQ(t.record(2).u16(0), 0x0001);
    // Three FF bytes are too short to be a marker; a marker needs four.
    EXPECT_FALSE(MnuRecord(hex("FF FF FF").constData(), 3).isEndMarker());
    EXPECT_TRUE(MnuRecord(hex("FF FF FF FF").constData(), 4).isEndMarker());
}

} // namespace
