// Stopping the command's work early: on SIGINT, SIGTERM or SIGHUP, or when
// standard output fails. Every job asks StopRequested (the library through its
// observer, the readers of inputs through StopDescriptor) and winds down,
// removing what it has begun; the command then exits.
#ifndef VELLPDF_CLI_STOP_H
#define VELLPDF_CLI_STOP_H

#include <thread>

namespace vellcli {

// Watches for SIGINT, SIGTERM and SIGHUP while it lives. Construct it before
// any other thread starts: it blocks the signals in the calling thread, so in
// every thread started later, and a thread of its own waits for them. The
// first signal requests a stop; a second one ends the process at once with
// 128 + its number. A signal ignored when the command started stays ignored.
class CSignalWatch {
public:
    CSignalWatch();
    ~CSignalWatch();
    CSignalWatch(const CSignalWatch&) = delete;
    CSignalWatch& operator=(const CSignalWatch&) = delete;

    // The number of the signal that requested a stop, or 0.
    static int Signal();

private:
    void Watch();

    int m_nSignalFd = -1;
    int m_nQuitFd = -1;
    std::thread m_thread;
};

// Asks every job to stop. Safe from any thread.
void RequestStop();
bool StopRequested();

// A descriptor that becomes readable once a stop is requested, for poll in
// a read that may wait for long; -1 while no CSignalWatch exists.
int StopDescriptor();

}  // namespace vellcli

#endif
