/*
 * Carries a command's inputs through the library and words what comes back. RunInputJobs gives
 * each job a ProgressSlot; a render job fills its lines with ReadJobInput and hands them to
 * RunWrite. While the library works, it calls back into OnLineDropped, OnLinesRead, OnPageDrawn
 * and ShouldStop, which share one WriteContext and through it update the slot and the
 * WriteOutcome. The Describe functions run after the write and only build text from that outcome;
 * printing is left to their callers.
 */
#include "WriteJob.h"

#include "Encoding.h"
#include "InputFile.h"
#include "Stop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace vellcli {

namespace {

// libharu's numbers for a file it cannot open and for a failed write; the
// detail of both is errno.
const unsigned long kHpdfFileOpenError = 0x1017;
const unsigned long kHpdfFileIoError = 0x1016;

// Values of a record that libharu refuses, failing the whole write, by the
// record keyword (CP932) and libharu's error.
struct FailingValue {
    // Compared with the whole first token of the input line, so it must hold the same CP932 bytes
    // as the lines, not UTF-8.
    const char* pszKeyword;
    unsigned long nErrorNo;
    const char* pszValue;
};

// Matched by keyword and error together, since neither is enough: 0x1056 stands here for Box,
// Circle and String, and String has three errors. The literals are split after \x9f because a hex
// escape takes in every hex digit that follows, and the B of Box or the C of Circle would be one.
const FailingValue kFailingValues[] = {
    {"\x81\xa1Page", 0x1054, "a page height or width outside 3 to 14400 points (10.6 to 50800 tenths of a millimetre)"},
    {"\x81\x9f"
     "Box",
     0x1056, "a shade outside 0 to 100 in monochrome output"},
    {"\x81\x9f"
     "Circle",
     0x1056, "an arc of 360 degrees or more, or an angle beyond 1000000 degrees"},
    {"\x81\x9f"
     "String",
     0x1050, "a size of 0 or less, or above 600 points (21166 hundredths of a millimetre)"},
    {"\x81\x9f"
     "String",
     0x1039, "a height or width percentage of 0"},
    {"\x81\x9f"
     "String",
     0x1056, "a character spacing outside -30 to 300 points (the pitch against the size, in horizontal writing)"},
};

// The first token of a line: its record keyword.
std::string_view Keyword(std::string_view line)
{
    // Works on the bytes of CP932 text: the second byte of a double-byte character is 0x40 or
    // above, so half a character is never taken for a space.
    auto IsSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t nStart = 0;
    while (nStart < line.size() && IsSpace(line[nStart]))
        ++nStart;
    std::size_t nEnd = nStart;
    while (nEnd < line.size() && !IsSpace(line[nEnd]))
        ++nEnd;
    // A view into the caller's line, valid only as long as that text. A blank line gives an empty
    // keyword, which matches no record.
    return line.substr(nStart, nEnd - nStart);
}

// The file an image or a font reason names ("image cannot be opened: FILE:
// ERROR"), or empty for any other reason.
std::string FileThatCannotBeOpened(const char* pszReason)
{
    const std::string_view reason(pszReason);
    for (std::string_view what : {"image cannot be opened: ", "font file cannot be opened: "}) {
        if (reason.substr(0, what.size()) != what)
            continue;
        // The error follows the last ": "; a reason cut short may have lost
        // it, and then the rest is all the name there is.
        std::string_view name = reason.substr(what.size());
        // The last ": " is sought because a file name may hold one itself: "a: b.png: No such file
        // or directory" gives "a: b.png".
        const std::size_t nError = name.rfind(": ");
        if (nError != std::string_view::npos && nError > 0)
            name = name.substr(0, nError);
        return std::string(name);
    }
    return std::string();
}

// What the callbacks get as pContext. It owns nothing: slot and outcome belong to RunWrite's
// caller and to RunWrite, and must outlive the library call.
struct WriteContext {
    ProgressSlot* pSlot;
    WriteOutcome* pOutcome;
    WritePurpose purpose;
    // Whether each dropped line is kept (check, and a strict write, which
    // names them).
    bool bCollectDropped;
};

// Counts each dropped line even when its text is not kept, since a plain render still warns with
// the number. nLineIndex counts from 0; a missing reason becomes "dropped".
void OnLineDropped(void* pContext, long nLineIndex, const char* pszReason)
{
    auto* pWrite = static_cast<WriteContext*>(pContext);
    ++pWrite->pOutcome->nDropped;
    if (pWrite->bCollectDropped)
        pWrite->pOutcome->dropped.push_back({nLineIndex, pszReason ? pszReason : "dropped"});
}

// Relaxed stores set no order between the two counters: a thread that reads them may see a new
// count beside an old total.
void OnLinesRead(void* pContext, long nRead, long nTotal)
{
    ProgressSlot* pSlot = static_cast<WriteContext*>(pContext)->pSlot;
    pSlot->nLinesTotal.store(nTotal, std::memory_order_relaxed);
    pSlot->nLinesRead.store(nRead, std::memory_order_relaxed);
}

// Also feeds ShouldStop, which takes a total still at 0 as an input without pages. nPages keeps
// the last count reported, so after a stopped write it is the pages drawn so far.
void OnPageDrawn(void* pContext, long nDrawn, long nTotal)
{
    auto* pWrite = static_cast<WriteContext*>(pContext);
    pWrite->pSlot->nPagesTotal.store(nTotal, std::memory_order_relaxed);
    pWrite->pSlot->nPagesDrawn.store(nDrawn, std::memory_order_relaxed);
    pWrite->pOutcome->nPages = nDrawn;
    pWrite->pOutcome->nPagesTotal = nTotal;
}

// Returns 1 to have the library give up the write. The page test comes before the stop test, so an
// input without pages is marked as such even when a stop is pending. Only Render ends on it; a
// check goes on through the input.
int ShouldStop(void* pContext)
{
    auto* pWrite = static_cast<WriteContext*>(pContext);
    // The pages are counted before the first is drawn and anything written.
    if (pWrite->purpose == WritePurpose::Render && pWrite->pOutcome->nPagesTotal == 0) {
        pWrite->pOutcome->bNoPages = true;
        return 1;
    }
    return StopRequested() ? 1 : 0;
}

// Must match the start of the library's reason to the letter: DescribeMissingFont knows a missing
// font by this text alone.
const char* const kFontNotInstalled = "font not installed: ";

// The faces whose fonts are found through fontconfig, by family.
struct DefaultFont {
    const char* pszFamily;
    const char* pszFace;     // of --font FACE=FILE
    const char* pszPackage;  // Debian's
};
// DescribeMissingFont names entries 0 and 1 by index when it suggests both packages; a further row
// would not appear in that message.
const DefaultFont kDefaultFonts[] = {
    {"IPAGothic", "gothic", "fonts-ipafont-gothic"},
    {"IPAMincho", "mincho", "fonts-ipafont-mincho"},
};

}  // namespace

