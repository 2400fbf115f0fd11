#include "RenderCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "InputFile.h"
#include "Jobs.h"
#include "Passwords.h"
#include "StandardDescriptors.h"
#include "WriteJob.h"

namespace vellcli {

namespace {

// The same file, also through another spelling of its name or a link.
bool SameFile(const std::string& strA, const std::string& strB)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(strA, strB, ec))
        return true;
    fs::path a = fs::weakly_canonical(fs::absolute(strA, ec), ec);
    fs::path b = fs::weakly_canonical(fs::absolute(strB, ec), ec);
    return !ec && a == b;
}

// Whether writing strOutput would write into the file strFile: "-" is
// standard output, which may have been opened on a regular file.
bool Overwrites(const std::string& strOutput, const std::string& strFile)
{
    if (strFile.empty() || strFile == "-")
        return false;
    if (strOutput != "-")
        return SameFile(strOutput, strFile);
    struct stat out {
    }, file{};
    return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && ::stat(strFile.c_str(), &file) == 0 &&
           out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

// strError for a set of inputs and outputs that would overwrite each other
// or a password file.
bool CheckOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                  const std::vector<std::string>& passwordFiles, std::string& strError)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string strOutput = OutputDisplayName(outputs[i]);
        for (const std::string& strFile : passwordFiles) {
            if (Overwrites(outputs[i], strFile)) {
                strError = "the PDF " + strOutput;
                strError += " would overwrite the password file " + strFile;
                return false;
            }
        }
        for (const std::string& strInput : inputs) {
            if (Overwrites(outputs[i], strInput)) {
                strError = "the PDF " + strOutput;
                strError += " would overwrite the input " + strInput;
                return false;
            }
        }
        for (std::size_t k = 0; k < i; ++k) {
            if (SameFile(outputs[i], outputs[k])) {
                strError = inputs[k] + " and " + inputs[i] + " would both be written to " + outputs[i];
                return false;
            }
        }
    }
    return true;
}

JobReport RenderOne(const CliOptions& options, const Passwords& passwords, const std::string& strInput,
                    const std::string& strOutput, ProgressSlot& slot, std::atomic<bool>& bFontReported)
{
    JobReport report;
    const std::string strName = DisplayName(strInput);
    CInputLines lines;
    if (!ReadJobInput(options, strInput, lines, report, slot))
        return report;

    WriteOutcome outcome = RunWrite(options, passwords, strOutput, -1, lines, slot, WritePurpose::Render);
    const VellPDFToolsResult& result = outcome.result;
    if (result.nWritten) {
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
    if (outcome.bNoPages) {
        report.strErr += "vellpdf: " + DescribeNoPages(strName) + "\n";
        return report;
    }
    // A missing font fails every input alike: told once.
    const std::string strMissingFont = DescribeMissingFont(options, result);
    if (!strMissingFont.empty()) {
        if (!bFontReported.exchange(true))
            report.strErr += "vellpdf: " + strMissingFont + "\n";
        return report;
    }
    // A strict write names each line it fails for.
    report.strErr += DescribeStrictFindings(outcome, strName);
    report.strErr += DescribeWriteFailure(result, lines, strName, OutputDisplayName(strOutput), FailureForm::Messages);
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
    std::vector<std::string> outputs;
    for (const std::string& strInput : options.inputs) {
        if (strInput == "-" && options.strOutput.empty())
            return UsageError("reading standard input (-) needs -o OUTPUT");
        outputs.push_back(options.strOutput.empty() ? PdfNameFor(strInput) : options.strOutput);
    }
    std::string strError;
    if (!CheckOutputs(options.inputs, outputs, {options.strOwnerPasswordFile, options.strUserPasswordFile}, strError))
        return UsageError(strError);
    if (options.strOutput == "-" && WasClosedAtStart(STDOUT_FILENO)) {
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
    return RunInputJobs(options, strWarning, [&](std::size_t i, ProgressSlot& slot) {
        return RenderOne(options, passwords, options.inputs[i], outputs[i], slot, bFontReported);
    });
}

}  // namespace vellcli
