// What a write tells its observer (progress, dropped lines, the line it
// failed on), inside the renderer and through the exported tools interface.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"
#include "render/CWriteObserver.h"

namespace {

using vtest::kA4Y;
using vtest::Lines;

// The record has all its fields, so it is not among the dropped lines. It ends the write with
// error 0x1054, and the failure names its index in the lines handed over.
const char* const kNoWidth = "■Page\tA4Y\t2970\t0";  // libharu refuses it when the page draws

// Every call an observer hears, the dropped lines included.
class Log : public vtest::DropLog {
public:
    // Each call is appended in the order it arrives, so a test that compares the whole vector also
    // catches a step that is skipped, repeated or out of order.
    void OnLinesRead(INT_PTR nRead, INT_PTR nTotal) override { read.emplace_back(nRead, nTotal); }
    void OnPageDrawn(INT_PTR nDrawn, INT_PTR nTotal) override { drawn.emplace_back(nDrawn, nTotal); }
    void OnWriteFailed(INT_PTR nLine, uint32_t nErrorNo, uint32_t nDetailNo) override
    {
        failures.emplace_back(nLine, nErrorNo, nDetailNo);
    }

    std::vector<std::pair<INT_PTR, INT_PTR>> read;
    std::vector<std::pair<INT_PTR, INT_PTR>> drawn;
    // Line index, error number and detail number; the index is -1 when the failure belongs to no
    // line.
    std::vector<std::tuple<INT_PTR, uint32_t, uint32_t>> failures;
};

using Steps = std::vector<std::pair<INT_PTR, INT_PTR>>;

// Both ends are included: Counting(0, 2, 4) gives {0,4}, {1,4}, {2,4}. Counting(0, 0, 0) still
// gives the one step {0,0}, which is how a write without pages differs from one that never got to
// drawing, where the expected steps are empty.
Steps Counting(INT_PTR nFrom, INT_PTR nTo, INT_PTR nTotal)
{
    Steps steps;
    for (INT_PTR i = nFrom; i <= nTo; ++i)
        steps.emplace_back(i, nTotal);
    return steps;
}

TEST(WriteObserver, HearsLinesReadPagesDrawnAndTheLineThatFailed)
{
    vtest::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string path;
        const char* owner;
        const char* user;
        Steps drawn;
        std::vector<std::tuple<INT_PTR, uint32_t, uint32_t>> failures;
    } cases[] = {
        {"written", {kA4Y, "junk", kA4Y}, dir.file("a.pdf"), "", "", Counting(0, 2, 2), {}},
        {"a page fails to draw",
         {kA4Y, "junk", kA4Y, kNoWidth, kA4Y},
         dir.file("b.pdf"),
         "",
         "",
         Counting(0, 2, 4),
         {{3, 0x1054u, 0u}}},
        // Only the pages of the last document item are drawn, and the
        // replacing item reports as well.
        {"after a document record",
         {kA4Y, kA4Y, "■Document\tNONE", kA4Y, kNoWidth},
         dir.file("c.pdf"),
         "",
         "",
         Counting(0, 1, 2),
         {{4, 0x1054u, 0u}}},
        {"passwords refused after drawing",
         {kA4Y},
         dir.file("d.pdf"),
         "same",
         "same",
         Counting(0, 1, 1),
         {{-1, 0x1011u, 0u}}},
        // The count of pages comes before the first page, also when there
        // is none.
        {"no page", {"junk"}, dir.file("e.pdf"), "", "", Counting(0, 0, 0), {}},
        {"output checked before drawing", {kA4Y}, dir.path(), "", "", {}, {{-1, 0u, 0u}}},
        {"saving fails", {kA4Y}, dir.file("no/such/dir.pdf"), "", "", Counting(0, 1, 1), {{-1, 0x1017u, 2u}}},
    };
    for (const Case& c : cases) {
        // A new writer and log for each case keep the calls of one write out of the next
        // comparison.
        CPDFWriter writer;
        Log log;
        WriteOptions options;
        options.pObserver = &log;
        writer.Write(Lines(c.lines), c.path.c_str(), vtest::Security(VELLPDF_PERMISSION_DEFAULT, c.owner, c.user),
                     options);
        INT_PTR nLines = static_cast<INT_PTR>(c.lines.size());
        // Reading is expected in full for every case, the refused output path and the failing
        // pages included: a failure must not cut the line progress short. The first step is {0,
        // nLines}, before any line is read.
        EXPECT_EQ(log.read, Counting(0, nLines, nLines)) << c.what;
        EXPECT_EQ(log.drawn, c.drawn) << c.what;
        // Comparing the whole vector also proves that a successful write reports no failure and a
        // failed one reports exactly one.
        EXPECT_EQ(log.failures, c.failures) << c.what;
    }
}

