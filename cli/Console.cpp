/*
 * Keeps whole messages and a live progress line from overwriting each other: one mutex covers
 * both, so a message first erases the line and the progress thread redraws it at a later tick.
 * Workers report through the atomics of their ProgressSlot without taking that mutex, and the
 * thread shows the longest-running write it finds there. The first errno of a failed stdout write
 * stays in a process-wide atomic, which makes Print stop writing there and which CloseStdout turns
 * into the result. CloseStdout belongs after the last Print to stdout, as it closes the stream.
 */
#include "Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

#include "StandardDescriptors.h"
#include "Stop.h"

namespace vellcli {

namespace {

// A write shows progress once it has taken this long.
const long long kProgressDelayMs = 1000;
const auto kProgressInterval = std::chrono::milliseconds(100);

// The errno value of the first failed write to stdout; 0 while none failed.
std::atomic<int> g_nStdoutErrno{0};

void NoteStdoutFailure(int nErrno)
{
    // The exchange succeeds only while the stored value is 0, so a later failure cannot replace
    // the first. A failure that left errno at 0 is kept as EIO, or it would read as no failure.
    int nNone = 0;
    g_nStdoutErrno.compare_exchange_strong(nNone, nErrno != 0 ? nErrno : EIO);
}

std::size_t TerminalWidth()
{
    struct winsize ws {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1)
        return ws.ws_col;
    return 80;
}

// text cut to at most nBytes bytes, not inside a UTF-8 character.
std::string CutUtf8(std::string text, std::size_t nBytes)
{
    if (text.size() <= nBytes)
        return text;
    // text[nBytes] is the first byte cut off; while it is a continuation byte, the cut lies inside
    // a character and moves back. Cutting "aé" (61 C3 A9) to 2 bytes meets A9 at index 2, steps
    // back to C3 at index 1 and leaves "a".
    while (nBytes > 0 && (static_cast<unsigned char>(text[nBytes]) & 0xC0) == 0x80)
        --nBytes;
    text.resize(nBytes);
    return text;
}

}  // namespace

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ProgressSlot::Begin(std::size_t nJobNumber)
{
    // The state leaves kWriting first, so that a scan starting now skips the slot while the last
    // job's counts are reset.
    nState.store(kWaiting);
    nLinesRead.store(0);
    nLinesTotal.store(0);
    nPagesDrawn.store(0);
    nPagesTotal.store(0);
    nJob.store(nJobNumber);
}

void ProgressSlot::Start()
{
    // The start time is stored before the state, so a reader that sees kWriting does not measure
    // from the previous job's start.
    nStartMs.store(NowMs());
    nState.store(kWriting);
}

CConsole::CConsole(bool bProgress, ProgressSlot* pSlots, std::size_t nSlots, std::size_t nJobs,
                   std::function<std::string(std::size_t)> fnJobName)
    : m_pSlots(pSlots), m_nSlots(nSlots), m_nJobs(nJobs), m_fnJobName(std::move(fnJobName))
{
    if (bProgress && nSlots > 0)
        m_thread = std::thread([this] { ShowProgress(); });
}

CConsole::~CConsole()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // test and its wait. The lock is released before the join, because the thread needs it to
        // leave wait_for.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    ClearProgressLocked();
}

bool CloseStdout(int& nErrno)
{
    // A write that failed before, outside the console, leaves only the
    // stream's error flag and errno.
    const int nLastErrno = errno;
    const bool bFailedBefore = std::ferror(stdout) != 0;
    errno = 0;
    // fclose writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(stdout) != 0)
        NoteStdoutFailure(errno);
    else if (bFailedBefore)
        NoteStdoutFailure(nLastErrno);
    nErrno = g_nStdoutErrno.load();
    return nErrno == 0;
}

bool CConsole::StderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void CConsole::Print(std::FILE* pStream, const std::string& strText)
{
    // Reports for a standard output that was closed at the start are lost,
    // as they were meant to be: only a write of what the command was asked
    // for (a PDF, the help) fails on it.
    if (strText.empty() || (pStream == stdout && WasClosedAtStart(STDOUT_FILENO)))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    ClearProgressLocked();
    if (pStream == stdout && g_nStdoutErrno.load() != 0)
        return;
    errno = 0;
    bool bOk = std::fwrite(strText.data(), 1, strText.size(), pStream) == strText.size();
    bOk = std::fflush(pStream) == 0 && bOk;
    if (!bOk && pStream == stdout) {
        NoteStdoutFailure(errno);
        RequestStop();
    }
}

void CConsole::ClearProgressLocked()
{
    if (!m_bLineShown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_bLineShown = false;
}

std::string CConsole::ProgressText(long long nNowMs) const
{
    const ProgressSlot* pOldest = nullptr;
    // Among writes that have run 1000 ms or more the earliest start wins. At 7500, a start of 5000
    // qualifies with 2500 ms, one of 7000 does not yet.
    for (std::size_t i = 0; i < m_nSlots; ++i) {
        const ProgressSlot& slot = m_pSlots[i];
        if (slot.nState.load() == ProgressSlot::kWriting && nNowMs - slot.nStartMs.load() >= kProgressDelayMs &&
            (!pOldest || slot.nStartMs.load() < pOldest->nStartMs.load()))
            pOldest = &slot;
    }
    const std::size_t nJob = pOldest ? pOldest->nJob.load() : ProgressSlot::kNoJob;
    if (nJob == ProgressSlot::kNoJob)
        return std::string();

    std::string strText = "vellpdf: ";
    if (m_nJobs > 1)
        strText +=
            "[" + std::to_string(m_nDone.load(std::memory_order_relaxed)) + "/" + std::to_string(m_nJobs) + " done] ";
    strText += m_fnJobName(nJob) + ": ";
    long nRead = pOldest->nLinesRead.load(), nLines = pOldest->nLinesTotal.load();
    long nDrawn = pOldest->nPagesDrawn.load(), nPages = pOldest->nPagesTotal.load();
    // A line total of 0 means not known yet and counts as reading. With 40 of 40 lines read and 3
    // of 12 pages drawn the text is "40 lines read, 3/12 pages drawn".
    if (nRead < nLines || nLines == 0) {
        strText += std::to_string(nRead) + "/" + std::to_string(nLines) + " lines read";
    } else if (nPages == 0 || nDrawn < nPages) {
        strText += std::to_string(nLines) + " lines read, " + std::to_string(nDrawn) + "/" +
                   (nPages ? std::to_string(nPages) : std::string("?")) + " pages drawn";
    } else {
        strText += std::to_string(nPages) + " pages drawn, saving";
    }
    return strText;
}

void CConsole::ShowProgress()
{
    const std::size_t nWidth = TerminalWidth();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStop) {
        m_wake.wait_for(lock, kProgressInterval, [this] { return m_bStop; });
        if (m_bStop)
            break;
        std::string strText = ProgressText(NowMs());
        if (strText.empty()) {
            ClearProgressLocked();
            continue;
        }
        // The line must not wrap, since the erase sequence clears only the cursor's row. The limit
        // counts bytes, which errs on the short side: a kana takes three bytes but two columns.
        std::string strLine = "\r\033[K" + CutUtf8(strText, nWidth - 1);
        std::fputs(strLine.c_str(), stderr);
        std::fflush(stderr);
        m_bLineShown = true;
    }
}

}  // namespace vellcli
