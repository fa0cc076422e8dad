#pragma once

#include "HexaString.h"

#include <QByteArray>
#include <QByteArrayView>

class TTypeListaFrame;

// The receive buffer and the cutting of it into checked frames.
//
// Resynchronisation: a head whose checksum is wrong loses only its first byte; the next
// position that holds a complete checked frame, or a frame that may still be arriving,
// becomes the new head. Complete frames behind garbage are therefore never lost, and the
// continuous-reading header needs no special search: a live-data frame behind garbage is
// found the same way.
//
// An incomplete head is waited for, never deleted, while bytes keep arriving: either it
// completes or its length runs past bytes that fail the checksum, and the search resumes
// one byte further on. A stray byte can also claim a length that nothing completes, as
// in 13 02 55 32 FF 77, where 13 claims 22 bytes. A complete checked frame inside a long
// frame that is still arriving looks the same, so the bytes alone cannot tell them apart;
// the time can. Only once the link has been silent (the caller passes `silent`) does a
// complete checked frame behind an incomplete head make the head stray: the head is cut
// away and the frame delivered. An incomplete head with nothing complete behind it stays.
class FrameSplitter
{
public:
    struct Result
    {
        int frames = 0; // frames appended
        bool invalidFrame = false; // a complete candidate failed its checksum
    };

    void Append(QByteArrayView block);
    void Clear();

    qsizetype Size() const { return m_buf.size() - m_head; }
    bool IsEmpty() const { return Size() == 0; }
    QByteArray Bytes() const { return m_buf.mid(m_head); }
    HexaString Text() const;

    // Cuts every complete frame it can into `frames`; `emContinuo` only changes the log.
    Result Split(TTypeListaFrame &frames, bool emContinuo, bool silent);

    // Quoted buffer text in log lines is cut to this many bytes.
    static constexpr int kLogBufferBytes = 64;

private:
    const char *head() const { return m_buf.constData() + m_head; }
    void drop(qsizetype n);
    qsizetype nextStart(qsizetype from) const;
    qsizetype completeFrameBehind(qsizetype from) const;
    HexaString logText() const;

    QByteArray m_buf;
    qsizetype m_head = 0;
};
