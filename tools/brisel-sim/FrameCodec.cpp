/*
 * Builds link frames and cuts an appended byte stream back into checked frames. Append adds bytes
 * behind the read position m_head. Next scans from that position and either returns a valid frame
 * or moves bytes one at a time into m_skipped, which TakeSkipped hands over and empties.
 */
#include "FrameCodec.h"

#include <stdexcept>

QByteArray FrameCodec::Build(quint8 cmd, QByteArrayView data)
{
    if (data.size() > kMaxData)
        throw std::length_error("frame data longer than " + std::to_string(kMaxData) + " bytes");
    QByteArray frame;
    frame.reserve(data.size() + 4);
    // LEN counts CMD and data: two data bytes give LEN 3 and a 5-byte frame. The kMaxData limit
    // keeps LEN within one byte.
    frame.append(char(data.size() + 1));
    frame.append(char(cmd));
    frame.append(data.data(), data.size());
    const quint16 chk = Checksum(frame);
    frame.append(char(chk >> 8));
    frame.append(char(chk & 0xFF));
    return frame;
}

quint16 FrameCodec::Checksum(QByteArrayView lenCmdData)
{
    quint32 sum = 0;
    for (char c : lenCmdData)
        sum += quint8(c);
    // For 01 72 the sum is 0x73 and the checksum 0xFF8D. A sum that is a multiple of 0x10000 gives
    // 0, since 0x10000 truncates.
    return quint16(0x10000u - (sum & 0xFFFFu));
}

bool FrameCodec::Valid(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // LEN 0 is never a frame, and the total size must be LEN + 3.
    if (n < 4 || quint8(bytes[0]) == 0 || n != quint8(bytes[0]) + 3)
        return false;
    const quint16 chk = quint16((quint8(bytes[n - 2]) << 8) | quint8(bytes[n - 1]));
    return Checksum(bytes.first(n - 2)) == chk;
}

QString FrameCodec::Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

void FrameCodec::Append(QByteArrayView bytes)
{
    // Compact once the consumed part dominates, so a long session does not grow the buffer.
    if (m_head > 4096 && m_head * 2 > m_buf.size()) {
        m_buf.remove(0, m_head);
        m_head = 0;
    }
    m_buf.append(bytes.data(), bytes.size());
}

std::optional<QByteArray> FrameCodec::Next(bool silent)
{
    while (!IsEmpty()) {
        const QByteArrayView rest = QByteArrayView(m_buf).sliced(m_head);
        const int len = quint8(rest[0]);
        const qsizetype size = len + 3;
        if (len == 0) {
            Skip(1);
            continue;
        }
        // An incomplete head waits for more bytes, unless the sender is silent, in which case its
        // first byte is garbage.
        if (rest.size() < size) {
            if (!silent)
                return std::nullopt;
            Skip(1);
            continue;
        }
        if (Valid(rest.first(size))) {
            QByteArray frame = rest.first(size).toByteArray();
            Consume(size);
            return frame;
        }
        // Only one byte is dropped, so a frame starting one byte later is still found.
        Skip(1);
    }
    return std::nullopt;
}

QByteArray FrameCodec::TakeSkipped()
{
    QByteArray s;
    s.swap(m_skipped);
    return s;
}

void FrameCodec::Skip(qsizetype n)
{
    m_skipped.append(m_buf.constData() + m_head, n);
    Consume(n);
}

void FrameCodec::Consume(qsizetype n)
{
    m_head += n;
    // Once everything is consumed, the buffer is emptied and the position goes back to 0.
    if (IsEmpty()) {
        m_buf.clear();
        m_head = 0;
    }
}
