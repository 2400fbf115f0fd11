#include "RenderCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "FileIdentity.h"
#include "InputFile.h"
#include "Jobs.h"
#include "Passwords.h"
#include "StandardDescriptors.h"
#include "WriteJob.h"

namespace vellcli {

namespace {

// The PDF of strInput: that of -o, or next to it.
std::string OutputFor(const CliOptions& options, const std::string& strInput)
{
    return options.strOutput.empty() ? PdfNameFor(strInput) : options.strOutput;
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
    for (const std::string& strInput : options.inputs) {
        if (strInput == "-" && options.strOutput.empty())
            return UsageError("reading standard input (-) needs -o OUTPUT");
    }
    std::string strError;
    if (!CheckOutputs(options, strError))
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
        return RenderOne(options, passwords, options.inputs[i], OutputFor(options, options.inputs[i]), slot,
                         bFontReported);
    });
}

}  // namespace vellcli
