// One write through the library's tools interface, with its progress and
// the lines the renderer dropped.
#ifndef VELLPDF_CLI_WRITEJOB_H
#define VELLPDF_CLI_WRITEJOB_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <vellpdf/VellPDFTools.h>

#include "Console.h"
#include "InputLines.h"
#include "Jobs.h"
#include "Options.h"
#include "Passwords.h"

namespace vellcli {

struct DroppedLine {
    long nLineIndex;  // zero-based
    std::string strReason;
};

struct WriteOutcome {
    VellPDFToolsResult result;
    std::vector<DroppedLine> dropped;  // for check
    long nDropped = 0;                 // lines dropped
    long nPages = 0;                   // pages drawn
    long nPagesTotal = -1;             // pages of the document; -1 until counted
    // For render: the write was stopped because the document has no page.
    bool bNoPages = false;
};

// What a write is for.
enum class WritePurpose {
    // The PDF the user asked for: a document without pages is stopped
    // before anything is written.
    Render,
    // check's trial write: every dropped line is kept, a document without
    // pages is written as any other.
    Check,
};

// The codes of failures: of the library, and of the command for what fails
// before the library writes (an input that cannot be read or decoded).
extern const char* const kCodeCannotOpen;  // "EVP010": a file could not be opened or read
extern const char* const kCodeFailed;      // "EVP020": any other failure

// Reads the passwords of options (see GetPasswords). On failure nStatus is
// the exit status: that of a usage error, whose message is printed, or
// kExitFailed when a stop was requested meanwhile.
bool ReadPasswords(const CliOptions& options, Passwords& passwords, int& nStatus);

// Runs fnJob(i, slot) for each INPUT i of options, options.nJobs at a time,
// each with the progress slot of the thread that runs it, taken up for its
// input, and prints the reports in input order (see RunJobs); strWarning,
// unless empty, goes to stderr before them. kExitOk when every job was ok,
// else kExitFailed.
int RunInputJobs(const CliOptions& options, const std::string& strWarning,
                 const std::function<JobReport(std::size_t, ProgressSlot&)>& fnJob);

// Reads the input of a job into lines. On failure the message goes to
// report (marked failed, with its code and message) and the progress slot
// is finished; on success the warnings about the input go to report.
bool ReadJobInput(const CliOptions& options, const std::string& strInput, CInputLines& lines, JobReport& report,
                  ProgressSlot& slot);

// Writes lines into strOutput ("-": standard output), or when nDescriptor
// is 0 or more into that open descriptor, which strOutput then only names,
// with the colour mode and permission of options and the given passwords,
// keeping slot up to date. A stop request ends the write, which then fails.
WriteOutcome RunWrite(const CliOptions& options, const Passwords& passwords, const std::string& strOutput,
                      int nDescriptor, const CInputLines& lines, ProgressSlot& slot, WritePurpose purpose);

// The message, without "vellpdf: ", for a write that failed because a font
// to embed is not installed: what was looked for and the ways out
// ("font not installed: IPAGothic (install fonts-ipafont-gothic and
// fonts-ipafont-mincho, or use --no-embed-fonts)"); empty for any other
// outcome. The same for every input, so the command tells it once.
std::string DescribeMissingFont(const CliOptions& options, const VellPDFToolsResult& result);

// The check command that lists what render dropped from strInput: "vellpdf
// check in.tsv", with the options that change how the input is read.
std::string CheckCommandFor(const CliOptions& options, const std::string& strInput);

// How the command says that an input has no page: "in.tsv: no ■Page record".
std::string DescribeNoPages(const std::string& strInputName);

// The lines that a strict write heard of, each "INPUT:N: REASON" and a
// newline, in order; empty when there were none.
std::string DescribeStrictFindings(const WriteOutcome& outcome, const std::string& strInputName);

// "libharu error 0x1054 HPDF_PAGE_INVALID_SIZE", with the detail where it
// helps ("(No such file or directory)" for a file that cannot be opened,
// "(Broken pipe)" for a failed write).
std::string DescribeLibharuError(unsigned long nErrorNo, unsigned long nDetailNo);

// The name of an output in messages: "<stdout>" for "-".
std::string OutputDisplayName(const std::string& strOutput);

// The two forms of the report of a failed write.
enum class FailureForm {
    // For stderr, as render reports: "vellpdf: CODE: MESSAGE (FILE)", FILE
    // the output or, when an image or font file could not be opened, that
    // file; and when libharu or an image tells more a second line "vellpdf:
    // WHERE: WHY".
    Messages,
    // One line "WHERE: WHY", among the findings that check lists.
    Finding,
};

// The lines, each ending in a newline, that report the failed write of the
// input strInputName into strOutputName: the command reports a failed write
// only through these. WHERE: WHY is "INPUT:N: the write fails on this line:
// WHY" when libharu failed on the item of a line, and WHY ends with the
// value that fails the whole write where the record and the error tell it (a
// page size, a shade, a font size). Otherwise nothing in the input is to
// blame (the output file, the passwords, saving): "INPUT: writing OUTPUT
// fails: WHY". WHY is the reason an image cannot be drawn, else libharu's
// error, or the code and message of the failure when it was not libharu's.
std::string DescribeWriteFailure(const VellPDFToolsResult& result, const CInputLines& lines,
                                 const std::string& strInputName, const std::string& strOutputName, FailureForm form);

}  // namespace vellcli

#endif
