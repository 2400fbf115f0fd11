// The command's output: whole messages on stdout and stderr from several
// threads, and a progress line on stderr when it is a terminal.
#ifndef VELLPDF_CLI_CONSOLE_H
#define VELLPDF_CLI_CONSOLE_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vellcli {

// The progress of the writes of one worker, one after the other: written by
// the writing thread, read by the console's progress thread.
struct ProgressSlot {
    enum { kWaiting = 0, kWriting = 1, kDone = 2 };
    static const std::size_t kNoJob = static_cast<std::size_t>(-1);

    std::atomic<std::size_t> nJob{kNoJob};  // the input, set before kWriting
    std::atomic<int> nState{kWaiting};
    std::atomic<long long> nStartMs{0};  // steady clock, set before kWriting
    std::atomic<long> nLinesRead{0};
    std::atomic<long> nLinesTotal{0};
    std::atomic<long> nPagesDrawn{0};
    std::atomic<long> nPagesTotal{0};

    // Takes up the job of input nJob, nothing of it done yet.
    void Begin(std::size_t nJobNumber);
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
    // pSlots[0..nSlots) that has taken longer than a second, named by
    // fnJobName, and how many of the nJobs jobs are done (see CountDone); the
    // slots and fnJobName must outlive the console.
    CConsole(bool bProgress, ProgressSlot* pSlots, std::size_t nSlots, std::size_t nJobs,
             std::function<std::string(std::size_t)> fnJobName);
    // Stops the progress thread and clears its line.
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Prints text to pStream (stdout or stderr) in one piece, clearing the
    // progress line first. Once a write to stdout has failed (a full disk, a
    // reader gone) nothing more goes there, and a stop is requested. Text
    // for a stdout that was closed at the start is dropped.
    void Print(std::FILE* pStream, const std::string& strText);

    // Counts one more of the jobs done. Safe from any thread.
    void CountDone() { m_nDone.fetch_add(1, std::memory_order_relaxed); }

    // True when stderr is a terminal: the only case for a progress line.
    static bool StderrIsTerminal();

private:
    void ShowProgress();
    void ClearProgressLocked();
    std::string ProgressText(long long nNowMs) const;

    ProgressSlot* m_pSlots;
    std::size_t m_nSlots;
    std::size_t m_nJobs;
    std::function<std::string(std::size_t)> m_fnJobName;
    std::atomic<std::size_t> m_nDone{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    bool m_bLineShown = false;
    std::thread m_thread;
};

}  // namespace vellcli

#endif
