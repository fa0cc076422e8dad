/*
 * Converts a set of signals into a descriptor that can be read in a poll loop. The constructor
 * blocks the signals and opens a nonblocking signalfd; Next reads one record at a time. The
 * destructor drains any pending records, closes the descriptor and restores the previous signal
 * mask.
 */
#include "SignalWatch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

SignalWatch::SignalWatch(std::initializer_list<int> watched)
{
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : watched)
        sigaddset(&mask, s);
    // The previous mask is saved so that both the failure path and the destructor can restore
    // exactly that mask.
    if (const int rc = pthread_sigmask(SIG_BLOCK, &mask, &m_previous); rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_sigmask");
    m_fd = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        // Restoring the mask on failure means a throwing constructor leaves no signals blocked.
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
        throw std::system_error(err, std::generic_category(), "signalfd");
    }
}

int SignalWatch::Next()
{
    signalfd_siginfo info;
    // Because the descriptor is nonblocking, an empty queue makes the read fail and return 0; a
    // short read also returns 0.
    if (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
        return int(info.ssi_signo);
    return 0;
}

SignalWatch::~SignalWatch()
{
    // Consume what arrived, or unblocking would deliver it with its default action.
    while (Next() != 0) {
    }
    ::close(m_fd);
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}
