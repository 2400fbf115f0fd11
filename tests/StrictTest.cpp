// Strict writes: every line that would be dropped or drawn other than as
// written is told, and the write fails before the output is touched; a
// clean input is written as a write that is not strict writes it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include <vellpdf/VellPDFTools.h>

#include "ImageFiles.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"

namespace {

using vtest::kA4Y;
using Drops = std::vector<std::pair<INT_PTR, RecordFault>>;

// A clean record of fourteen fields, numbered 0 to 13, with the direction at 8 and the text at 13.
// The cases below pick fields by these numbers, so a field inserted here would make them test
// something else.
const std::string kString = "◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0"
                            "\t2000\t3000\t請求書";

// kString with field nField (the keyword is 0) replaced by value.
std::string StringWith(int nField, const std::string& value)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each turn cuts the field between start and the next tab. The loop ends when no tab is left,
    // with start just past the last one.
    for (std::size_t tab; (tab = kString.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(kString.substr(start, tab - start));
    // The last field has no tab after it, so the loop misses it; without this line the text, field
    // 13, would be lost.
    fields.push_back(kString.substr(start));
    // nField is not checked and must lie between 0 and 13. A value with a tab in it would add a
    // field to the record.
    fields[static_cast<std::size_t>(nField)] = value;
    std::string line = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i)
        line += "\t" + fields[i];
    return line;
}

// What one write leaves behind, copied out because the writer and its log live only as long as the
// call to Write below.
struct Written {
    int result;
    int kind;
    std::string reason;
    Drops drops;
};

Written Write(const std::string& path, const std::vector<std::string>& lines, bool bStrict, int nColorMode = 1)
{
    // A new writer and a new log for each call, so neither an error nor a told line carries over
    // from one write to the next.
    CPDFWriter writer;
    vtest::DropLog log;
    WriteOptions options;
    options.nColorMode = nColorMode;
    // The options hold just the address of the log, which therefore has to stay alive until the
    // write returns.
    options.pObserver = &log;
    options.bStrict = bStrict;
    Written w;
    w.result = writer.Write(vtest::Lines(lines), path.c_str(), {}, options);
    w.kind = writer.GetError();
    w.reason = writer.GetFailureReason();
    // With strict on, this list also holds lines that are kept but not read as written; without
    // it, just the lines that are dropped.
    w.drops = log.drops;
    return w;
}

// Every kind of line that a strict write tells of, in one input: the
// lines that any write drops, and those it draws leniently.
TEST(Strict, EveryLineNotReadAsWrittenIsToldAndTheWriteFails)
{
    vtest::TempDir dir;
    const std::string png = dir.file("logo.png");
    // A real image file, so that the ◆BMPImage cases are told for their number or extra field and
    // can still be drawn by the write that is not strict.
    vtest::WriteFile(png, vtest::PngFile(4, 4, vtest::PngLayout{}, [](int, int) {
                         return vtest::Rgba{10, 20, 30, 255};
                     }));
    // All eight fields of a clean line. The cases use it as it stands, both before the first page
    // (NoPage) and after it (no fault), or add bytes at either end.
    const std::string line = "◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0";
    // Ends with a tab so that each case appends the shade as the last field: 100 is accepted, 101
    // and -5 are out of range.
    const std::string box = "◆Box\t1000\t2000\t5000\t4000\tPRN_SOLID\tPRN_THIN\t0\t0\t";
    // The cases are consecutive lines of one input, so their order counts. The first must stand
    // before any page, and the page at the end must follow the ■Document lines: they discard the
    // pages before them, and without a new one the reason would also say that there is no page. A
    // line is told once, with one fault, even where two might apply, as for the ■Document line
    // with an extra field.
    struct Case {
        std::string line;
        RecordFault fault;
        bool bDropped;  // by any write, not only a strict one
    } cases[] = {
        {line, RecordFault::NoPage, true},
        {"■Page\tA4Y\t2970\t2100\t表紙", RecordFault::None, false},
        {"junk", RecordFault::UnknownRecord, true},
        {"", RecordFault::BlankLine, true},
        {"◆Line\t1000", RecordFault::TooFewFields, true},
        {line, RecordFault::None, false},
        {"◆Line\t1000\t2000\t5000\t2000\tPRN_SOILD\tPRN_THIN\t0", RecordFault::UnknownLineStyle, false},
        {"◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THINN\t0", RecordFault::UnknownLineWidth, false},
        {"◆Line\t1000\t19OOO\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0", RecordFault::TrailingBytes, false},
        {"◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0x10", RecordFault::TrailingBytes, false},
        {"◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t255.0", RecordFault::TrailingBytes, false},
        {"◆Line\tabc\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0", RecordFault::NoNumber, false},
        {"◆Line\t1000\t2000\tinf\t2000\tPRN_SOLID\tPRN_THIN\t0", RecordFault::NoNumber, false},
        {"◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t16777216", RecordFault::ColorRange, false},
        {"◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t-1", RecordFault::ColorRange, false},
        {"◆Line 1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0", RecordFault::FieldLayout, false},
        {"◆Line\t1000\t\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0", RecordFault::FieldLayout, false},
        {" " + line, RecordFault::FieldLayout, false},
        {line + "\t", RecordFault::ExtraFields, false},
        {line + " 9", RecordFault::ExtraFields, false},
        {line + " \r", RecordFault::None, false},
        {line + std::string("\0junk", 5), RecordFault::NulByte, false},
        {box + "100", RecordFault::None, false},
        {box + "101", RecordFault::ShadeRange, false},
        {box + "-5", RecordFault::ShadeRange, false},
        {"◆Box\t1000\t2000\t5000\t4000\tPRN_SOLID\tPRN_THIN\t0\t16777216\t10", RecordFault::ColorRange, false},
        {"◆Circle\t0\t90\tPRN_CIRCLES\t500\t500\t3000\t3000\tPRN_SOLID\tPRN_THIN\t0\t0\t0\t0\t0",
         RecordFault::UnknownCircleKind, false},
        {"◆Circle\t0\t90\tPRN_ARC\t500\t500\t3000\t3000\tPRN_DOTS\tPRN_THIN\t0\t0\t0\t0\t0",
         RecordFault::UnknownLineStyle, false},
        {"◆Circle\t0\t90\tPRN_ARC\t500\t500\t3000\t3000\tPRN_DOT\tPRN_THICK\t0\t0\t0\t0\t0O",
         RecordFault::TrailingBytes, false},
        {kString, RecordFault::None, false},
        {StringWith(1, "ＭＳ Ｐゴシック"), RecordFault::UnknownFace, false},
        {StringWith(2, "1"), RecordFault::UnknownCharSet, false},
        {StringWith(3, "PRN_VARIABLE_FONT"), RecordFault::UnknownPitch, false},
        {StringWith(4, "5OO"), RecordFault::TrailingBytes, false},
        {StringWith(5, "PRN_DRAFT"), RecordFault::UnknownQuality, false},
        {StringWith(8, "PRN_HORIZONTL"), RecordFault::UnknownDirection, false},
        {StringWith(10, "0xFF"), RecordFault::TrailingBytes, false},
        {StringWith(12, "3000 "), RecordFault::FieldLayout, false},
        {"◆BMPImage\t" + png + "\t1000\t1000\t2000\t2000x", RecordFault::TrailingBytes, false},
        {"◆BMPImage\t" + png + "\t1000\t1000\t2000\t2000\textra", RecordFault::ExtraFields, false},
        {"■Page\tA4Y\t2970\t2100\t頁\textra", RecordFault::ExtraFields, false},
        {"■Page\tA4Y\t2970x\t2100", RecordFault::TrailingBytes, false},
        {"■Page\tA4Y\t2970\t2100 頁", RecordFault::FieldLayout, false},
        {"■Page\tA4Y\t2970\t2100\t", RecordFault::None, false},
        {"■Document\tNONE", RecordFault::DocumentAfterRecords, false},
        {"■Document\tNONE\tmore", RecordFault::ExtraFields, false},
        {kA4Y, RecordFault::None, false},
    };
    std::vector<std::string> lines;
    Drops told, dropped;
    for (const Case& c : cases) {
        // Taken before the line is added, so it is the line's index counted from 0, as the
        // observer is given it.
        const INT_PTR nLine = static_cast<INT_PTR>(lines.size());
        lines.push_back(c.line);
        // Cases without a fault still go into the input: they show that a clean line among bad
        // ones is not told.
        if (c.fault != RecordFault::None)
            told.emplace_back(nLine, c.fault);
        if (c.bDropped)
            dropped.emplace_back(nLine, c.fault);
    }
    const std::string path = dir.file("out.pdf");
    // The output exists beforehand with known content, so the check after the strict write can
    // show that it was neither emptied nor replaced.
    vtest::WriteFile(path, "before");
    Written strict = Write(path, lines, true);
    EXPECT_EQ(strict.result, 0);
    EXPECT_EQ(strict.kind, CPDFWriter::kErrorNotFile);  // "EVP020"
    EXPECT_EQ(strict.reason, "strict: " + std::to_string(told.size()) + " lines are dropped or not read as written");
    EXPECT_EQ(strict.drops, told);
    EXPECT_EQ(vtest::ReadFile(path), "before");

    // Without strict the same lines are written, and only the drops told.
    Written lenient = Write(path, lines, false);
    // This write replaces the file at the same path, so it has to come after the check that the
    // old content is still there.
    EXPECT_EQ(lenient.result, 1) << lenient.reason;
    EXPECT_EQ(lenient.drops, dropped);
}

TEST(Strict, DocumentRecordsAreToldWhenTheyDiscardRecordsBeforeThem)
{
    const std::string line = "◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0";
    struct Case {
        std::vector<std::string> lines;
        Drops told;
    } cases[] = {
        {{"■Document\tNONE", kA4Y, line}, {}},
        {{"junk", "■Document\tNONE", kA4Y}, {{0, RecordFault::UnknownRecord}}},
        {{"■Document\tNONE", "■Document\tOUTLINE", kA4Y}, {{1, RecordFault::DocumentAfterRecords}}},
        {{kA4Y, "■Document\tOUTLINE", kA4Y}, {{1, RecordFault::DocumentAfterRecords}}},
        {{kA4Y, line, "■Document\tNONE", "■Document\tNONE", kA4Y},
         {{2, RecordFault::DocumentAfterRecords}, {3, RecordFault::DocumentAfterRecords}}},
        // A record that does not parse starts no document.
        {{kA4Y, "■Document\tnone", kA4Y}, {{1, RecordFault::BadKeyword}}},
    };
    for (const Case& c : cases) {
        vtest::TempDir dir;
        Written w = Write(dir.file("out.pdf"), c.lines, true);
        EXPECT_EQ(w.drops, c.told) << c.lines[0] << " ...";
        // Nothing told means success, which also takes a page: the case that expects 1 has one
        // after its ■Document line.
        EXPECT_EQ(w.result, c.told.empty() ? 1 : 0) << w.reason;
    }
}

TEST(Strict, ADocumentWithoutAPageFails)
{
    // The reason is compared whole, with its singular and plural forms. A ■Page line cut to three
    // fields opens no page, so the ◆Line after it is dropped as well, which makes 2 lines.
    struct Case {
        std::vector<std::string> lines;
        const char* reason;
    } cases[] = {
        {{}, "strict: no page"},
        {{"■Document\tOUTLINE"}, "strict: no page"},
        {{"junk"}, "strict: 1 line is dropped or not read as written, and no page"},
        {{"■Page\tA4Y\t2970", "◆Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0"},
         "strict: 2 lines are dropped or not read as written, and no page"},
        // The pages of a document that a later one discards are not written.
        {{kA4Y, "■Document\tNONE"}, "strict: 1 line is dropped or not read as written, and no page"},
    };
    for (const Case& c : cases) {
        vtest::TempDir dir;
        Written strict = Write(dir.file("out.pdf"), c.lines, true);
        EXPECT_EQ(strict.result, 0);
        EXPECT_EQ(strict.reason, c.reason);
        // The folder is new for each case, so a file here could come only from the strict write.
        // The check must precede the next write, which succeeds on the same path.
        EXPECT_FALSE(vtest::FileExists(dir.file("out.pdf")));
        EXPECT_EQ(Write(dir.file("out.pdf"), c.lines, false).result, 1);
    }
}

TEST(Strict, ACleanInputIsWrittenAsWithoutStrict)
{
    vtest::TempDir dir;
    const std::string png = dir.file("seal.png");
    // The colour steps by 30 for each pixel, up to 7 * 30 = 210. An image more than nine pixels
    // wide or high would pass 255 and wrap around.
    vtest::WriteFile(png, vtest::PngFile(8, 8, vtest::PngLayout{}, [](int x, int y) {
                         return vtest::Rgba{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 0, 255};
                     }));
    // Unusual forms that still count as clean: a sign, an exponent, a number without a leading
    // digit, the highest colour 16777215 (one more is out of range), and a blank with a carriage
    // return at the end of a text. A line added here must have no fault, or the strict write
    // fails.
    const std::vector<std::string> lines = {
        "■Document\tOUTLINE",
        "■Page\tA4Y\t2970\t2100\t表紙",
        "◆Line\t1000\t2000\t5000\t2000\tPRN_DOUBLE\tPRN_MIDDLE\t255",
        "◆Line\t1000.5\t+2000\t-5e3\t.5\tPRN_DOT\tPRN_THICK\t16777215",
        "◆Box\t1000\t3000\t9000\t6000\tPRN_NULL\tPRN_THIN\t0\t13421772\t15",
        "◆Box\t1000\t7000\t9000\t9000\tPRN_DOT_BIG\tPRN_THIN\t0\t0\t0",
        "◆Circle\t0\t90\tPRN_CHORD\t500\t500\t3000\t3000\tPRN_DOT_SMALL\tPRN_THIN\t0\t3000\t2500\t3500\t3000",
        "◆Circle\t0\t0\tPRN_CIRCLE\t500\t800\t3000\t3000\tPRN_SOLID\tPRN_THIN\t0\t0\t0\t0\t0",
        kString,
        "◆String\t@ＭＳ 明朝\t128\tPRN_FIX_FONT\t520\tPRN_HIGH\t100\t100\tPRN_VERTICAL\t260\t0\t16140\t3100\t謹啓",
        "◆BMPImage\t" + png + "\t12000\t20000\t3000\t3000",
        "■Page\tA3X\t2970\t4200",
        "◆String\tＭＳ 明朝\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t3000\t明細 \r",
    };
    for (int nColorMode : {0, 1}) {
        Written lenient = Write(dir.file("lenient.pdf"), lines, false, nColorMode);
        Written strict = Write(dir.file("strict.pdf"), lines, true, nColorMode);
        // Both writes must succeed before the files are compared, so these stop the test instead
        // of going on.
        ASSERT_EQ(lenient.result, 1) << lenient.reason;
        ASSERT_EQ(strict.result, 1) << strict.reason;
        EXPECT_TRUE(strict.drops.empty());
        // Compared byte for byte, which holds only while nothing in the output depends on its path
        // or on the moment of writing.
        EXPECT_EQ(vtest::ReadFile(dir.file("strict.pdf")), vtest::ReadFile(dir.file("lenient.pdf")));
    }
}

struct ToolsLog {
    std::vector<std::pair<long, std::string>> told;
};

void OnLineTold(void* pContext, long nLine, const char* pszReason)
{
    // The context must be the address of a ToolsLog, as set in the observer below; the cast cannot
    // check it. The reason is copied into a string, so the log does not rely on the pointer after
    // the call.
    static_cast<ToolsLog*>(pContext)->told.emplace_back(nLine, pszReason);
}

// Through the tools interface: the reasons in words, EVP020, and the
// output not even looked at.
TEST(Strict, TheToolsTellTheReasonsAndFailBeforeTheOutputIsOpened)
{
    vtest::TempDir dir;
    // A folder at the output path makes opening it fail, so the code returned shows which came
    // first: EVP020 from the strict reading or EVP010 from the output.
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    const CStringArray lines = vtest::Lines({kA4Y, "◆Line\t1000\t2000\t5000\t2000\tPRN_SOILD\tPRN_THIN\t0",
                                             StringWith(8, "PRN_HORIZONTL"), "◆Line\t1000\t2000\t5000\t2000"});
    VellPDFToolsOptions options;
    options.bStrict = 1;
    ToolsLog log;
    VellPDFToolsObserver observer;
    observer.pContext = &log;
    observer.pfnLineDropped = &OnLineTold;
    VellPDFToolsResult result;
    // A folder cannot be the output: the strict reading fails first.
    EXPECT_EQ(VellPDFToolsWriteEx(0, dir.file("folder").c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "", &observer,
                                  &options, &result),
              0);
    EXPECT_STREQ(result.pszCode, "EVP020");
    EXPECT_STREQ(result.szReason, "strict: 3 lines are dropped or not read as written");
    // Several lines are at fault, and no single one is named as the line that failed; the observer
    // is where their indices are told.
    EXPECT_EQ(result.nFailedLineIndex, -1);
    const std::vector<std::pair<long, std::string>> told = {
        {1, "unknown line style, drawn solid"},
        {2, "unknown direction, written vertically"},
        {3, "too few fields"},
    };
    EXPECT_EQ(log.told, told);

    // A clean input fails on the folder as any write does.
    EXPECT_EQ(VellPDFToolsWriteEx(0, dir.file("folder").c_str(), vtest::Lines({kA4Y}), VELLPDF_PERMISSION_DEFAULT, "",
                                  "", nullptr, &options, &result),
              0);
    // Strict is still on, since the same options are passed, but a lone page has nothing to tell.
    // The write therefore gets as far as the output, and the code changes from EVP020 to EVP010.
    EXPECT_STREQ(result.pszCode, "EVP010");
}

}  // namespace
