/*
 * Tests the hex-text helpers and the Brisel frame helpers against fixed inputs and expected
 * results. Hex text is two-digit bytes joined by single spaces. A frame is a length byte, a
 * command byte, the data and a two-byte checksum, and the length counts the command and data
 * bytes. The checksum cases show the rule: 02+55+32 sums to 0x89, and 0x10000 - 0x89 = 0xFF77,
 * which is written high byte first as "FF 77".
 */
#include "FrameBrisel.h"
#include "HexaString.h"
#include "LinkError.h"

#include <gtest/gtest.h>

TEST(HexaString, CountAndByte)
{
    EXPECT_EQ(HexaCount(""), 0);
    EXPECT_EQ(HexaCount("55"), 1);
    EXPECT_EQ(HexaCount("55 15 0A"), 3);
    EXPECT_EQ(HexaByte("55 15 0A", 2), "0A");
    // Index 3 is one past the last byte of a three-byte string, so the result is empty, as it is
    // for -1.
    EXPECT_EQ(HexaByte("55 15 0A", 3), "");
    EXPECT_EQ(HexaByte("55 15 0A", -1), "");
}

TEST(HexaString, WellFormedText)
{
    for (const char *good : {"", "55", "55 15 0a"})
        EXPECT_TRUE(HexaValida(good)) << good;
    // Each rejected string breaks one rule: an odd digit count, a trailing, doubled or leading
    // space, a non-hex digit, or a separator other than a space.
    for (const char *bad : {"5", "55 ", "55  15", "5G", "55-15", " 55"})
        EXPECT_FALSE(HexaValida(bad)) << bad;
}

