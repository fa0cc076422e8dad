/*
 * Keeps received bytes as blank-separated hex text and cuts checksummed frames from its head. Each
 * frame is a length byte, that many bytes and a two-byte checksum. Split drops stray zero bytes
 * and jumps ahead to the acknowledgement sequence. It then takes a valid frame or drops one byte
 * to resynchronise. Every offset relies on each byte taking three characters.
 */
#include "LiteralTextSplitter.h"

namespace {
const QString kAck31 = QStringLiteral("02 55 31 FF 78");
}

void LiteralTextSplitter::Append(QByteArrayView block)
{
    if (block.isEmpty())
        return;
    // The bytes 55 0A become "55 0A". The joining blank keeps every byte starting at a multiple of
    // three characters.
    const QString hex = QString::fromLatin1(QByteArray(block.data(), block.size()).toHex(' ').toUpper());
    if (m_text.isEmpty())
        m_text = hex;
    else
        m_text += QLatin1Char(' ') + hex;
}

int LiteralTextSplitter::byteAt(qsizetype i) const
{
    return QStringView(m_text).mid(i * 3, 2).toInt(nullptr, 16);
}

void LiteralTextSplitter::deleteHead(qsizetype bytes)
{
    // The blank after the last deleted byte goes too; the last byte has none.
    m_text.remove(0, qMin(bytes * 3, m_text.size()));
}

bool LiteralTextSplitter::checksumValid(const QString &candidate) const
{
    const qsizetype count = (candidate.size() + 1) / 3;
    int sum = 0;
    for (qsizetype i = 0; i < count - 2; ++i)
        sum += QStringView(candidate).mid(i * 3, 2).toInt(nullptr, 16);
    // This is the two's complement of the byte sum. Bytes 02 10 20 sum to 0x32, which gives
    // 0xFFCE, written "FF CE". A sum of 0 gives "00 00".
    const int chk = (65536 - sum % 65536) % 65536;
    const QString digits = QStringLiteral("%1").arg(chk, 4, 16, QLatin1Char('0')).toUpper();
    const QString text = digits.left(2) + QLatin1Char(' ') + digits.mid(2);
    return QStringView(candidate).right(5) == text;
}

int LiteralTextSplitter::Split(QStringList &frames)
{
    int found = 0;
    for (;;) {
        if (m_text.isEmpty())
            break;
        if (m_text.startsWith(QLatin1String("00"))) {
            deleteHead(1);
            continue;
        }
        // The pattern's blanks can only match the text's blanks, so a match always starts on a
        // byte boundary.
        const qsizetype ack = m_text.indexOf(kAck31);
        if (ack > 0)
            m_text.remove(0, ack);

        const qsizetype len = byteAt(0);
        const qsizetype count = Count();
        // The frame needs its len bytes plus the length byte and the two checksum bytes.
        if (count >= len + 3) {
            const QString candidate = m_text.left((len + 3) * 3 - 1);
            if (checksumValid(candidate)) {
                frames.append(candidate);
                ++found;
                deleteHead(len + 3);
                // Fewer than 4 bytes left is treated as too little for another frame.
                if (Count() >= 4)
                    continue;
                break;
            }
        }
        // An incomplete frame waits for more data, while a complete frame that failed its checksum
        // loses its first byte.
        if (count < 4 || count < len + 3)
            break;
        deleteHead(1);
    }
    return found;
}