TEST(WriteObserver, EveryLineIsHeardWhateverEndsTheDrawing)
{
    // Records are drawn as they are read; a write that stops at the output
    // check, or at a record that fails to draw, still reads every line and
    // tells each one it drops, in order.
    vtest::TempDir dir;
    // Records that are dropped stand both before and after the page that fails at index 3, so the
    // test sees whether reporting goes on after the failure.
    const std::vector<std::string> lines = {
        "◆Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0",  // no page yet
        kA4Y,
        "junk",
        kNoWidth,  // fails to draw
        "◆Line\t0\t0\t100",
        kA4Y,
        "◆Box\t0",
    };
    // Indexes 1, 3 and 5 are absent because they are complete page records; the one at 3 fails the
    // write but is not a dropped line. Indexes 4 and 6 come after that failure and are still
    // expected.
    const std::vector<std::pair<INT_PTR, RecordFault>> expected = {
        {0, RecordFault::NoPage},
        {2, RecordFault::UnknownRecord},
        {4, RecordFault::TooFewFields},
        {6, RecordFault::TooFewFields},
    };
    // The first path passes the output check, so the write fails at the page without width. The
    // second is a directory and is refused before anything is drawn. Both must give the same
    // drops.
    for (const std::string& path : {dir.file("drawn.pdf"), dir.path()}) {
        CPDFWriter writer;
        vtest::DropLog log;
        WriteOptions options;
        options.pObserver = &log;
        EXPECT_EQ(writer.Write(Lines(lines), path.c_str(), {}, options), 0);
        EXPECT_EQ(log.drops, expected) << path;
    }
}

TEST(WriteObserver, BlankLinesAreToldApartFromUnknownRecords)
{
    vtest::TempDir dir;
    CPDFWriter writer;
    Log log;
    WriteOptions options;
    options.pObserver = &log;
    // Dropped lines alone do not fail a write, hence the result 1. A carriage return counts as
    // white space, so the second line is blank too. The last line is a single token of 1024 bytes
    // and must come out as an unknown record, not as a field that is too long.
    ASSERT_EQ(
        writer.Write(Lines({"", " \t\r", "x", kA4Y, std::string(1024, 'k')}), dir.file("o.pdf").c_str(), {}, options),
        1);
    std::vector<std::pair<INT_PTR, RecordFault>> expected = {{0, RecordFault::BlankLine},
                                                             {1, RecordFault::BlankLine},
                                                             {2, RecordFault::UnknownRecord},
                                                             {4, RecordFault::UnknownRecord}};
    EXPECT_EQ(log.drops, expected);
    EXPECT_STREQ(RecordFaultText(RecordFault::BlankLine), "blank line");
}

