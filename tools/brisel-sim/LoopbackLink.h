#pragma once

#include "SimLink.h"

#include <memory>
#include <optional>

class Clock;
class LoopbackTransport;

// The simulator inside the process: what the PC writes on the loopback transport comes
// to the simulator, and the simulator's writes are injected with their delays, so the
// transport's clock (a ManualClock in tests) drives all timing.
//
// The transport may outlive the link and the link the transport: the transport's
// callback reaches the link only while the link lives, and the link touches the
// transport only while handling the PC's bytes or when the simulator sends.
class LoopbackLink : public SimLink
{
public:
    LoopbackLink(LoopbackTransport &transport, Clock &clock);
    ~LoopbackLink() override;
    LoopbackLink(const LoopbackLink &) = delete;
    LoopbackLink &operator=(const LoopbackLink &) = delete;

    void Write(const QByteArray &bytes, qint64 delayUs) override;
    // The loopback has no timer: a close that is not due at once happens when the PC
    // next writes at or after its time.
    void Close(qint64 delayUs) override;

private:
    void FromPc(const QByteArray &bytes);
    qint64 Ms(qint64 delayUs) const;

    LoopbackTransport &m_transport;
    Clock &m_clock;
    std::shared_ptr<LoopbackLink *> m_self;
    std::optional<qint64> m_closeAtMs;
    bool m_closed = false;
};
