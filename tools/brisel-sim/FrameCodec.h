#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The framing of the link in binary: LEN (bytes of CMD + DATA), CMD, DATA, CHK (2 bytes,
// high first) that makes the sum of all bytes a multiple of 65536. Builds frames and cuts
// a received byte stream into them.
//
// Resynchronisation: a head that fails its checksum, or claims LEN 0, loses its first
// byte. An incomplete head is waited for while bytes keep coming; once the sender has
// been silent the head is garbage too (a stray byte claiming a long length would
// otherwise hide the frames behind it forever).
class FrameCodec
{
public:
    static constexpr int kMaxData = 254;

    // Throws std::length_error when the data do not fit in one frame.
    static QByteArray Build(quint8 cmd, QByteArrayView data);
    static quint16 Checksum(QByteArrayView lenCmdData);
    // Whether `bytes` is exactly one frame with a right checksum.
    static bool Valid(QByteArrayView bytes);
    // "01 72 FF 8D".
    static QString Hex(QByteArrayView bytes);

    void Append(QByteArrayView bytes);
    // The next checked frame, if a complete one is at hand. `silent`: the sender has
    // stopped, so an incomplete head is garbage.
    std::optional<QByteArray> Next(bool silent = false);
    // Bytes skipped as garbage since the last call.
    QByteArray TakeSkipped();
    bool IsEmpty() const { return m_buf.size() == m_head; }

private:
    void Skip(qsizetype n);
    void Consume(qsizetype n);

    QByteArray m_buf;
    qsizetype m_head = 0;
    QByteArray m_skipped;
};