// A keyword is the whole first token of a line, as far as its first NUL,
// whether or not white space comes before it.
TEST(WriteObserver, KeywordsAreWholeFirstTokens)
{
    // The line is a std::string because two cases hold a NUL and are built with an explicit
    // length; a plain literal would end there. For "◆Bo", NUL, "x" the keyword is "◆Bo", which
    // matches nothing. With "◆Box" and a NUL the keyword matches, but the fields behind the NUL
    // are not seen, so there are too few.
    struct Case {
        std::string line;
        RecordFault fault;  // None: drawn
    } cases[] = {
        {"◆Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0", RecordFault::None},
        {" \t◆Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0", RecordFault::None},
        {"◆Line 0 0 100 100 PRN_SOLID PRN_THIN 0", RecordFault::None},
        {"◆Lin\t0", RecordFault::UnknownRecord},
        {"◆LineX\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0", RecordFault::UnknownRecord},
        {"◆Box", RecordFault::TooFewFields},
        {std::string("◆Box\0\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0\t0\t0", 42), RecordFault::TooFewFields},
        {std::string("◆Bo\0x", 7), RecordFault::UnknownRecord},
        {"◆BMPImag\tx", RecordFault::UnknownRecord},
        {"◆B", RecordFault::UnknownRecord},
        {"◇Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0", RecordFault::UnknownRecord},
        {"◆String", RecordFault::TooFewFields},
    };
    for (const Case& c : cases) {
        vtest::TempDir dir;
        CPDFWriter writer;
        Log log;
        WriteOptions options;
        options.pObserver = &log;
        // The page comes first so that a valid drawing record has something to be drawn on;
        // without it the fault would be NoPage. This puts the line under test at index 1.
        ASSERT_EQ(writer.Write(Lines({kA4Y, c.line}), dir.file("o.pdf").c_str(), {}, options), 1);
        std::vector<std::pair<INT_PTR, RecordFault>> expected;
        if (c.fault != RecordFault::None)
            expected.push_back({1, c.fault});
        EXPECT_EQ(log.drops, expected) << c.line;
    }
}

// The tools interface, through the public headers only.
struct ToolsLog {
    // The reason is copied into a std::string, so the log does not depend on how long the library
    // keeps the text it passed.
    std::vector<std::pair<long, std::string>> drops;
    // Only the latest values are kept, so after a write these show where progress ended, not the
    // steps on the way.
    long nLastRead = 0, nLines = 0, nLastDrawn = 0, nPages = 0;

    // The observer holds a pointer to this log, so the log must stay in place and alive for as
    // long as the observer is in use.
    VellPDFToolsObserver Observer()
    {
        VellPDFToolsObserver observer;
        observer.pContext = this;
        // A lambda turns into a plain function pointer only if it captures nothing, so the log has
        // to come back through the context pointer.
        observer.pfnLineDropped = [](void* p, long nLine, const char* pszReason) {
            static_cast<ToolsLog*>(p)->drops.emplace_back(nLine, pszReason);
        };
        observer.pfnLinesRead = [](void* p, long nRead, long nTotal) {
            static_cast<ToolsLog*>(p)->nLastRead = nRead;
            static_cast<ToolsLog*>(p)->nLines = nTotal;
        };
        observer.pfnPageDrawn = [](void* p, long nDrawn, long nTotal) {
            static_cast<ToolsLog*>(p)->nLastDrawn = nDrawn;
            static_cast<ToolsLog*>(p)->nPages = nTotal;
        };
        return observer;
    }
};