TEST(HexaString, EditingHelpers)
{
    // Each row keeps the helper's result next to the expected text, so one loop checks them all.
    struct Case
    {
        QString got, want;
    } cases[] = {
        {HexaAppend("", " 55 15 "), "55 15"},
        {HexaAppend("01", "02 03"), "01 02 03"},
        {HexaAppend("01", "  "), "01"},
        {HexaAppendByte("", 0x0A), "0A"},
        {HexaAppendByte("55", 255), "55 FF"},
        {HexaRange("00 11 22 33", 1, 2), "11 22"},
        {HexaRange("00 11 22 33", 2, 9), "22 33"},
        {HexaRange("00 11 22 33", 3, 1), ""},
        {HexaRange("00 11 22 33", 5, 9), ""},
        {HexaDeleteByte("00 11 22", 0), "11 22"},
        {HexaDeleteByte("00 11 22", 1), "00 22"},
        {HexaDeleteByte("00 11 22", 2), "00 11"},
        {HexaDeleteByte("00", 0), ""},
        {HexaDeleteByte("00 11", 2), "00 11"},
        {HexaDeleteByte("", 0), ""},
        {HexaReverse("01 02 03"), "03 02 01"},
        {HexaReverse(""), ""},
        {HexaNoBlanks("01 2C"), "012C"},
        {HexaToBinary("A5 01"), "1010010100000001"},
    };
    // The HexaRange rows take the last argument as an inclusive end index that is clamped to the
    // string; an end before the start, or a start past the end, gives empty text.
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(HexaString, Numbers)
{
    // HexaToInt reads big-endian, so "01 2C" is 0x012C = 300, while HexaToCardinal and HexaToWord
    // read the same bytes little-endian and take only their first four or two bytes.
    EXPECT_EQ(HexaToInt("01 2C"), 300u);
    EXPECT_EQ(HexaToInt(""), 0u);
    EXPECT_EQ(HexaToInt("   "), 0u);
    // Longer than 64 bits: the last eight bytes, no overflow.
    EXPECT_EQ(HexaToInt("FF 01 02 03 04 05 06 07 08"), 0x0102030405060708u);
    EXPECT_EQ(HexaToByte("2c"), 0x2C);
    EXPECT_EQ(HexaToByte("2C 01"), 0);
    EXPECT_EQ(HexaToByte("ZZ"), 0);
    EXPECT_EQ(HexaToCardinal("2C 01"), 300u);
    EXPECT_EQ(HexaToCardinal("01 00 00 00 FF"), 1u);
    EXPECT_EQ(HexaToWord("2C 01 FF"), 300);
    EXPECT_EQ(HexaToUInt64("08 07 06 05 04 03 02 01"), 0x0102030405060708u);
    // The bytes are read little-endian as 0x3F800000, the IEEE-754 single for 1.0.
    EXPECT_FLOAT_EQ(HexaToSingle("00 00 80 3F"), 1.0f);
    // The width acts as a minimum digit count: 300 padded to 4 digits is two bytes, but 0x12345
    // needs three bytes and gets them.
    EXPECT_EQ(HexaFromIntBE(300, 4), "01 2C");
    EXPECT_EQ(HexaFromIntBE(0x12345, 4), "01 23 45");
    EXPECT_EQ(HexaFromIntBE(5, 2), "05");
    EXPECT_EQ(HexaFromIntLE(300, 8), "2C 01 00 00");
    EXPECT_EQ(HexaFromIntLE(0x1234, 8), "34 12 00 00");
}

TEST(HexaString, TextAndBytes)
{
    // The text stops at the first 00 byte, and HexaToTextFrom starts at a byte index, here the 43
    // after the zero.
    EXPECT_EQ(HexaToText("41 42 00 43"), "AB");
    EXPECT_EQ(HexaToTextFrom("41 42 00 43", 3), "C");
    EXPECT_EQ(HexaToTextFrom("41 42", 7), "");
    EXPECT_EQ(HexaToText("E7 E3"), QString::fromUtf8("çã")); // ISO 8859-1
    EXPECT_EQ(TextToHexa(QString::fromUtf8("Aç")), "41 E7");
    EXPECT_EQ(HexaFromBytes(QByteArray::fromHex("55150a")), "55 15 0A");
    EXPECT_EQ(HexaToBytes("55 15 0a"), QByteArray::fromHex("55150A"));
    EXPECT_EQ(HexaFromBytes(QByteArray()), "");
}

TEST(FrameBrisel, ChecksumAndBuild)
{
    EXPECT_EQ(FrameChecksum("02 55 32"), "FF 77");
    EXPECT_EQ(FrameChecksum("02 55 31"), "FF 78");
    EXPECT_EQ(FrameChecksum(""), "00 00");
    // The length byte is 03 for the command plus two data bytes; 03+15+01+2C = 0x45, and 0x10000 -
    // 0x45 = 0xFFBB.
    EXPECT_EQ(BuildFrame("15", "01 2C"), "03 15 01 2C FF BB");
    EXPECT_EQ(BuildFrame("80", ""), "01 80 FF 7F");
    EXPECT_TRUE(FrameValido("02 55 32 FF 77"));
    EXPECT_FALSE(FrameValido("02 55 32 FF 78"));
    EXPECT_FALSE(FrameValido("02 55"));
    // A sum past 65535 still wraps into the 16-bit checksum.
    const HexaString big = BuildFrame("35", HexaRange(QString("FF ").repeated(254).trimmed(), 0, 253));
    EXPECT_EQ(HexaCount(big), 258);
    EXPECT_TRUE(FrameValido(big));
}

TEST(FrameBrisel, BuildRefusesMoreThan255Bytes)
{
    const HexaString data254 = QString("00 ").repeated(254).trimmed();
    // 254 data bytes plus the command are 255, the most the one-byte length can hold; one more
    // byte must raise LinkError.
    EXPECT_NO_THROW(BuildFrame("35", data254));
    try {
        BuildFrame("35", data254 + " 00");
        FAIL() << "a frame of 256 command and data bytes was built";
    } catch (const LinkError &e) {
        EXPECT_TRUE(e.message().contains("255"));
    }
}

TEST(FrameBrisel, Fields)
{
    const TTypeFrameBrisel f = "06 57 41 42 00 43 44 FF 2C";
    EXPECT_EQ(FrameLen(f), 6);
    EXPECT_EQ(FrameCmd(f), 0x57);
    EXPECT_EQ(FrameData(f), "41 42 00 43 44");
    EXPECT_EQ(FrameCmdData(f), "57 41 42 00 43 44");
    // The zero is at data index 2; from index 3 there is none, so the result is 5, the data's byte
    // count.
    EXPECT_EQ(FrameZeroAt(f, 0), 2);
    EXPECT_EQ(FrameZeroAt(f, 3), 5);
    // A length of 01 covers only the command byte, so the data is empty.
    EXPECT_EQ(FrameData("01 00 FF FF"), "");
    EXPECT_EQ(FrameCmdData("01 00 FF FF"), "00");
}