// For an input that cannot be read. Other input failures get kCodeFailed, as does a failed render
// for which the library gives no code.
const char* const kCodeCannotOpen = "EVP010";
const char* const kCodeFailed = "EVP020";

// Sets nStatus only on failure; the caller then returns it as the exit status.
bool ReadPasswords(const CliOptions& options, Passwords& passwords, int& nStatus)
{
    std::string strError;
    if (GetPasswords(options, passwords, strError))
        return true;
    // After a requested stop the failure is not put down to the options: strError is dropped and
    // the run simply counts as failed.
    nStatus = StopRequested() ? kExitFailed : UsageError(strError);
    return false;
}

int RunInputJobs(const CliOptions& options, const std::string& strWarning,
                 const std::function<JobReport(std::size_t, ProgressSlot&)>& fnJob)
{
    const std::size_t nJobs = options.inputs.size();
    // One slot for each thread that runs jobs, taken up by each of its jobs.
    const std::size_t nSlots = std::min<std::size_t>(nJobs, static_cast<std::size_t>(std::max(options.nJobs, 1)));
    // Declared before the console, which holds a bare pointer to the slots: locals go in reverse
    // order, so the console is gone before its slots are.
    std::unique_ptr<ProgressSlot[]> slots(new ProgressSlot[nSlots]);
    CConsole console(CConsole::StderrIsTerminal(), slots.get(), nSlots, nJobs,
                     [&](std::size_t i) { return DisplayName(options.inputs[i]); });
    if (!strWarning.empty())
        console.Print(stderr, strWarning);
    bool bAllOk = RunJobs(nJobs, options.nJobs, console, [&](std::size_t i, std::size_t nWorker) {
        // Indexed by worker, not by input, so nWorker must stay below nSlots: 3 inputs with 8 jobs
        // allowed make 3 slots. Begin comes before the job, as the slot may still hold the
        // previous input's progress.
        ProgressSlot& slot = slots[nWorker];
        slot.Begin(i);
        return fnJob(i, slot);
    });
    return bAllOk ? kExitOk : kExitFailed;
}

