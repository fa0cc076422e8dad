/*
 * Converts between bytes and their hex text, where byte i sits at characters 3i and 3i+1 and a
 * blank follows every byte but the last. Readers go through byteAt, which turns a missing or
 * malformed pair into -1. Each caller then treats -1 in its own way, as 0 or as an end.
 */
#include "HexaString.h"

#include <cstring>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Value of byte i of s; -1 when it is missing or not two hex digits.
int byteAt(const HexaString &s, int i)
{
    // Byte 2 of "55 15 0A" starts at position 6; both its digits must lie inside the string.
    const qsizetype pos = qsizetype(i) * 3;
    if (i < 0 || pos + 1 >= s.size())
        return -1;
    const int hi = hexDigit(s.at(pos));
    const int lo = hexDigit(s.at(pos + 1));
    if (hi < 0 || lo < 0)
        return -1;
    return hi * 16 + lo;
}

const char kDigits[] = "0123456789ABCDEF";

} // namespace

int HexaCount(const HexaString &s)
{
    // Three characters per byte, less the final blank: "55 15 0A" has 8 characters, and (8 + 1) /
    // 3 = 3; empty text gives 0.
    return int((s.size() + 1) / 3);
}

bool HexaValida(const HexaString &s)
{
    if (s.isEmpty())
        return true;
    // Well-formed text has 3n - 1 characters; the loop then checks each digit pair and the blank
    // after it.
    if ((s.size() + 1) % 3 != 0)
        return false;
    for (qsizetype pos = 0; pos < s.size(); pos += 3) {
        if (hexDigit(s.at(pos)) < 0 || hexDigit(s.at(pos + 1)) < 0)
            return false;
        if (pos + 2 < s.size() && s.at(pos + 2) != QLatin1Char(' '))
            return false;
    }
    return true;
}

HexaString HexaByte(const HexaString &s, int i)
{
    if (i < 0 || i >= HexaCount(s))
        return {};
    return s.mid(qsizetype(i) * 3, 2);
}

HexaString HexaAppend(const HexaString &s, const HexaString &t)
{
    // t is trimmed so that a blank at either end never doubles the separator; an empty s simply
    // takes the trimmed t.
    const QString trimmed = t.trimmed();
    if (s.isEmpty())
        return trimmed;
    if (trimmed.isEmpty())
        return s; // a trailing blank would make s an invalid byte text
    return s + QLatin1Char(' ') + trimmed;
}

HexaString HexaAppendByte(const HexaString &s, int v)
{
    // Only the low eight bits of v are written: 0x1A5 gives "A5".
    const QString b = QString(QLatin1Char(kDigits[(v >> 4) & 0xF])) + QLatin1Char(kDigits[v & 0xF]);
    return HexaAppend(s, b);
}

HexaString HexaRange(const HexaString &s, int a, int b)
{
    const int count = HexaCount(s);
    if (a < 0)
        a = 0;
    if (b >= count)
        b = count - 1;
    // Bounds are inclusive and clamped: on "01 02 03", a = 1 and b = 5 give b = 2 and "02 03".
    if (b < a)
        return {};
    return s.mid(qsizetype(a) * 3, qsizetype(b - a) * 3 + 2);
}

HexaString HexaDeleteByte(const HexaString &s, int i)
{
    const int count = HexaCount(s);
    if (i < 0 || i >= count)
        return s;
    if (count == 1)
        return {};
    // The last byte takes the blank before it along, so the text stays well formed; any other byte
    // goes with the blank after it.
    if (i == count - 1)
        return s.left(qsizetype(i) * 3 - 1);
    QString r = s;
    r.remove(qsizetype(i) * 3, 3);
    return r;
}

HexaString HexaReverse(const HexaString &s)
{
    const int count = HexaCount(s);
    QString r;
    r.reserve(s.size());
    for (int i = count - 1; i >= 0; --i) {
        if (!r.isEmpty())
            r += QLatin1Char(' ');
        r += s.mid(qsizetype(i) * 3, 2);
    }
    return r;
}

