#include "MnuRecord.h"

#include <cstring>

quint64 MnuRecord::littleEndian(int _offset, int _width) const
{
    if (!fits(_offset, _width))
        return 0;
    quint64 v = 0;
    for (int k = _width - 1; k >= 0; --k)
        v = (v << 8) | quint8(FData[_offset + k]);
    return v;
}

quint8 MnuRecord::u8(int _offset) const
{
    return quint8(littleEndian(_offset, 1));
}

quint16 MnuRecord::u16(int _offset) const
{
    return quint16(littleEndian(_offset, 2));
}

quint32 MnuRecord::u32(int _offset) const
{
    return quint32(littleEndian(_offset, 4));
}

quint64 MnuRecord::u64(int _offset) const
{
    return littleEndian(_offset, 8);
}

double MnuRecord::f32(int _offset) const
{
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
    const void *zero = std::memchr(p, 0, size_t(_width));
    const qsizetype n = zero ? static_cast<const char *>(zero) - p : _width;
    return QString::fromLatin1(p, n);
}

QString MnuRecord::text(int _offset, int _width) const
{
    return trimText(rawText(_offset, _width));
}

bool MnuRecord::isEndMarker() const
{
    return FSize >= 4 && quint8(FData[0]) == 0xFF && quint8(FData[1]) == 0xFF
           && quint8(FData[2]) == 0xFF && quint8(FData[3]) == 0xFF;
}

QString MnuRecord::trimText(const QString &_text)
{
    qsizetype a = 0;
    qsizetype b = _text.size();
    while (a < b && _text.at(a).unicode() <= 0x20)
        ++a;
    while (b > a && _text.at(b - 1).unicode() <= 0x20)
        --b;
    if (a == 0 && b == _text.size())
        return _text;
    return _text.mid(a, b - a);
}
