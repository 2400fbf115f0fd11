#include "CheckCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "InputFile.h"
#include "Jobs.h"
#include "Passwords.h"
#include "WriteJob.h"

namespace vellcli {

namespace {

// The file of the trial write, in $TMPDIR, written through its descriptor:
// without a name from the start (O_TMPFILE), or where the file system
// cannot, unlinked as soon as it is made, so that whatever ends the process
// leaves nothing behind. Closed with the object.
class CTrialFile {
public:
    CTrialFile()
    {
        const char* pszDir = std::getenv("TMPDIR");
        m_strDir = pszDir && *pszDir ? pszDir : "/tmp";
        m_fd = ::open(m_strDir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            m_nErrno = errno;
            return;
        }
        std::string strPattern = m_strDir + "/vellpdf-check-XXXXXX.pdf";
        m_fd = ::mkostemps(strPattern.data(), 4, O_CLOEXEC);
        if (m_fd < 0)
            m_nErrno = errno;
        else
            ::unlink(strPattern.c_str());
    }
    ~CTrialFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CTrialFile(const CTrialFile&) = delete;
    CTrialFile& operator=(const CTrialFile&) = delete;

    // -1 when no file could be made; Errno() then says why.
    int Descriptor() const { return m_fd; }
    int Errno() const { return m_nErrno; }
    // The folder of the file, for messages.
    const std::string& Folder() const { return m_strDir; }

private:
    std::string m_strDir;
    int m_fd = -1;
    int m_nErrno = 0;
};

std::string Plural(long n, const char* pszWord)
{
    return std::to_string(n) + " " + pszWord + (n == 1 ? "" : "s");
}

JobReport CheckOne(const CliOptions& options, const Passwords& passwords, const std::string& strInput,
                   ProgressSlot& slot, std::atomic<bool>& bFontReported)
{
    JobReport report;
    const std::string strName = DisplayName(strInput);
    CInputLines lines;
    if (!ReadJobInput(options, strInput, lines, report, slot))
        return report;

    CTrialFile trial;
    if (trial.Descriptor() < 0) {
        slot.Finish();
        report.strErr +=
            "vellpdf: " + strName + ": cannot make a file for the trial write: " + std::strerror(trial.Errno()) + "\n";
        report.bOk = false;
        return report;
    }
    const std::string strTrialName = "the trial file in " + trial.Folder();
    WriteOutcome outcome =
        RunWrite(options, passwords, strTrialName, trial.Descriptor(), lines, slot, WritePurpose::Check);
    const VellPDFToolsResult& result = outcome.result;
    // Without the fonts nothing is learnt of the input: the command fails,
    // as render does, and says so once.
    const std::string strMissingFont = DescribeMissingFont(options, result);
    if (!strMissingFont.empty()) {
        if (!bFontReported.exchange(true))
            report.strErr += "vellpdf: " + strMissingFont + "\n";
        report.bOk = false;
        return report;
    }

    long nProblems = static_cast<long>(outcome.dropped.size());
    if (options.bStrict) {
        // The lines that fail a strict write; the failure is theirs, and
        // is told only when no line is to blame (no page).
        report.strOut += DescribeStrictFindings(outcome, strName);
        if (!result.nWritten && outcome.dropped.empty()) {
            report.strOut += DescribeWriteFailure(result, lines, strName, strTrialName, FailureForm::Finding);
            ++nProblems;
        }
    } else {
        for (const DroppedLine& dropped : outcome.dropped)
            report.strOut +=
                strName + ":" + std::to_string(dropped.nLineIndex + 1) + ": dropped: " + dropped.strReason + "\n";
        if (!result.nWritten) {
            report.strOut += DescribeWriteFailure(result, lines, strName, strTrialName, FailureForm::Finding);
            ++nProblems;
        }
    }
    // render writes no document without pages.
    if (result.nWritten && outcome.nPagesTotal == 0) {
        report.strOut += DescribeNoPages(strName) + "\n";
        ++nProblems;
    }
    if (nProblems == 0) {
        report.strOut += strName + ": ok (" + Plural(static_cast<long>(lines.GetCount()), "line") + ", " +
                         Plural(outcome.nPages, "page") + ")\n";
    } else {
        report.strOut += strName + ": " + Plural(nProblems, "problem") + "\n";
        report.bOk = false;
    }
    return report;
}

}  // namespace

int RunCheck(const CliOptions& options)
{
    Passwords passwords;
    int nStatus = kExitOk;
    if (!ReadPasswords(options, passwords, nStatus))
        return nStatus;
    std::atomic<bool> bFontReported{false};
    return RunInputJobs(options, "", [&](std::size_t i, ProgressSlot& slot) {
        return CheckOne(options, passwords, options.inputs[i], slot, bFontReported);
    });
}

}  // namespace vellcli
