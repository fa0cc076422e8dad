#pragma once

#include <QByteArray>
#include <QString>

// Bytes as text: two upper-case hex digits per byte, one blank between bytes
// ("55 15 0A"). This is the form in which frames, patterns and raw values are logged
// and compared. Hot paths keep bytes in binary and convert at the edges.
using HexaString = QString;

// A frame as text: LEN, CMD, DATA, two checksum bytes.
using TTypeFrameBrisel = HexaString;

int HexaCount(const HexaString &s);
// Whether s is well-formed byte text: digit pairs separated by single blanks.
bool HexaValida(const HexaString &s);
HexaString HexaByte(const HexaString &s, int i);
HexaString HexaAppend(const HexaString &s, const HexaString &t);
HexaString HexaAppendByte(const HexaString &s, int v);
HexaString HexaRange(const HexaString &s, int a, int b);
HexaString HexaDeleteByte(const HexaString &s, int i);
HexaString HexaReverse(const HexaString &s);

// The digits of all bytes as one number, first byte most significant. Longer inputs keep
// their last eight bytes (the value modulo 2^64) instead of overflowing.
quint64 HexaToInt(const HexaString &s);
quint8 HexaToByte(const HexaString &s);
// Little-endian readers: byte 0 least significant; extra bytes are ignored.
quint32 HexaToCardinal(const HexaString &s);
quint16 HexaToWord(const HexaString &s);
quint64 HexaToUInt64(const HexaString &s);
float HexaToSingle(const HexaString &s);

QString HexaToText(const HexaString &s);
QString HexaToTextFrom(const HexaString &s, int i);
HexaString TextToHexa(const QString &text);

// v with at least d hex digits, padded to whole bytes: most significant byte first.
HexaString HexaFromIntBE(quint64 v, int d);
// The same digit pairs, least significant byte first.
HexaString HexaFromIntLE(quint64 v, int d);

QByteArray HexaToBytes(const HexaString &s);
HexaString HexaFromBytes(const QByteArray &bytes);
HexaString HexaFromBytes(const char *data, qsizetype size);
QString HexaToBinary(const HexaString &s);
QString HexaNoBlanks(const HexaString &s);
