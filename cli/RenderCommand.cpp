#include "RenderCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "FileIdentity.h"
#include "InputFile.h"
#include "Jobs.h"
#include "Json.h"
#include "Passwords.h"
#include "StandardDescriptors.h"
#include "Stop.h"
#include "WriteJob.h"

namespace vellcli {

namespace {

// The PDF of strInput: that of -o, or of --output-dir, or next to it.
std::string OutputFor(const CliOptions& options, const std::string& strInput)
{
    if (!options.strOutput.empty())
        return options.strOutput;
    std::string strPdf = PdfNameFor(strInput);
    if (options.strOutputDir.empty())
        return strPdf;
    const std::string::size_type nSlash = strPdf.find_last_of('/');
    if (nSlash != std::string::npos)
        strPdf.erase(0, nSlash + 1);
    const std::string& strDir = options.strOutputDir;
    return strDir + (strDir.back() == '/' ? "" : "/") + strPdf;
}

// The identity of the file that standard output writes into, when it is a
// regular file.
bool StdoutIdentity(FileIdentity& id)
{
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id.bExists = true;
    id.nDevice = st.st_dev;
    id.nInode = st.st_ino;
    return true;
}

// strError for outputs that would overwrite an input, a password file or
// each other: each path is looked up once, whatever the number of inputs.
bool CheckOutputs(const CliOptions& options, std::string& strError)
{
    // Each file by the first of the paths that name it.
    CFileIdentities identities;
    const std::string* passwordFiles[] = {&options.strOwnerPasswordFile, &options.strUserPasswordFile};
    CFileSet passwords, inputs, outputs;
    for (std::size_t k = 0; k < 2; ++k) {
        if (!passwordFiles[k]->empty() && *passwordFiles[k] != "-")
            passwords.Add(identities.Of(*passwordFiles[k]), k);
    }
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        if (!options.inputs[i].empty() && options.inputs[i] != "-")
            inputs.Add(identities.Of(options.inputs[i]), i);
    }
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string strOutput = OutputFor(options, options.inputs[i]);
        FileIdentity id;
        // "-" is standard output, which may have been opened on a regular file.
        if (strOutput != "-")
            id = identities.Of(strOutput);
        else if (!StdoutIdentity(id))
            continue;
        if (const std::size_t* pk = passwords.Find(id)) {
            strError =
                "the PDF " + OutputDisplayName(strOutput) + " would overwrite the password file " + *passwordFiles[*pk];
            return false;
        }
        if (const std::size_t* pk = inputs.Find(id)) {
            strError = "the PDF " + OutputDisplayName(strOutput) + " would overwrite the input " + options.inputs[*pk];
            return false;
        }
        const std::size_t k = outputs.Add(std::move(id), i);
        if (k != i) {
            strError = options.inputs[k] + " and " + options.inputs[i] + " would both be written to " + strOutput;
            return false;
        }
    }
    return true;
}

