/*
 * Serves the simulator over a pseudo-terminal. The constructor opens a raw, non-blocking master
 * and points the user's path at its slave. Write and Close queue timed entries, and Serve runs a
 * ppoll loop that flushes due entries, passes what the PC sends to onReceive and tracks whether a
 * slave is open. Without a peer, due bytes are dropped. While a write would block, Flush stops and
 * the poll waits for POLLOUT. A queued close empties the queue and closes the master, which ends
 * Serve.
 */
#include "PtyLink.h"

#include "ConfigError.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void throwErrno(const char *what)
{
    // Reads errno at the throw, so each caller must throw right after the call that failed.
    throw std::system_error(errno, std::generic_category(), what);
}

QString readLink(const QString &path)
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.toLocal8Bit().constData(), buf, sizeof buf);
    // readlink does not end the buffer with a zero, so n bounds the text. A failure gives an empty
    // string, which the destructor's comparison never matches.
    return n < 0 ? QString() : QString::fromLocal8Bit(buf, n);
}

} // namespace

PtyLink::PtyLink(const QString &linkPath) : m_linkPath(linkPath)
{
    const QByteArray link = linkPath.toLocal8Bit();
    struct stat st
    {};
    // lstat does not follow links. Only an existing path that is not a link is refused, and a
    // stale or dangling link is replaced further down.
    if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        throw ConfigError(
            QStringLiteral("refusing to replace \"%1\": it exists and is not a symbolic link").arg(linkPath));

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        throwErrno("posix_openpt");
    try {
        if (::grantpt(m_master) != 0)
            throwErrno("grantpt");
        if (::unlockpt(m_master) != 0)
            throwErrno("unlockpt");
        char name[128];
        if (const int rc = ::ptsname_r(m_master, name, sizeof name); rc != 0)
            throw std::system_error(rc, std::generic_category(), "ptsname_r");
        m_slavePath = QString::fromLocal8Bit(name);

        // Raw: the line discipline must neither echo nor translate frame bytes. The
        // setting stays with the terminal while the master is open.
        const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0)
            throwErrno("open pseudo-terminal slave");
        termios tio{};
        bool configured = ::tcgetattr(slave, &tio) == 0;
        if (configured) {
            ::cfmakeraw(&tio);
            configured = ::cfsetspeed(&tio, B57600) == 0 && ::tcsetattr(slave, TCSANOW, &tio) == 0;
        }
        // errno is saved before close(slave) can change it, so the error reported is the one from
        // the terminal-attribute calls.
        const int err = errno;
        ::close(slave);
        if (!configured)
            throw std::system_error(err, std::generic_category(), "raw mode on the pseudo-terminal");

        // With a non-blocking master, Flush and ReadAll return on EAGAIN instead of stalling the
        // serve loop.
        const int flags = ::fcntl(m_master, F_GETFL);
        if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) < 0)
            throwErrno("fcntl O_NONBLOCK");

        // symlink does not overwrite, so whatever link is found here is removed first.
        if (::lstat(link.constData(), &st) == 0 && ::unlink(link.constData()) != 0) {
            throw ConfigError(
                QStringLiteral("cannot replace the symbolic link \"%1\": %2").arg(linkPath, errnoText(errno)));
        }
        if (::symlink(name, link.constData()) != 0)
            throw ConfigError(
                QStringLiteral("cannot create the symbolic link \"%1\": %2").arg(linkPath, errnoText(errno)));
    } catch (...) {
        CloseMaster();
        throw;
    }
}

PtyLink::~PtyLink()
{
    CloseMaster();
    // Someone may have pointed the path elsewhere since: leave that alone.
    if (!m_slavePath.isEmpty() && readLink(m_linkPath) == m_slavePath)
        ::unlink(m_linkPath.toLocal8Bit().constData());
}

void PtyLink::CloseMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void PtyLink::Trace(const QString &line) const
{
    if (onTrace)
        onTrace(line);
}

void PtyLink::Schedule(Pending p)
{
    // Due order; equal times keep the order of the calls.
    const auto pos = std::upper_bound(m_queue.begin(), m_queue.end(), p.due,
                                      [](TimePoint due, const Pending &q) { return due < q.due; });
    m_queue.insert(pos, std::move(p));
}

void PtyLink::Write(const QByteArray &bytes, qint64 delayUs)
{
    // A negative delay counts as zero: the bytes are due at once.
    Schedule({std::chrono::steady_clock::now() + std::chrono::microseconds(std::max<qint64>(delayUs, 0)), bytes});
}

void PtyLink::Close(qint64 delayUs)
{
    // A close scheduled at the same time as earlier writes lands behind them, so those go out
    // first.
    Schedule({std::chrono::steady_clock::now() + std::chrono::microseconds(std::max<qint64>(delayUs, 0)), {}, true});
}

