/*
 * Decodes the float and text fields of a fixed-size record; fits() bounds every read, so a field
 * past the end gives 0.0 or empty text. Text ends at the first zero byte within the field's width,
 * and trimming drops codes up to 0x20 at both ends.
 */
#include "MnuRecord.h"

#include <cstring>

double MnuRecord::f32(int _offset) const
{
    // The 32 bits are taken as an IEEE single-precision value; a field that does not fit reads as
    // zero bits, which gives 0.0.
    const quint32 bits = u32(_offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return double(f);
}

QString MnuRecord::rawText(int _offset, int _width) const
{
    if (!fits(_offset, _width))
        return {};
    const char *p = FData + _offset;
    // The search is bounded by the width, so a field with no zero byte is read in full.
    const void *zero = std::memchr(p, 0, size_t(_width));
    const qsizetype n = zero ? static_cast<const char *>(zero) - p : _width;
    return QString::fromLatin1(p, n);
}

void MnuRecord::appendText(QString &_destino, int _offset, int _width) const
{
    if (!fits(_offset, _width))
        return;
    const char *p = FData + _offset;
    const void *zero = std::memchr(p, 0, size_t(_width));
    qsizetype fim = zero ? static_cast<const char *>(zero) - p : _width;
    qsizetype inicio = 0;
    // The same trimming as trimText: ISO 8859-1 codes up to 0x20 at both ends.
    while (inicio < fim && quint8(p[inicio]) <= 0x20)
        ++inicio;
    while (fim > inicio && quint8(p[fim - 1]) <= 0x20)
        --fim;
    _destino.append(QLatin1String(p + inicio, fim - inicio));
}

QString MnuRecord::text(int _offset, int _width) const
{
    return trimText(rawText(_offset, _width));
}

QString MnuRecord::trimText(const QString &_text)
{
    qsizetype a = 0;
    qsizetype b = _text.size();
    while (a < b && _text.at(a).unicode() <= 0x20)
        ++a;
    while (b > a && _text.at(b - 1).unicode() <= 0x20)
        --b;
    // When nothing is trimmed, the input is returned as it is.
    if (a == 0 && b == _text.size())
        return _text;
    return _text.mid(a, b - a);
}
