/*
 * Keeps received bytes in m_buf, with m_head marking the first unread byte, so consuming a prefix
 * only moves an index. Split looks at the head again and again. It drops zero bytes, waits for an
 * incomplete head, or delivers a checked frame. Otherwise it skips to the position nextStart
 * finds, and the loop ends only when the buffer is empty or the head must wait.
 */
#include "FrameSplitter.h"

#include "FrameBrisel.h"
#include "TTypeListaFrame.h"
#include "TClassSystemDebug.h"

namespace {
const QByteArray kAck31 = QByteArray::fromHex("025531FF78");
}

void FrameSplitter::Append(QByteArrayView block)
{
    // Compacting only once the consumed prefix is at least half the buffer keeps most drops to an
    // index move.
    if (m_head > 0 && m_head >= m_buf.size() / 2) {
        m_buf.remove(0, m_head);
        m_head = 0;
    }
    m_buf.append(block.data(), block.size());
}

void FrameSplitter::Clear()
{
    m_buf.clear();
    m_head = 0;
}

HexaString FrameSplitter::Text() const
{
    return HexaFromBytes(head(), Size());
}

HexaString FrameSplitter::logText() const
{
    if (Size() <= kLogBufferBytes)
        return Text();
    return HexaFromBytes(head(), kLogBufferBytes) + QStringLiteral(" ... (%1 bytes)").arg(Size());
}

void FrameSplitter::drop(qsizetype n)
{
    m_head += qMin(n, Size());
    // When everything is consumed the buffer is emptied, so the next Append starts at offset 0
    // without a copy.
    if (m_head == m_buf.size()) {
        m_buf.clear();
        m_head = 0;
    }
}

// First position from `from` on where a frame may start: a complete checked frame, or a
// length that the buffer does not yet cover. The end of the buffer when there is none.
qsizetype FrameSplitter::nextStart(qsizetype from) const
{
    const char *p = head();
    const qsizetype n = Size();
    for (qsizetype q = from; q < n; ++q) {
        // A zero byte is never taken as a head here, matching Split, which drops leading zeros.
        if (p[q] == 0)
            continue;
        const qsizetype rest = n - q;
        const qsizetype need = quint8(p[q]) + 3;
        // Fewer than four bytes, or fewer than LEN + 3, may be a frame still arriving, so the
        // search stops here instead of skipping it.
        if (rest < 4 || rest < need)
            return q;
        if (FrameBytesValid(QByteArrayView(p + q, need)))
            return q;
    }
    return n;
}

// First position from `from` on that holds a complete checked frame, or -1.
qsizetype FrameSplitter::completeFrameBehind(qsizetype from) const
{
    const char *p = head();
    const qsizetype n = Size();
    for (qsizetype q = from; q + 4 <= n; ++q) {
        const qsizetype need = quint8(p[q]) + 3;
        if (p[q] != 0 && need <= n - q && FrameBytesValid(QByteArrayView(p + q, need)))
            return q;
    }
    return -1;
}

FrameSplitter::Result FrameSplitter::Split(TTypeListaFrame &frames, bool emContinuo, bool silent)
{
    Result result;
    for (;;) {
        qsizetype n = Size();
        const char *p = head();
        qsizetype zeros = 0;
        while (zeros < n && p[zeros] == 0)
            ++zeros;
        if (zeros) {
            drop(zeros);
            continue;
        }
        if (n == 0)
            break;

        const qsizetype need = quint8(p[0]) + 3;
        if (n < 4 || n < need) {
            if (!silent)
                break; // the head is still arriving
            // Starting at 1 skips the incomplete head itself; every byte before the complete frame
            // found is cut.
            const qsizetype behind = completeFrameBehind(1);
            if (behind < 0)
                break;
            if (DebugLigado())
                AddDebug(QStringLiteral("BuscaFrameComum - início descartado após silêncio - Buffer: ") + logText());
            drop(behind);
            continue;
        }

        const QByteArrayView candidate(p, need);
        if (FrameBytesValid(candidate)) {
            frames.Append(QByteArray(p, need));
            drop(need);
            ++result.frames;
            continue;
        }

        result.invalidFrame = true;
        if (DebugLigado()) {
            AddDebug(QStringLiteral("BuscaFrameComum - frame inválido - Frame: ") + HexaFromBytes(p, need)
                     + QStringLiteral(" - Buffer: ") + logText());
            if (emContinuo)
                AddDebug(QStringLiteral("ApagaAteProximo35 - while"));
        }
        // Example: head 05 claims 8 bytes, all present, and the checksum fails; the scan resumes
        // at the second byte, and the first position holding a checked frame or an uncovered
        // length becomes the head.
        const qsizetype next = nextStart(1);
        // The acknowledgement match only adds log lines; the bytes dropped are the same either
        // way.
        const bool ack31 = next + kAck31.size() <= n && QByteArrayView(p + next, kAck31.size()) == kAck31;
        if (ack31 && DebugLigado())
            AddDebug(QStringLiteral("Encontrado Ack 31. Buffer: ") + logText());
        drop(next);
        if (ack31 && DebugLigado())
            AddDebug(QStringLiteral("Encontrado Ack 31. Buffer Recortado: ") + logText());
    }
    return result;
}
