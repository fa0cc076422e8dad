#pragma once

#include <QByteArray>

#include <functional>

// The simulator's end of a link to the PC: bytes out at given times, bytes in through
// onReceive.
class SimLink
{
public:
    virtual ~SimLink() = default;

    // One write, `delayUs` from now. Writes keep their order when due at the same time.
    virtual void Write(const QByteArray &bytes, qint64 delayUs) = 0;
    // The link goes down `delayUs` from now, after the writes due before then.
    virtual void Close(qint64 delayUs) = 0;

    // Bytes the PC wrote.
    std::function<void(const QByteArray &)> onReceive;
    // The PC is reading (in process) and what is due by now should go out.
    std::function<void()> onIdle;
};