TEST(Tools, WritesLikeTheFileWriterAndReportsTheSameErrors)
{
    vtest::TempDir dir;
    struct Case {
        std::vector<std::string> lines;
        std::string path;
        long failedLine;
        unsigned long errorNo;
    } cases[] = {
        {{kA4Y, "■Page\tA4Y", kA4Y}, dir.file("ok.pdf"), -1, 0},
        {{kA4Y, "■Page\tA4Y", kA4Y}, dir.file("missing/ok.pdf"), -1, 0x1017},
        {{kA4Y, "■Page\tA4Y", kNoWidth}, dir.file("bad.pdf"), 2, 0x1054},
    };
    // The same lines go through the tools function and then through the file writer object, and
    // the second run supplies the expected result, code and message. Only the libharu number and
    // the failed line are written out in the cases.
    for (const Case& c : cases) {
        CStringArray lines = Lines(c.lines);
        ToolsLog log;
        VellPDFToolsObserver observer = log.Observer();
        VellPDFToolsResult result;
        int nWritten =
            VellPDFToolsWrite(1, c.path.c_str(), lines, VELLPDF_PERMISSION_PRINT, "", "", &observer, &result);

        CVellBaseClass* p = nullptr;
        ASSERT_EQ(VellPDFCreateInstance(CIDPDF_FILEWRITER, &p), 1);
        auto* writer = static_cast<CVellPDFFileWriter1*>(p);
        int nExpected = writer->Write(1, c.path.c_str(), lines, VELLPDF_PERMISSION_PRINT, "", "");
        EXPECT_EQ(nWritten, nExpected) << c.path;
        EXPECT_EQ(result.nWritten, nExpected) << c.path;
        // The code and message are read from the writer's error info, so these comparisons have to
        // come before Release.
        EXPECT_STREQ(result.pszCode, writer->GetVellErrorInfo().code.GetString()) << c.path;
        EXPECT_STREQ(result.pszMessage, writer->GetVellErrorInfo().message.GetString()) << c.path;
        writer->Release();

        EXPECT_EQ(result.nErrorNo, c.errorNo) << c.path;
        EXPECT_EQ(result.nFailedLineIndex, c.failedLine) << c.path;
        // "■Page\tA4Y" at index 1 is short of fields in all three cases, so the drop is expected
        // even when the write fails.
        EXPECT_EQ(log.drops, (std::vector<std::pair<long, std::string>>{{1, "too few fields"}})) << c.path;
        EXPECT_EQ(log.nLastRead, 3) << c.path;
        EXPECT_EQ(log.nLines, 3) << c.path;
    }
}

// Lines handed over one at a time, as the vellpdf command does: a vector of
// CP932 byte strings, of which an entry of kNull is handed out as a null
// pointer and one of kNegative with a length of -1.
struct HandedLines {
    // The leading control byte keeps these markers apart from the other lines of the test. The hex
    // escape ends after 01 because "n" is not a hex digit; a marker word starting with a to f
    // would be swallowed into it.
    static constexpr const char* kNull = "\x01null";
    static constexpr const char* kNegative = "\x01negative";
    std::vector<std::string> lines;
    long nCalls = 0;

    // The count is passed in rather than taken from the vector, so a test can hand over one that
    // does not fit, such as -5. The result points back to this object, which must outlive it.
    VellPDFToolsLines ForLibrary(long nCount)
    {
        VellPDFToolsLines handed;
        handed.pContext = this;
        handed.nCount = nCount;
        handed.pfnGetLine = [](void* p, long nIndex, long* pnLength) -> const char* {
            auto* self = static_cast<HandedLines*>(p);
            ++self->nCalls;
            // With at(), an index outside the vector throws instead of reading past its end.
            const std::string& line = self->lines.at(static_cast<std::size_t>(nIndex));
            *pnLength = line == kNegative ? -1 : static_cast<long>(line.size());
            // The null entry still reports its own size, 5 bytes, so the library has to go by the
            // pointer there. The negative entry is the reverse: a usable pointer with a length of
            // -1. The pointer returned stays valid only until the vector is changed.
            return line == kNull ? nullptr : line.data();
        };
        return handed;
    }
};