bool PtyLink::SlaveOpen() const
{
    pollfd p{m_master, POLLIN, 0};
    // Zero timeout. A master with no slave open reports POLLHUP, and a failing poll counts as no
    // slave.
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & (POLLHUP | POLLERR));
}

void PtyLink::SetPeer(bool present)
{
    if (present == m_peer)
        return;
    m_peer = present;
    // The blocked flag belonged to the previous peer state, so it starts over as false.
    m_writeBlocked = false;
    Trace(present ? QStringLiteral("# port opened") : QStringLiteral("# port closed: waiting for it to open again"));
}

void PtyLink::Flush()
{
    const TimePoint now = std::chrono::steady_clock::now();
    while (m_master >= 0 && !m_queue.empty() && m_queue.front().due <= now) {
        Pending &p = m_queue.front();
        if (p.close) {
            // Entries not yet due are dropped along with everything else.
            m_queue.clear();
            CloseMaster();
            Trace(QStringLiteral("# link closed"));
            return;
        }
        if (!m_peer) {
            m_queue.pop_front(); // nobody has the port open: the bytes are lost, as on a wire
            continue;
        }
        // Only entries due by `now` reach this point; later ones stay queued for the next pass.
        const ssize_t n = ::write(m_master, p.bytes.constData(), size_t(p.bytes.size()));
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writeBlocked = true; // the PC is not reading: wait until it does
                return;
            }
            // EIO means the slave has gone. After SetPeer(false), the next pass drops this entry.
            if (errno == EIO) {
                SetPeer(false);
                continue;
            }
            throwErrno("write to pseudo-terminal");
        }
        // The unwritten tail stays at the head with its due time, so it goes out first when
        // POLLOUT wakes the loop.
        if (n < p.bytes.size()) {
            p.bytes.remove(0, n);
            m_writeBlocked = true;
            return;
        }
        m_queue.pop_front();
    }
    // Reached when no due entry is left or the queue is empty.
    m_writeBlocked = false;
}

void PtyLink::ReadAll()
{
    char buf[4096];
    for (;;) {
        // Keeps reading until nothing is left, so one wake-up drains everything the PC wrote.
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            if (onReceive)
                onReceive(QByteArray(buf, n));
            continue;
        }
        // EIO marks the peer gone. EAGAIN and EINTR just end the drain, and level-triggered ppoll
        // wakes again if bytes remain.
        if (n < 0 && errno == EIO)
            SetPeer(false);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throwErrno("read from pseudo-terminal");
        return;
    }
}

void PtyLink::Serve(int stopFd, const std::function<void()> &onIdle)
{
    // The PC may already have the port open before serving starts.
    SetPeer(SlaveOpen());
    while (m_master >= 0) {
        Flush();
        if (m_master < 0)
            break;

        // The tick is shortened to the head's due time. For example, with the head due in 7 ms and
        // a peer present, the wait is 7 ms instead of 50, and an overdue head gives 0. While
        // writes are blocked the head's time is ignored and POLLOUT does the waking.
        auto wait = std::chrono::duration_cast<std::chrono::microseconds>(m_peer ? kIdleTick : kHangUpTick);
        if (!m_queue.empty() && !m_writeBlocked) {
            const auto untilDue = std::chrono::duration_cast<std::chrono::microseconds>(
                m_queue.front().due - std::chrono::steady_clock::now());
            wait = std::clamp(untilDue, std::chrono::microseconds(0), wait);
        }
        timespec ts{};
        // For example, 20 000 µs becomes 0 s and 20 000 000 ns.
        ts.tv_sec = wait.count() / 1000000;
        ts.tv_nsec = long(wait.count() % 1000000) * 1000;

        // A hung-up master polls as ready at once: leave it out until the port reopens.
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_master, short(POLLIN | (m_writeBlocked ? POLLOUT : 0)), 0}};
        // With no peer only stopFd is polled, so the kHangUpTick timeout is what brings the loop
        // back to check SlaveOpen again.
        const int n = ::ppoll(fds, m_peer ? 2 : 1, &ts, nullptr);
        if (n < 0 && errno != EINTR)
            throwErrno("ppoll");
        // Nothing is read from stopFd; any event on it ends Serve, even with master events
        // pending.
        if (n > 0 && fds[0].revents)
            return;
        if (m_peer) {
            if (fds[1].revents & POLLIN)
                ReadAll();
            else if (fds[1].revents & (POLLHUP | POLLERR))
                SetPeer(false);
        } else {
            SetPeer(SlaveOpen());
        }
        // Runs after timeouts and interrupted polls too, not only after traffic.
        if (onIdle)
            onIdle();
    }
}