// On failure the report is complete and the caller returns it as it is; warnings gathered until
// then are left out. On success warnings go to strErr and the job stays ok.
bool ReadJobInput(const CliOptions& options, const std::string& strInput, CInputLines& lines, JobReport& report,
                  ProgressSlot& slot)
{
    std::string strError;
    std::vector<InputWarning> warnings;
    bool bUnreadable = false;
    if (!ReadInput(strInput, options.encoding, options.unmappable, lines, strError, warnings, bUnreadable)) {
        // RunWrite, which otherwise finishes the slot, is not reached after this failure.
        slot.Finish();
        report.strErr = "vellpdf: " + strError + "\n";
        report.bOk = false;
        report.strCode = bUnreadable ? kCodeCannotOpen : kCodeFailed;
        report.strMessage = strError;
        return false;
    }
    for (const InputWarning& warning : warnings) {
        report.strErr += "vellpdf: warning: " + DisplayName(strInput) +
                         (warning.strPlace.empty() ? "" : ":" + warning.strPlace) + ": " + warning.strText + "\n";
    }
    return true;
}

// Reports failure only through the outcome: callers look at result.nWritten. The strings of
// options are passed as bare pointers, so options must not change during the call.
WriteOutcome RunWrite(const CliOptions& options, const Passwords& passwords, const std::string& strOutput,
                      int nDescriptor, const CInputLines& lines, ProgressSlot& slot, WritePurpose purpose)
{
    WriteOutcome outcome;
    WriteContext context{&slot, &outcome, purpose, purpose == WritePurpose::Check || options.bStrict};
    VellPDFToolsObserver observer;
    observer.pContext = &context;
    observer.pfnLineDropped = &OnLineDropped;
    observer.pfnLinesRead = &OnLinesRead;
    observer.pfnPageDrawn = &OnPageDrawn;
    observer.pfnShouldStop = &ShouldStop;
    VellPDFToolsOptions toolsOptions;
    // A descriptor from the caller wins over strOutput: 5 stays 5 even with "-". Without one, "-"
    // gives standard output and a path gives -1.
    toolsOptions.nOutputDescriptor = nDescriptor >= 0 ? nDescriptor : strOutput == "-" ? STDOUT_FILENO : -1;
    toolsOptions.bCompress = options.bCompress ? 1 : 0;
    toolsOptions.nEncryption = options.bAes256 ? VELLPDF_TOOLS_AES_256 : VELLPDF_TOOLS_RC4_128;
    toolsOptions.nMaxImageBytes = options.nMaxImageBytes;
    toolsOptions.bEmbedFonts = options.bEmbedFonts ? 1 : 0;
    toolsOptions.pszGothicFontFile = options.strGothicFontFile.c_str();
    toolsOptions.pszMinchoFontFile = options.strMinchoFontFile.c_str();
    toolsOptions.pszTitle = options.strTitle.c_str();
    toolsOptions.pszAuthor = options.strAuthor.c_str();
    toolsOptions.pszSubject = options.strSubject.c_str();
    toolsOptions.pszKeywords = options.strKeywords.c_str();
    toolsOptions.bCreationDate = options.bCreationDate ? 1 : 0;
    toolsOptions.nCreationTime = options.nCreationTime;
    toolsOptions.bStrict = options.bStrict ? 1 : 0;

    slot.Start();
    const VellPDFToolsLines toolsLines = lines.ForLibrary();
    VellPDFToolsWriteLines(options.bColor ? 1 : 0, strOutput.c_str(), &toolsLines,
                           static_cast<VELLPDF_PERMISSION>(options.nPermission), passwords.strOwner, passwords.strUser,
                           &observer, &toolsOptions, &outcome.result);
    slot.Finish();
    return outcome;
}