quint64 HexaToInt(const HexaString &s)
{
    quint64 v = 0;
    for (QChar c : s) {
        const int d = hexDigit(c);
        if (d >= 0)
            v = (v << 4) | quint64(d);
    }
    return v;
}

quint8 HexaToByte(const HexaString &s)
{
    if (s.size() != 2)
        return 0;
    const int v = byteAt(s, 0);
    return v < 0 ? 0 : quint8(v);
}

namespace {
quint64 littleEndian(const HexaString &s, int maxBytes)
{
    quint64 v = 0;
    const int count = qMin(HexaCount(s), maxBytes);
    for (int i = 0; i < count; ++i) {
        const int b = byteAt(s, i);
        // A missing or malformed byte adds nothing, as if it were 00: "34 12" gives 0x1234.
        if (b > 0)
            v |= quint64(b) << (8 * i);
    }
    return v;
}
} // namespace

quint32 HexaToCardinal(const HexaString &s)
{
    return quint32(littleEndian(s, 4));
}

quint16 HexaToWord(const HexaString &s)
{
    return quint16(littleEndian(s, 2));
}

quint64 HexaToUInt64(const HexaString &s)
{
    return littleEndian(s, 8);
}

float HexaToSingle(const HexaString &s)
{
    const quint32 bits = HexaToCardinal(s);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QString HexaToText(const HexaString &s)
{
    return HexaToTextFrom(s, 0);
}

QString HexaToTextFrom(const HexaString &s, int i)
{
    QString r;
    const int count = HexaCount(s);
    for (int k = qMax(i, 0); k < count; ++k) {
        const int b = byteAt(s, k);
        // Text stops at the first 00 or malformed byte.
        if (b <= 0)
            break;
        r += QChar(char16_t(b)); // ISO 8859-1: the byte is the code point
    }
    return r;
}

HexaString TextToHexa(const QString &text)
{
    return HexaFromBytes(text.toLatin1());
}

HexaString HexaFromIntBE(quint64 v, int d)
{
    // Example: v = 0x1A3 with d = 2 gives "1A3", which has an odd count, becomes "01A3" and then
    // "01 A3".
    QString digits = QString::number(v, 16).toUpper();
    if (digits.size() < d)
        digits = QString(d - digits.size(), QLatin1Char('0')) + digits;
    if (digits.size() % 2)
        digits.prepend(QLatin1Char('0'));
    QString r;
    r.reserve(digits.size() * 3 / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        if (i)
            r += QLatin1Char(' ');
        r += digits.mid(i, 2);
    }
    return r;
}

HexaString HexaFromIntLE(quint64 v, int d)
{
    return HexaReverse(HexaFromIntBE(v, d));
}

QByteArray HexaToBytes(const HexaString &s)
{
    const int count = HexaCount(s);
    QByteArray r;
    r.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int b = byteAt(s, i);
        // A malformed pair becomes a 00 byte, so the result always holds HexaCount(s) bytes.
        r.append(char(b < 0 ? 0 : b));
    }
    return r;
}

HexaString HexaFromBytes(const char *data, qsizetype size)
{
    if (size <= 0)
        return {};
    QString r(size * 3 - 1, QLatin1Char(' '));
    QChar *out = r.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = quint8(data[i]);
        out[i * 3] = QLatin1Char(kDigits[b >> 4]);
        out[i * 3 + 1] = QLatin1Char(kDigits[b & 0xF]);
    }
    return r;
}

HexaString HexaFromBytes(const QByteArray &bytes)
{
    return HexaFromBytes(bytes.constData(), bytes.size());
}

QString HexaToBinary(const HexaString &s)
{
    QString r;
    const int count = HexaCount(s);
    r.reserve(count * 8);
    for (int i = 0; i < count; ++i) {
        // Bits go most significant first; a malformed byte prints as eight zeros.
        const int b = qMax(byteAt(s, i), 0);
        for (int bit = 7; bit >= 0; --bit)
            r += QLatin1Char((b >> bit) & 1 ? '1' : '0');
    }
    return r;
}

QString HexaNoBlanks(const HexaString &s)
{
    QString r = s;
    r.remove(QLatin1Char(' '));
    return r;
}
