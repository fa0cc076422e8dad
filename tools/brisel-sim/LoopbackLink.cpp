/*
 * Joins the simulator to a LoopbackTransport. The transport's write callback passes the PC's bytes
 * through FromPc to onReceive, and each read lets onIdle run. The simulator's writes are injected
 * with their delays rounded up to milliseconds. The callbacks hold only a weak pointer to a shared
 * slot that points at this link, so after the link is destroyed they do nothing.
 */
#include "LoopbackLink.h"

#include "Clock.h"
#include "LoopbackTransport.h"

LoopbackLink::LoopbackLink(LoopbackTransport &transport, Clock &clock)
    : m_transport(transport), m_clock(clock), m_self(std::make_shared<LoopbackLink *>(this))
{
    m_transport.onWrite = [self = std::weak_ptr<LoopbackLink *>(m_self)](const QByteArray &bytes) {
        if (const auto link = self.lock())
            (*link)->FromPc(bytes);
    };
    m_transport.onRead = [self = std::weak_ptr<LoopbackLink *>(m_self)] {
        if (const auto link = self.lock(); link && !(*link)->m_closed && (*link)->onIdle)
            (*link)->onIdle();
    };
}

LoopbackLink::~LoopbackLink() = default;

// Bytes are due no earlier than their time: whole milliseconds, rounded up.
qint64 LoopbackLink::Ms(qint64 delayUs) const
{
    // For example, 1500 µs gives (1500 + 999) / 1000 = 2 ms, 1 µs gives 1 ms, and any negative
    // delay gives 0.
    return delayUs <= 0 ? 0 : (delayUs + 999) / 1000;
}

void LoopbackLink::Write(const QByteArray &bytes, qint64 delayUs)
{
    if (!m_closed)
        m_transport.Inject(bytes, Ms(delayUs));
}

void LoopbackLink::Close(qint64 delayUs)
{
    if (m_closed)
        return;
    if (Ms(delayUs) == 0) {
        m_closed = true;
        m_transport.Desconectar();
    } else {
        m_closeAtMs = m_clock.nowMs() + Ms(delayUs);
    }
}

void LoopbackLink::FromPc(const QByteArray &bytes)
{
    if (m_closeAtMs && m_clock.nowMs() >= *m_closeAtMs) {
        m_closeAtMs.reset();
        m_closed = true;
        m_transport.Desconectar();
    }
    if (m_closed)
        return;
    if (onReceive)
        onReceive(bytes);
}