TEST(Tools, LinesHandedOverOneAtATimeWriteWhatTheArrayWrites)
{
    vtest::TempDir dir;
    // The length 3 keeps the NUL and the "y" in the string; without it only "x" would be left.
    const std::string page = vtest::Cp932(kA4Y), shortPage = vtest::Cp932("■Page\tA4Y"), nul("x\0y", 3);
    HandedLines handed{{page, HandedLines::kNull, shortPage, HandedLines::kNegative, nul, page}, 0};
    // What the array writes, with the null and negative lines as empty ones.
    std::vector<std::string> expected = {page, "", shortPage, "", nul, page};
    CStringArray array;
    for (const std::string& line : expected)
        array.Add(CString(line.data(), static_cast<int>(line.size())));

    ToolsLog arrayLog, handedLog;
    VellPDFToolsObserver arrayObserver = arrayLog.Observer(), handedObserver = handedLog.Observer();
    VellPDFToolsResult arrayResult, handedResult;
    ASSERT_EQ(VellPDFToolsWriteEx(1, dir.file("array.pdf").c_str(), array, VELLPDF_PERMISSION_DEFAULT, "", "",
                                  &arrayObserver, nullptr, &arrayResult),
              1);
    VellPDFToolsLines lines = handed.ForLibrary(static_cast<long>(handed.lines.size()));
    ASSERT_EQ(VellPDFToolsWriteLines(1, dir.file("handed.pdf").c_str(), &lines, VELLPDF_PERMISSION_DEFAULT, "", "",
                                     &handedObserver, nullptr, &handedResult),
              1);
    // The files must match byte for byte, so nothing in the output may depend on the way the lines
    // came in or on the file name.
    EXPECT_EQ(vtest::ReadFile(dir.file("handed.pdf")), vtest::ReadFile(dir.file("array.pdf")));
    EXPECT_EQ(handedLog.drops, arrayLog.drops);
    EXPECT_EQ(handedLog.drops.size(), 4u);  // both empty lines, the short page, "x"
    EXPECT_EQ(handedLog.nLines, 6);
    // A lower bound only: each line has to be fetched, but the library may ask for one more than
    // once.
    EXPECT_GE(handed.nCalls, 6);

    // A failure names the line of the handed-over lines.
    handed.lines = {page, page, vtest::Cp932(kNoWidth)};
    // The count has to be renewed along with the lines: the old struct still says 6, and index 3
    // would now throw.
    lines = handed.ForLibrary(3);
    EXPECT_EQ(VellPDFToolsWriteLines(1, dir.file("bad.pdf").c_str(), &lines, VELLPDF_PERMISSION_DEFAULT, "", "",
                                     nullptr, nullptr, &handedResult),
              0);
    EXPECT_EQ(handedResult.nFailedLineIndex, 2);
    EXPECT_EQ(handedResult.nErrorNo, 0x1054u);

    // No lines at all, however said: the empty document, as from an empty array.
    ASSERT_EQ(VellPDFToolsWriteEx(1, dir.file("empty.pdf").c_str(), CStringArray(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                  nullptr, nullptr, nullptr),
              1);
    // The count of 3 is valid here, so the missing function alone has to make this an empty
    // document.
    VellPDFToolsLines noFunction = handed.ForLibrary(3);
    noFunction.pfnGetLine = nullptr;
    // Set back to zero so that the check at the end covers just the three empty writes.
    handed.nCalls = 0;
    // The opposite case: the function is there but the count is negative, so it must not be called
    // at all.
    VellPDFToolsLines negative = handed.ForLibrary(-5);
    for (const VellPDFToolsLines* none :
         {static_cast<const VellPDFToolsLines*>(nullptr), static_cast<const VellPDFToolsLines*>(&noFunction),
          static_cast<const VellPDFToolsLines*>(&negative)}) {
        ASSERT_EQ(VellPDFToolsWriteLines(1, dir.file("none.pdf").c_str(), none, VELLPDF_PERMISSION_DEFAULT, "", "",
                                         nullptr, nullptr, nullptr),
                  1);
        EXPECT_EQ(vtest::ReadFile(dir.file("none.pdf")), vtest::ReadFile(dir.file("empty.pdf")));
    }
    EXPECT_EQ(handed.nCalls, 0);
}

TEST(Tools, ObserverAndResultMayBeLeftOut)
{
    vtest::TempDir dir;
    // The junk line makes sure there is a drop to report, so the write meets a null callback where
    // it would otherwise call one.
    CStringArray lines = Lines({kA4Y, "junk"});
    VellPDFToolsObserver partial;  // every callback null
    VellPDFToolsResult result;
    EXPECT_EQ(
        VellPDFToolsWrite(0, dir.file("a.pdf").c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "", &partial, &result),
        1);
    // A write that succeeds leaves an empty code and a failed line of -1, also when a line was
    // dropped.
    EXPECT_STREQ(result.pszCode, "");
    EXPECT_EQ(result.nFailedLineIndex, -1);
    EXPECT_EQ(
        VellPDFToolsWrite(0, dir.file("b.pdf").c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, nullptr),
        1);
    EXPECT_EQ(vtest::PdfFile(dir.file("b.pdf")).page_count(), 1);
}

TEST(Tools, NamesLibharuErrorsAndTheVersion)
{
    EXPECT_STREQ(VellPDFToolsErrorName(0x1054), "HPDF_PAGE_INVALID_SIZE");
    EXPECT_STREQ(VellPDFToolsErrorName(0x1017), "HPDF_FILE_OPEN_ERROR");
    EXPECT_STREQ(VellPDFToolsErrorName(0x1001), "HPDF_ARRAY_COUNT_ERR");
    EXPECT_STREQ(VellPDFToolsErrorName(0x1085), "HPDF_INVALID_ICC_COMPONENT_NUM");
    // 0x1006 lies between codes that do have names. 0x100001054 equals 0x1054 in its low 32 bits,
    // so it would wrongly find a name if the number were cut down to 32 bits.
    for (unsigned long n : {0x0ul, 0x1006ul, 0x9999ul, 0x100001054ul})
        EXPECT_EQ(VellPDFToolsErrorName(n), nullptr) << n;
    EXPECT_STRNE(VellPDFToolsVersion(), "");
}

TEST(Tools, StopsWhenAskedAndLeavesTheOldFile)
{
    // Asked after each line read and each page drawn; the first yes ends
    // the write as a failure, with nothing written.
    vtest::TempDir dir;
    // Fifty lines and fifty pages allow up to 100 questions, so each stop below comes before the
    // end. Stops 55 and 80 are beyond what the lines alone can reach, so they need pages to ask as
    // well.
    std::vector<std::string> pages(50, kA4Y);
    CStringArray lines = Lines(pages);
    for (int nStopAt : {1, 10, 55, 80}) {
        std::string path = dir.file("out.pdf");
        // Written anew in each round, so the check for "old" tests that round's stop alone.
        vtest::WriteFile(path, "old");
        struct Counter {
            int nAsked = 0;
            int nStopAt = 0;
        } counter{0, nStopAt};
        VellPDFToolsObserver observer;
        observer.pContext = &counter;
        observer.pfnShouldStop = [](void* p) {
            auto* c = static_cast<Counter*>(p);
            // With >= the answer stays yes if the library asks again; the count would then pass
            // nStopAt and the check below would show it.
            return ++c->nAsked >= c->nStopAt ? 1 : 0;
        };
        VellPDFToolsResult result;
        EXPECT_EQ(VellPDFToolsWriteEx(0, path.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "", &observer, nullptr,
                                      &result),
                  0);
        EXPECT_EQ(counter.nAsked, nStopAt) << "asked again after the answer to stop";
        EXPECT_STREQ(result.pszCode, "EVP020");
        EXPECT_EQ(vtest::ReadFile(path), "old");
    }
    // The one entry is out.pdf itself; a partly written or temporary file left behind by a stopped
    // write would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Tools, WritesIntoTheCallersDescriptor)
{
    // Options from a caller that knew only the size field are defaults.
    vtest::TempDir dir;
    std::string path = dir.file("into.pdf");
    // O_EXCL makes sure the file is new and empty, so the page found in it later can only have
    // come through this descriptor.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    VellPDFToolsOptions options;
    options.nOutputDescriptor = fd;
    // The file name is no path into the test folder; the output is looked for behind the
    // descriptor instead.
    EXPECT_EQ(VellPDFToolsWriteEx(0, "named only", Lines({kA4Y}), VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, &options,
                                  nullptr),
              1);
    close(fd);
    EXPECT_EQ(vtest::PdfFile(path).page_count(), 1);
    // The descriptor field still holds the number closed above. With a size that covers nothing
    // but the size field it must be ignored, and the page has to end up in the named file.
    options.nSize = sizeof options.nSize;
    EXPECT_EQ(VellPDFToolsWriteEx(0, dir.file("named.pdf").c_str(), Lines({kA4Y}), VELLPDF_PERMISSION_DEFAULT, "", "",
                                  nullptr, &options, nullptr),
              1);
    EXPECT_EQ(vtest::PdfFile(dir.file("named.pdf")).page_count(), 1);
}

}  // namespace
