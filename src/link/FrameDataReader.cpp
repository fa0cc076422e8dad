/*
 * Reads values from a frame's data bytes with range checks; realBE rebuilds a big-endian float
 * from four bytes.
 */
#include "FrameDataReader.h"

#include <cstring>

std::optional<double> FrameDataReader::realBE(qsizetype k) const
{
    if (k < 0 || !has(k + 4))
        return std::nullopt;
    const quint32 bits =
        quint32(byte(k)) << 24 | quint32(byte(k + 1)) << 16 | quint32(byte(k + 2)) << 8 | quint32(byte(k + 3));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return double(f);
}

QByteArray FrameDataReader::untilZero(qsizetype k) const
{
    if (k < 0 || k >= m_data.size())
        return {};
    // With no 00 at or after k, indexOf gives -1, which mid reads as "to the end".
    const qsizetype z = m_data.indexOf('\0', k);
    return m_data.mid(k, z < 0 ? -1 : z - k);
}

QString FrameDataReader::textFrom(qsizetype k) const
{
    return QString::fromLatin1(untilZero(k));
}
