#include "CheckCommand.h"

#include <unistd.h>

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

// A file for the trial write, removed with the object.
class CTrialFile {
public:
    CTrialFile()
    {
        const char* pszDir = std::getenv("TMPDIR");
        std::string strPattern = std::string(pszDir && *pszDir ? pszDir : "/tmp") + "/vellpdf-check-XXXXXX.pdf";
        int fd = ::mkstemps(strPattern.data(), 4);
        if (fd < 0) {
            m_nErrno = errno;
            return;
        }
        // Closed at once: the writer opens the file itself and must find it
        // unlocked.
        ::close(fd);
        m_strPath = strPattern;
    }
    ~CTrialFile()
    {
        if (!m_strPath.empty())
            ::unlink(m_strPath.c_str());
    }
    CTrialFile(const CTrialFile&) = delete;
    CTrialFile& operator=(const CTrialFile&) = delete;

    // Empty when no file could be made; Errno() then says why.
    const std::string& Path() const { return m_strPath; }
    int Errno() const { return m_nErrno; }

private:
    std::string m_strPath;
    int m_nErrno = 0;
};

std::string Plural(long n, const char* pszWord)
{
    return std::to_string(n) + " " + pszWord + (n == 1 ? "" : "s");
}

JobReport CheckOne(const CliOptions& options, const Passwords& passwords, const std::string& strInput,
                   ProgressSlot& slot)
{
    JobReport report;
    const std::string strName = DisplayName(strInput);
    CInputLines lines;
    if (!ReadJobInput(options, strInput, lines, report, slot))
        return report;

    CTrialFile trial;
    if (trial.Path().empty()) {
        slot.Finish();
        report.strErr +=
            "vellpdf: " + strName + ": cannot make a file for the trial write: " + std::strerror(trial.Errno()) + "\n";
        report.bOk = false;
        return report;
    }
    WriteOutcome outcome = RunWrite(options, passwords, trial.Path(), lines, slot, true);

    for (const DroppedLine& dropped : outcome.dropped)
        report.strOut +=
            strName + ":" + std::to_string(dropped.nLineIndex + 1) + ": dropped: " + dropped.strReason + "\n";
    const VellPDFToolsResult& result = outcome.result;
    if (!result.nWritten)
        report.strOut +=
            DescribeWriteFailure(result, lines, strName, "the trial file " + trial.Path(), FailureForm::Finding);

    long nProblems = static_cast<long>(outcome.dropped.size()) + (result.nWritten ? 0 : 1);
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
    return RunInputJobs(options, "", [&](std::size_t i, ProgressSlot& slot) {
        return CheckOne(options, passwords, options.inputs[i], slot);
    });
}

}  // namespace vellcli