// Empty for every other failure, which RenderOne uses to tell the cases apart. With a gothic file
// given, a reason starting "font not installed: IPAMincho" yields "font not installed: IPAMincho
// (install fonts-ipafont-mincho, or use --font mincho=FILE)".
std::string DescribeMissingFont(const CliOptions& options, const VellPDFToolsResult& result)
{
    const std::string_view reason(result.szReason);
    if (result.nWritten || reason.compare(0, std::strlen(kFontNotInstalled), kFontNotInstalled) != 0)
        return "";
    std::string_view family = reason.substr(std::strlen(kFontNotInstalled));
    // The family ends at the first space; without one, find gives npos and the whole rest is
    // taken.
    family = family.substr(0, family.find(' '));
    const bool bFontFileGiven = !options.strGothicFontFile.empty() || !options.strMinchoFontFile.empty();
    std::string strMessage = std::string(kFontNotInstalled) + std::string(family) + " (install ";
    const DefaultFont* pFont = nullptr;
    for (const DefaultFont& font : kDefaultFonts) {
        if (family == font.pszFamily)
            pFont = &font;
    }
    if (bFontFileGiven && pFont) {
        // The other face has its file: this one needs its own, or its font.
        strMessage += std::string(pFont->pszPackage) + ", or use --font " + pFont->pszFace + "=FILE)";
    } else {
        // No font file was given, or the family is not in the table: both packages are named, so
        // that one installation covers both faces.
        strMessage += std::string(kDefaultFonts[0].pszPackage) + " and " + kDefaultFonts[1].pszPackage +
                      ", or use --no-embed-fonts)";
    }
    return strMessage;
}

// Repeats the options that change how the input is read, so that the check sees the same lines as
// the render did.
std::string CheckCommandFor(const CliOptions& options, const std::string& strInput)
{
    std::string strCommand = "vellpdf check";
    if (options.encoding == Encoding::Utf8)
        strCommand += " --encoding utf-8";
    if (options.unmappable == Unmappable::Geta)
        strCommand += " --unmappable geta";
    // Keeps a name such as -a.txt from being read as an option. A lone "-" is standard input and
    // needs no "--". It must follow the options above, as it ends them.
    if (strInput.size() > 1 && strInput[0] == '-')
        strCommand += " --";
    // A name the shell would split or expand is quoted.
    const bool bPlain =
        !strInput.empty() && strInput.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstu"
                                                        "vwxyz0123456789_-+.,/:@%=") == std::string::npos;
    if (bPlain)
        return strCommand + " " + strInput;
    // Inside single quotes the shell leaves everything but the quote itself alone, so each quote
    // closes, adds an escaped one and reopens: it's.txt becomes 'it'\''s.txt'. An empty name
    // becomes ''.
    std::string strQuoted = "'";
    for (char c : strInput)
        strQuoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return strCommand + " " + strQuoted + "'";
}

// Has neither the "vellpdf: " prefix nor a newline; the caller adds both.
std::string DescribeNoPages(const std::string& strInputName)
{
    return strInputName + ": no ■Page record";
}

