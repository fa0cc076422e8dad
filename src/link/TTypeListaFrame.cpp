/*
 * Pops the oldest frame, tolerating an empty list, then may signal the next.
 */
#include "TTypeListaFrame.h"

void TTypeListaFrame::ApagarPrimeiroFrame(bool TrataProximo)
{
    if (!m_frames.empty())
        m_frames.pop_front();
    if (TrataProximo && !m_frames.empty() && Event_TrataFrame)
        Event_TrataFrame();
}