// strError when the folder of --output-dir is none.
bool CheckOutputDir(const std::string& strDir, std::string& strError)
{
    struct stat st {};
    const int nErrno = ::stat(strDir.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (nErrno == 0)
        return true;
    strError = "--output-dir " + strDir + ": " + std::strerror(nErrno);
    return false;
}

// What a render job tells beyond its report, for --report json: of the PDF
// written, 0 when none was.
struct RenderFacts {
    long nPages = 0;
    long nDropped = 0;
    long long nBytes = 0;
    bool bSkipped = false;
};

// The lines of strLines, each without its "vellpdf: ", joined by newlines.
std::string WithoutPrefix(const std::string& strLines)
{
    const std::string strPrefix = "vellpdf: ";
    std::string strText;
    std::string::size_type nStart = 0;
    while (nStart < strLines.size()) {
        std::string::size_type nEnd = strLines.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strLines.size();
        if (strLines.compare(nStart, strPrefix.size(), strPrefix) == 0)
            nStart += strPrefix.size();
        if (!strText.empty())
            strText += '\n';
        strText.append(strLines, nStart, nEnd - nStart);
        nStart = nEnd + 1;
    }
    return strText;
}

// Whether the PDF strOutput is up to date, as make decides: it exists and
// is not older than strInput, to the nanosecond.
bool UpToDate(const std::string& strInput, const std::string& strOutput)
{
    struct stat input {
    }, output{};
    if (::stat(strOutput.c_str(), &output) != 0 || ::stat(strInput.c_str(), &input) != 0)
        return false;
    const timespec& in = input.st_mtim;
    const timespec& out = output.st_mtim;
    return out.tv_sec > in.tv_sec || (out.tv_sec == in.tv_sec && out.tv_nsec >= in.tv_nsec);
}

JobReport RenderOne(const CliOptions& options, const Passwords& passwords, const std::string& strInput,
                    const std::string& strOutput, ProgressSlot& slot, std::atomic<bool>& bFontReported,
                    RenderFacts& facts)
{
    JobReport report;
    const std::string strName = DisplayName(strInput);
    CInputLines lines;
    if (!ReadJobInput(options, strInput, lines, report, slot))
        return report;

    WriteOutcome outcome = RunWrite(options, passwords, strOutput, -1, lines, slot, WritePurpose::Render);
    const VellPDFToolsResult& result = outcome.result;
    if (result.nWritten) {
        facts.nPages = outcome.nPages;
        facts.nDropped = outcome.nDropped;
        struct stat st {};
        if (strOutput != "-" && ::stat(strOutput.c_str(), &st) == 0)
            facts.nBytes = static_cast<long long>(st.st_size);
        if (strOutput != "-")
            report.strOut = strOutput + "\n";
        if (result.szReason[0])
            report.strErr += "vellpdf: warning: " + OutputDisplayName(strOutput) + ": " + result.szReason + "\n";
        if (outcome.nDropped > 0) {
            report.strErr += "vellpdf: warning: " + strName + ": " + std::to_string(outcome.nDropped) +
                             (outcome.nDropped == 1 ? " line" : " lines") + " not drawn (" +
                             CheckCommandFor(options, strInput) + " lists them)\n";
        }
        return report;
    }
    report.bOk = false;
    report.strCode = result.pszCode[0] ? result.pszCode : kCodeFailed;
    std::string strLines;
    const std::string strMissingFont = DescribeMissingFont(options, result);
    if (outcome.bNoPages) {
        strLines = "vellpdf: " + DescribeNoPages(strName) + "\n";
    } else if (!strMissingFont.empty()) {
        strLines = "vellpdf: " + strMissingFont + "\n";
        report.strMessage = WithoutPrefix(strLines);
        // A missing font fails every input alike: told once.
        if (!bFontReported.exchange(true))
            report.strErr += strLines;
        return report;
    } else {
        // A strict write names each line it fails for.
        strLines = DescribeStrictFindings(outcome, strName) +
                   DescribeWriteFailure(result, lines, strName, OutputDisplayName(strOutput), FailureForm::Messages);
    }
    report.strErr += strLines;
    report.strMessage = WithoutPrefix(strLines);
    return report;
}

long long NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The job of input i: skipped with --update when its PDF is up to date,
// else rendered; with --report json its JSON line instead of the PDF's name.
JobReport RenderJob(const CliOptions& options, const Passwords& passwords, std::size_t i, ProgressSlot& slot,
                    std::atomic<bool>& bFontReported, std::atomic<std::size_t>& nSkipped)
{
    const long long nStart = NowMicroseconds();
    const std::string& strInput = options.inputs[i];
    const std::string strOutput = OutputFor(options, strInput);
    JobReport report;
    RenderFacts facts;
    if (options.bUpdate && UpToDate(strInput, strOutput)) {
        facts.bSkipped = true;
        ++nSkipped;
    } else if (!options.bJsonReport) {
        return RenderOne(options, passwords, strInput, strOutput, slot, bFontReported, facts);
    } else {
        // Whatever ends the job, its input gets its line.
        try {
            report = RenderOne(options, passwords, strInput, strOutput, slot, bFontReported, facts);
        } catch (const std::exception& e) {
            report = JobReport();
            report.bOk = false;
            report.strErr = std::string("vellpdf: ") + e.what() + "\n";
            report.strCode = kCodeFailed;
            report.strMessage = e.what();
        }
    }
    if (!options.bJsonReport)
        return report;
    report.strOut.clear();  // stdout has the JSON
    CJsonObject json;
    json.AddString("input", strInput)
        .AddNumber("index", static_cast<long long>(i))
        .AddString("output", strOutput)
        .AddBool("ok", report.bOk)
        .AddNumber("pages", facts.nPages)
        .AddNumber("bytes", facts.nBytes)
        .AddNumber("dropped", facts.nDropped)
        .AddThousandths("ms", NowMicroseconds() - nStart)
        .AddBool("skipped", facts.bSkipped);
    if (!report.bOk)
        json.AddString("code", report.strCode).AddString("message", report.strMessage);
    report.strNow = json.Line();
    return report;
}

}  // namespace

