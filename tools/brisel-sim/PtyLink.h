#pragma once

#include "SimLink.h"

#include <QString>

#include <chrono>
#include <deque>
#include <functional>

// The simulator on a pseudo-terminal: the PC opens the slave side like a serial port,
// through a symbolic link at a path of the user's choice.
//
// The PC may close and reopen the port at any time. While no slave is open the master
// reports a hang-up (reads fail with EIO): the link keeps serving, drops what it would
// write (nobody listens) and picks up again when the port is reopened.
class PtyLink : public SimLink
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Throws ConfigError when `linkPath` exists and is not a symbolic link or the link
    // cannot be made there; std::system_error when no pseudo-terminal can be had.
    explicit PtyLink(const QString &linkPath);
    // Closes the pseudo-terminal and removes the symbolic link if it still leads to it.
    ~PtyLink() override;
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    QString SlavePath() const { return m_slavePath; }
    bool Closed() const { return m_master < 0; }

    void Write(const QByteArray &bytes, qint64 delayUs) override;
    void Close(qint64 delayUs) override;

    // Serves until `stopFd` is readable or the link is closed. `onIdle` runs after every
    // wake-up. Throws std::system_error when polling fails.
    void Serve(int stopFd, const std::function<void()> &onIdle);

    // "# ..." notes on the PC opening and closing the port.
    std::function<void(const QString &)> onTrace;

    static constexpr std::chrono::milliseconds kIdleTick{50};
    // How often a hung-up master is checked for a new opening of the port.
    static constexpr std::chrono::milliseconds kHangUpTick{20};

private:
    struct Pending
    {
        TimePoint due;
        QByteArray bytes;
        bool close = false;
    };

    void Schedule(Pending p);
    void Flush();
    void ReadAll();
    bool SlaveOpen() const;
    void SetPeer(bool present);
    void CloseMaster();
    void Trace(const QString &line) const;

    int m_master = -1;
    QString m_linkPath;
    QString m_slavePath;
    std::deque<Pending> m_queue;
    bool m_peer = false;
    bool m_writeBlocked = false;
};
