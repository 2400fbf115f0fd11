// The command's output: whole messages on stdout and stderr from several
// threads, and a progress line on stderr when it is a terminal.
#ifndef VELLPDF_CLI_CONSOLE_H
#define VELLPDF_CLI_CONSOLE_H

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vellcli {

// The progress of one write: written by the writing thread, read by the
// console's progress thread.
struct ProgressSlot {
    enum { kWaiting = 0, kWriting = 1, kDone = 2 };

    std::string strName;  // set before the slots are watched
    std::atomic<int> nState{kWaiting};
    std::atomic<long long> nStartMs{0};  // steady clock, set before kWriting
    std::atomic<long> nLinesRead{0};
    std::atomic<long> nLinesTotal{0};
    std::atomic<long> nPagesDrawn{0};
    std::atomic<long> nPagesTotal{0};

    // Marks the write as started now, or as done.
    void Start();
    void Finish() { nState.store(kDone); }
};

// Milliseconds of the steady clock.
long long NowMs();

// Flushes and closes stdout at the end of the command. False when anything
// written to it failed, with nErrno the errno value of the first failure.
bool CloseStdout(int& nErrno);

class CConsole {
public:
    // With bProgress a thread shows, on stderr, the progress of any write in
    // pSlots[0..nSlots) that has taken longer than a second; the slots must
    // outlive the console.
    CConsole(bool bProgress, ProgressSlot* pSlots, std::size_t nSlots);
    // Stops the progress thread and clears its line.
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Prints text to pStream (stdout or stderr) in one piece, clearing the
    // progress line first. Once a write to stdout has failed (a full disk, a
    // reader gone) nothing more goes there, and a stop is requested. Text
    // for a stdout that was closed at the start is dropped.
    void Print(std::FILE* pStream, const std::string& strText);

    // True when stderr is a terminal: the only case for a progress line.
    static bool StderrIsTerminal();

private:
    void ShowProgress();
    void ClearProgressLocked();
    std::string ProgressText(long long nNowMs) const;

    ProgressSlot* m_pSlots;
    std::size_t m_nSlots;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    bool m_bLineShown = false;
    std::thread m_thread;
};

}  // namespace vellcli

#endif