std::string PdfNameFor(const std::string& strInput)
{
    std::string::size_type nBase = strInput.find_last_of('/');
    nBase = nBase == std::string::npos ? 0 : nBase + 1;
    std::string::size_type nDot = strInput.find_last_of('.');
    if (nDot != std::string::npos && nDot > nBase)
        return strInput.substr(0, nDot) + ".pdf";
    return strInput + ".pdf";
}

int RunRender(const CliOptions& options)
{
    if (!options.strOutput.empty() && options.inputs.size() != 1)
        return UsageError("-o names the PDF of a single INPUT; without it each INPUT gets its own");
    for (const std::string& strInput : options.inputs) {
        if (strInput == "-" && options.strOutput.empty())
            return UsageError("reading standard input (-) needs -o OUTPUT");
    }
    std::string strError;
    if (!options.strOutputDir.empty() && !CheckOutputDir(options.strOutputDir, strError))
        return UsageError(strError);
    if (!CheckOutputs(options, strError))
        return UsageError(strError);
    // The PDF or the report that standard output was asked for.
    if ((options.strOutput == "-" || options.bJsonReport) && WasClosedAtStart(STDOUT_FILENO)) {
        std::fprintf(stderr, "vellpdf: cannot write to standard output: %s\n", std::strerror(EBADF));
        return kExitFailed;
    }
    Passwords passwords;
    int nStatus = kExitOk;
    if (!ReadPasswords(options, passwords, nStatus))
        return nStatus;
    std::string strWarning;
    const bool bEncrypted = !passwords.strOwner.IsEmpty() || !passwords.strUser.IsEmpty();
    if (options.nPermission != -1 && !bEncrypted)
        strWarning = "vellpdf: warning: --permission applies only to an encrypted PDF; without a password the PDF is "
                     "written unencrypted\n";
    // Readers that keep the padding of AES-encrypted strings misread the
    // CIDSystemInfo of a font that is not embedded, and with it the text.
    if (bEncrypted && options.bAes256 && !options.bEmbedFonts)
        strWarning += "vellpdf: warning: some readers lose the text of fonts that are not embedded in an "
                      "AES-encrypted PDF; leave out --no-embed-fonts, or use --encryption rc4-128\n";
    std::atomic<bool> bFontReported{false};
    std::atomic<std::size_t> nSkipped{0};
    nStatus = RunInputJobs(options, strWarning, [&](std::size_t i, ProgressSlot& slot) {
        return RenderJob(options, passwords, i, slot, bFontReported, nSkipped);
    });
    if (nSkipped > 0 && !StopRequested())
        std::fprintf(stderr, "vellpdf: %zu of %zu INPUTs skipped: their PDFs are up to date\n", nSkipped.load(),
                     options.inputs.size());
    return nStatus;
}

}  // namespace vellcli
