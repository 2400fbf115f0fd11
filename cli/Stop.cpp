#include "Stop.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace vellcli {

namespace {

std::atomic<bool> g_bStop{false};
std::atomic<int> g_nSignal{0};
std::atomic<int> g_nStopFd{-1};

void WakeStopDescriptor(int fd)
{
    std::uint64_t nOne = 1;
    ssize_t n = ::write(fd, &nOne, sizeof nOne);
    (void)n;  // an eventfd takes it unless its counter is full: then it is readable anyway
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

void RequestStop()
{
    if (g_bStop.exchange(true))
        return;
    int fd = g_nStopFd.load();
    if (fd >= 0)
        WakeStopDescriptor(fd);
}

bool StopRequested()
{
    return g_bStop.load();
}

int StopDescriptor()
{
    return g_nStopFd.load();
}

CSignalWatch::CSignalWatch()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        // A shell starts background commands with SIGINT ignored, nohup its
        // command with SIGHUP ignored: they must not stop on those.
        struct sigaction action {};
        if (::sigaction(nSignal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&signals, nSignal);
    }
    int nStopFd = ::eventfd(0, EFD_CLOEXEC);
    m_nSignalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    m_nQuitFd = ::eventfd(0, EFD_CLOEXEC);
    if (nStopFd < 0 || m_nSignalFd < 0 || m_nQuitFd < 0) {
        int nErrno = errno;
        CloseIfOpen(nStopFd);
        CloseIfOpen(m_nSignalFd);
        CloseIfOpen(m_nQuitFd);
        throw std::system_error(nErrno, std::generic_category(), "cannot watch for signals");
    }
    g_nStopFd.store(nStopFd);
    if (g_bStop.load())
        WakeStopDescriptor(nStopFd);
    // Blocked before the thread starts, so that it and every later thread
    // inherit the mask: the signals then reach only the signalfd.
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    m_thread = std::thread([this] { Watch(); });
}

CSignalWatch::~CSignalWatch()
{
    WakeStopDescriptor(m_nQuitFd);
    m_thread.join();
    CloseIfOpen(m_nSignalFd);
    CloseIfOpen(m_nQuitFd);
    int nStopFd = g_nStopFd.exchange(-1);
    CloseIfOpen(nStopFd);
}

int CSignalWatch::Signal()
{
    return g_nSignal.load();
}

void CSignalWatch::Watch()
{
    struct pollfd fds[2] = {{m_nSignalFd, POLLIN, 0}, {m_nQuitFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        struct signalfd_siginfo info {};
        if (::read(m_nSignalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
            continue;
        int nSignal = static_cast<int>(info.ssi_signo);
        int nNone = 0;
        if (!g_nSignal.compare_exchange_strong(nNone, nSignal)) {
            // Asked again: whatever is still running (a write to a pipe
            // whose reader does not read) is given up.
            ::_exit(128 + nSignal);
        }
        RequestStop();
    }
}

}  // namespace vellcli
