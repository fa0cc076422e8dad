#pragma once

#include <QByteArray>

#include <vector>

// The receive buffer's cutting rules in their plainest form, as the fuzz target's oracle:
// slow and obvious on purpose, sharing no code with FrameSplitter.
//   - a leading 00 is dropped;
//   - a head shorter than 4 bytes or than its LEN + 3 is waited for, except after a
//     silence when a complete checked frame lies behind it: then everything before
//     that frame goes;
//   - a complete head is a frame when its checksum is right, else its first byte goes.
class ReferenceSplitter
{
public:
    void Append(const QByteArray &block) { m_buf.append(block); }
    const QByteArray &Bytes() const { return m_buf; }

    void Split(bool silent, std::vector<QByteArray> &frames)
    {
        for (;;) {
            if (m_buf.isEmpty())
                return;
            if (m_buf[0] == 0) {
                m_buf.remove(0, 1);
                continue;
            }
            const int need = quint8(m_buf[0]) + 3;
            if (m_buf.size() < 4 || m_buf.size() < need) {
                if (!silent)
                    return;
                qsizetype q = 1;
                while (q < m_buf.size() && !CompleteAt(m_buf, q))
                    ++q;
                if (q == m_buf.size())
                    return;
                m_buf.remove(0, q);
                continue;
            }
            if (Valid(m_buf.left(need))) {
                frames.push_back(m_buf.left(need));
                m_buf.remove(0, need);
                continue;
            }
            m_buf.remove(0, 1);
        }
    }

    // LEN, CMD, DATA, then two bytes that bring the sum of all to a multiple of 65536.
    static bool Valid(const QByteArray &f)
    {
        if (f.size() < 4 || f.size() != quint8(f[0]) + 3)
            return false;
        unsigned sum = 0;
        for (qsizetype i = 0; i < f.size() - 2; ++i)
            sum += quint8(f[i]);
        const unsigned chk = (quint8(f[f.size() - 2]) << 8) | quint8(f[f.size() - 1]);
        return (sum + chk) % 65536 == 0;
    }

    // A complete checked frame starts at q.
    static bool CompleteAt(const QByteArray &b, qsizetype q)
    {
        const int need = quint8(b[q]) + 3;
        return b[q] != 0 && b.size() - q >= need && Valid(b.mid(q, need));
    }

private:
    QByteArray m_buf;
};