std::string DescribeStrictFindings(const WriteOutcome& outcome, const std::string& strInputName)
{
    std::string strLines;
    for (const DroppedLine& line : outcome.dropped)
        strLines += strInputName + ":" + std::to_string(line.nLineIndex + 1) + ": " + line.strReason + "\n";
    return strLines;
}

// The detail is read as errno only for the two file errors: 0x1016 with ENOSPC ends in the
// system's text for a full disk, while another error with detail 3 ends in "(detail 3)". A detail
// of 0 adds nothing.
std::string DescribeLibharuError(unsigned long nErrorNo, unsigned long nDetailNo)
{
    char szNumber[32];
    std::snprintf(szNumber, sizeof szNumber, "0x%04lX", nErrorNo);
    const char* pszName = VellPDFToolsErrorName(nErrorNo);
    std::string strText = std::string("libharu error ") + szNumber + " " + (pszName ? pszName : "(unknown)");
    if ((nErrorNo == kHpdfFileOpenError || nErrorNo == kHpdfFileIoError) && nDetailNo != 0)
        strText += std::string(" (") + std::strerror(static_cast<int>(nDetailNo)) + ")";
    else if (nDetailNo != 0)
        strText += " (detail " + std::to_string(nDetailNo) + ")";
    return strText;
}

std::string OutputDisplayName(const std::string& strOutput)
{
    return strOutput == "-" ? "<stdout>" : strOutput;
}

// FailureForm::Messages gives up to two lines: code, message and file first, then the place and
// the cause. The other form gives only the second, without the "vellpdf: " prefix.
std::string DescribeWriteFailure(const VellPDFToolsResult& result, const CInputLines& lines,
                                 const std::string& strInputName, const std::string& strOutputName, FailureForm form)
{
    const std::string strCode(result.pszCode);
    const std::string strMessage = Cp932ToUtf8(result.pszMessage);
    std::string strLines;
    if (form == FailureForm::Messages) {
        // A file error names the file that could not be opened: the output,
        // or an image or font file.
        std::string strFile = result.nErrorNo == kHpdfFileOpenError ? FileThatCannotBeOpened(result.szReason) : "";
        // Falls back to the output for any other error, and when the file that could not be opened
        // is not named in the reason.
        if (strFile.empty())
            strFile = strOutputName;
        strLines = "vellpdf: " + strCode + ": " + strMessage + " (" + strFile + ")\n";
        // Without libharu's error or an image's reason there is no more to say.
        if (result.nErrorNo == 0 && !result.szReason[0])
            return strLines;
        strLines += "vellpdf: ";
    }
    // An image's own reason says more than libharu's number.
    std::string strWhy = result.szReason[0]     ? std::string(result.szReason)
                         : result.nErrorNo != 0 ? DescribeLibharuError(result.nErrorNo, result.nDetailNo)
                                                : strCode + " " + strMessage;
    // A negative index means that no line is to blame. The upper bound keeps lines.Line within the
    // input; both cases name the whole write instead.
    if (result.nFailedLineIndex < 0 || static_cast<std::size_t>(result.nFailedLineIndex) >= lines.GetCount())
        return strLines + strInputName + ": writing " + strOutputName + " fails: " + strWhy + "\n";
    std::string_view keyword = Keyword(lines.Line(static_cast<std::size_t>(result.nFailedLineIndex)));
    // Adds the permitted range only to libharu's bare number; a reason from the library already
    // explains itself. For example, 0x1039 on a String line adds "a height or width percentage of
    // 0".
    for (const FailingValue& value : kFailingValues) {
        if (!result.szReason[0] && value.nErrorNo == result.nErrorNo && keyword == value.pszKeyword) {
            strWhy += std::string(": ") + value.pszValue;
            break;
        }
    }
    return strLines + strInputName + ":" + std::to_string(result.nFailedLineIndex + 1) +
           ": the write fails on this line: " + strWhy + "\n";
}

}  // namespace vellcli
