#include "StopSignals.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler reaches nothing but static storage: the write end of the live
// instance's pipe.
volatile sig_atomic_t gWriteFd = -1;

constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    const int fd = gWriteFd;
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(signal);
        // A full pipe already holds a signal for the loop: nothing is lost.
        [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void(int)> notify) : m_notify(std::move(notify))
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "signal pipe");
    gWriteFd = m_pipe[1];
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes on the link go on after the handler.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { Drain(); });
}

StopSignals::~StopSignals()
{
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    gWriteFd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void StopSignals::Drain()
{
    unsigned char b = 0;
    while (::read(m_pipe[0], &b, 1) == 1) {
        if (m_received == 0)
            m_received = b;
        if (m_notify)
            m_notify(b);
    }
}
