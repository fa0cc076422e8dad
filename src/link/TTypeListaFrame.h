#pragma once

#include "EventSlot.h"
#include "HexaString.h"

#include <QByteArray>

#include <deque>

// First-in first-out list of checked frames, kept in binary; read as text at the edges.
class TTypeListaFrame
{
public:
    EventSlot<> Event_TrataFrame;

    void Append(const QByteArray &frame) { m_frames.push_back(frame); }
    // Removes the first frame; then, when asked and frames remain, raises Event_TrataFrame.
    void ApagarPrimeiroFrame(bool TrataProximo);

    int Count() const { return int(m_frames.size()); }
    bool IsEmpty() const { return m_frames.empty(); }
    void Clear() { m_frames.clear(); }

    const QByteArray &FirstBytes() const { return m_frames.front(); }
    TTypeFrameBrisel First() const { return HexaFromBytes(m_frames.front()); }
    TTypeFrameBrisel At(int i) const { return HexaFromBytes(m_frames.at(size_t(i))); }

private:
    std::deque<QByteArray> m_frames;
};
