// CPDFWriter with the document and page records: what reaches the PDF, what
// is dropped, and how each failure is reported. PDFs are read back with qpdf.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "fonts/CCp932Unicode.h"
#include "render/CPDFWriter.h"
#include "render/CWriteObserver.h"

namespace {

using vtest::DropLog;
using vtest::kA4Y;
using vtest::Lines;
using vtest::Outcome;
using vtest::PdfFile;

class WriterTest : public vtest::RenderTest {
protected:
    Outcome Write(const std::vector<std::string>& lines, const std::string& path,
                  VELLPDF_PERMISSION permission = VELLPDF_PERMISSION_DEFAULT, const char* owner = "",
                  const char* user = "")
    {
        return vtest::Write(path, Lines(lines), {0, nullptr, permission, owner, user});
    }

    // Writes the lines, expects success and a PDF that qpdf reads cleanly.
    PdfFile Render(const std::vector<std::string>& lines, const char* owner = "", const char* user = "",
                   VELLPDF_PERMISSION permission = VELLPDF_PERMISSION_DEFAULT)
    {
        return ReadBack(Write(lines, out, permission, owner, user), user);
    }
};

TEST_F(WriterTest, NoLinesGiveAnEmptyDocumentWithCreatorAndProducer)
{
    PdfFile pdf = Render({});
    EXPECT_EQ(pdf.page_count(), 0);
    EXPECT_EQ(pdf.info("/Creator"), "K4718 Application");
    EXPECT_EQ(pdf.info("/Producer"), "K4718 Application");
    EXPECT_TRUE(pdf.page_mode() == "" || pdf.page_mode() == "/UseNone") << pdf.page_mode();
    EXPECT_FALSE(pdf.encryption().encrypted);
}

TEST_F(WriterTest, DocumentRecordSetsThePageMode)
{
    struct Case {
        std::string line;
        std::string mode;
    } cases[] = {
        {"■Document\tOUTLINE", "/UseOutlines"},
        {"■Document\tTHUMBS", "/UseThumbs"},
        {"■Document\tFULLSCREEN", "/FullScreen"},
        {"■Document\tOUTLINE\textra", "/UseOutlines"},  // text behind the field is ignored
        {"  ■Document OUTLINE", "/UseOutlines"},        // blanks separate tokens too
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render({c.line, kA4Y}).page_mode(), c.mode) << c.line;

    // Refused records leave the default document, mode none.
    for (const char* refused : {"■Document\toutline", "■Document", "■Document\tNONEX"}) {
        std::string mode = Render({"■Document\tOUTLINE", kA4Y, refused}).page_mode();
        EXPECT_EQ(mode, "/UseOutlines") << refused;
    }
}

TEST_F(WriterTest, PagesGetTheirSizeHeightFirst)
{
    PdfFile pdf = Render({kA4Y, "■Page\tA4X\t2100\t2970", "■Page\tX\t2970.5\t2100"});
    ASSERT_EQ(pdf.page_count(), 3);
    auto box = pdf.media_box(0);
    EXPECT_NEAR(box[2], 595.27557, 1e-5);
    EXPECT_NEAR(box[3], 841.88977, 1e-5);
    box = pdf.media_box(1);
    EXPECT_NEAR(box[2], 841.88977, 1e-5);
    EXPECT_NEAR(box[3], 595.27557, 1e-5);
    EXPECT_NEAR(pdf.media_box(2)[3], 842.0315, 1e-4);
}

TEST_F(WriterTest, LinesThatAreNoRecordOrAreRefusedAreDropped)
{
    PdfFile pdf = Render({
        "", "\t \t",
        "■page\tA4Y\t2970\t2100",                           // letter case differs
        "■PageX\tA4Y\t2970\t2100",                          // keyword with a letter attached
        "■Page\tA4Y\t2970",                                 // three fields
        "■Page\t" + std::string(64, 'p') + "\t2970\t2100",  // field over 63 bytes
        "■Page\t" + std::string(63, 'p') + "\t2970\t2100",  // at the limit: accepted
        " \t■Page A4Y 2970 2100",                           // white space instead of tabs
    });
    EXPECT_EQ(pdf.page_count(), 2);
}

TEST_F(WriterTest, TitleTooLongForLibharuDropsOnlyTheBookmark)
{
    // Both passes keep the page: its records are drawn on it, the pages
    // after it keep theirs, and the observer hears of the bookmark dropped.
    const std::string longTitle = "■Page\tA3Y\t4200\t2970\t" + std::string(65536, 't');
    std::string longDoubleTitle = "■Page\tA3Y\t4200\t2970\t";
    for (int i = 0; i < 32768; ++i)
        longDoubleTitle += "漢";
    for (const std::string& title : {longTitle, longDoubleTitle}) {
        DropLog log;
        Outcome o = vtest::Write(out,
                                 Lines({"■Document\tOUTLINE", "■Page\tA4Y\t2970\t2100\tfirst", title,
                                        "◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0",
                                        "■Page\tA4Y\t2970\t2100\t" + std::string(65535, 'L')}),
                                 {0, &log});
        PdfFile pdf = ReadBack(o);
        ASSERT_EQ(pdf.page_count(), 3);
        EXPECT_NEAR(pdf.media_box(1)[3], 1190.55115, 1e-5);
        EXPECT_TRUE(pdf.content(0).empty()) << vtest::DescribeOps(pdf.content(0));
        EXPECT_EQ(pdf.content(1, "S").size(), 1u) << vtest::DescribeOps(pdf.content(1));
        EXPECT_TRUE(pdf.content(2).empty()) << vtest::DescribeOps(pdf.content(2));
        const std::vector<vtest::PdfOutline> outlines = pdf.outlines();
        ASSERT_EQ(outlines.size(), 2u);
        EXPECT_EQ(outlines[0].page, 0);
        EXPECT_EQ(outlines[1].page, 2);
        EXPECT_EQ(outlines[1].title_utf8, std::string(65535, 'L'));  // at the limit: kept
        EXPECT_EQ(log.drops, (std::vector<std::pair<INT_PTR, RecordFault>>{{2, RecordFault::TitleTooLong}}));
    }
}

TEST_F(WriterTest, DocumentRecordDiscardsWhatCameBefore)
{
    PdfFile pdf = Render({kA4Y, kA4Y, "■Document\tNONE", "■Page\tA3Y\t4200\t2970"});
    ASSERT_EQ(pdf.page_count(), 1);
    EXPECT_NEAR(pdf.media_box(0)[3], 1190.55115, 1e-5);

    // Of two ■Document records that both parse, the last one wins: its page
    // mode, and only the pages after it.
    pdf = Render(
        {"■Document\tTHUMBS", "■Page\tA4Y\t2970\t2100\tfirst", "■Document\tOUTLINE", "■Page\tA3Y\t4200\t2970\tsecond"});
    EXPECT_EQ(pdf.page_mode(), "/UseOutlines");
    ASSERT_EQ(pdf.page_count(), 1);
    EXPECT_NEAR(pdf.media_box(0)[3], 1190.55115, 1e-5);
    ASSERT_EQ(pdf.outlines().size(), 1u);
    EXPECT_EQ(pdf.outlines()[0].title_utf8, "second");
}

TEST_F(WriterTest, ObserverHearsEachDroppedLineAndWhy)
{
    CPDFWriter writer;
    DropLog log;
    WriteOptions options;
    options.pObserver = &log;
    CStringArray lines = Lines({"◆Line\t0\t0\t1\t1\tPRN_SOLID\tPRN_THIN\t0", kA4Y, "■Page\tA4Y\t2970", "junk",
                                "■Page\t" + std::string(64, 'p') + "\t1\t1", "■Document\tnone"});
    ASSERT_EQ(writer.Write(lines, dir.file("o.pdf").c_str(), {}, options), 1);
    std::vector<std::pair<INT_PTR, RecordFault>> expected = {{0, RecordFault::NoPage},
                                                             {2, RecordFault::TooFewFields},
                                                             {3, RecordFault::UnknownRecord},
                                                             {4, RecordFault::FieldTooLong},
                                                             {5, RecordFault::BadKeyword}};
    EXPECT_EQ(log.drops, expected);
}

TEST_F(WriterTest, BookmarksFollowPageOrderWithXyzDestinations)
{
    PdfFile pdf = Render({
        "■Document\tOUTLINE",
        "■Page\tA4Y\t2970\t2100\t 表紙 (1) ",  // blanks are part of the title
        "■Page\tA4Y\t2970\t2100\t",            // empty fifth field: no entry
        "■Page\tA4Y\t2970\t2100\t明細",
        "■Page\tA4Y\t2970\t2100\tsix\tfields",  // more than five fields: no title
    });
    auto outlines = pdf.outlines();
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0].title_utf8, " 表紙 (1) ");
    EXPECT_EQ(outlines[0].page, 0);
    EXPECT_EQ(outlines[1].title_utf8, "明細");
    EXPECT_EQ(outlines[1].page, 2);
    EXPECT_EQ(outlines[0].dest_type, "/XYZ");
    ASSERT_EQ(outlines[0].dest_args.size(), 3u);
    EXPECT_EQ(outlines[0].dest_args[0], 0.0);
    EXPECT_NEAR(outlines[0].dest_args[1], 851.88977, 1e-5);
    EXPECT_EQ(outlines[0].dest_args[2], 0.0);  // zoom 0: the viewer keeps its zoom
}

TEST_F(WriterTest, BookmarkTitlesReadAsTheTextOfEmbeddedFonts)
{
    // The four codes where CP932's table and the JIS one differ read as the
    // JIS characters, as the /ToUnicode maps of embedded fonts give them;
    // the characters around them as before.
    const std::string codes = "\x81\x5c\x81\x60\x81\x61\x81\x7c";
    CStringArray lines;
    const std::string line = vtest::Cp932("■Page\tA4Y\t2970\t2100\t") + "A" + codes + vtest::Cp932("表") + "\\";
    lines.Add(CString(line.data(), static_cast<int>(line.size())));
    PdfFile pdf = ReadBack(vtest::Write(out, lines));
    ASSERT_EQ(pdf.outlines().size(), 1u);
    EXPECT_EQ(pdf.outlines()[0].title_utf8, "A\u2014\u301c\u2016\u2212表\\");
    std::string fromFonts = "A";
    for (std::size_t i = 0; i < codes.size(); i += 2) {
        const uint32_t c = CCp932Unicode::ToUnicode(static_cast<uint16_t>((static_cast<unsigned char>(codes[i]) << 8) |
                                                                          static_cast<unsigned char>(codes[i + 1])));
        fromFonts += static_cast<char>(0xE0 | (c >> 12));
        fromFonts += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        fromFonts += static_cast<char>(0x80 | (c & 0x3F));
    }
    EXPECT_EQ(pdf.outlines()[0].title_utf8.substr(0, fromFonts.size()), fromFonts);
}

TEST_F(WriterTest, PageSizesOutsideLibharuLimitsFailTheWrite)
{
    struct Case {
        const char* height;
        const char* width;
        bool ok;
    } cases[] = {
        {"2970", "10.6", true},
        {"2970", "10.5", false},
        {"10", "2100", false},
        {"2970", "0", false},
        {"50800", "2100", true},
        {"50801", "2100", false},
        {"2970", "x", false},
        {"-2970", "2100", false},
        // Too large for single precision, or once made points: refused by
        // libharu the same way, never dropped.
        {"1e40", "2970", false},
        {"2970", "-1e39", false},
        {"3e38", "2100", false},
        // Words are no numbers: they read 0.
        {"inf", "2100", false},
        {"2970", "nan", false},
    };
    for (const Case& c : cases) {
        std::string line = std::string("■Page\tP\t") + c.height + "\t" + c.width;
        Outcome o = Write({line}, dir.file("size.pdf"));
        EXPECT_EQ(o.result, c.ok ? 1 : 0) << line;
        if (!c.ok) {
            EXPECT_EQ(o.kind, 0) << line;
            EXPECT_EQ(o.errorNo, 0x1054u) << line;
        }
    }
}

TEST_F(WriterTest, EmptyPaperNameShiftsTheFields)
{
    // The empty name is not seen: 2970 becomes the name, 2100 the height and
    // the title the width, which reads as 0.
    Outcome o = Write({"■Page\t\t2970\t2100\ttitle"}, dir.file("o.pdf"));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.errorNo, 0x1054u);
    // With four fields in all the record is refused and the write succeeds.
    EXPECT_EQ(Write({"■Page\t\t2970\t2100"}, dir.file("o.pdf")).result, 1);
}

TEST_F(WriterTest, PasswordsEncryptWithRc4Of128BitsAndPermission)
{
    PdfFile plain = Render({kA4Y}, "", "", VELLPDF_PERMISSION_PRINT);
    EXPECT_FALSE(plain.encryption().encrypted);

    PdfFile both = Render({kA4Y}, "owner", "user", VELLPDF_PERMISSION_READ);
    EXPECT_TRUE(both.encryption().encrypted);
    EXPECT_EQ(both.page_count(), 1);

    // The bits of P: 7, 8 and 13 to 32 are always set (0xFFFFF0C0), 1 and 2
    // never; printing (4) comes with full quality (bit 12, 0x800).
    struct Case {
        VELLPDF_PERMISSION permission;
        uint32_t P;
        bool print;
    } cases[] = {
        {VELLPDF_PERMISSION_READ, 0xFFFFF0C0, false},
        {VELLPDF_PERMISSION_PRINT, 0xFFFFF8C4, true},
        {VELLPDF_PERMISSION_PRINT | VELLPDF_PERMISSION_COPY, 0xFFFFF8D4, true},
        {VELLPDF_PERMISSION_EDIT_ALL | VELLPDF_PERMISSION_COPY | VELLPDF_PERMISSION_EDIT, 0xFFFFF0F8, false},
        {static_cast<VELLPDF_PERMISSION>(0x3F), 0xFFFFF8FC, true},
        // No permission given: libharu's own value, everything allowed.
        {VELLPDF_PERMISSION_DEFAULT, 0xFFFFFFFC, true},
    };
    for (const Case& c : cases) {
        PdfFile owner = Render({kA4Y}, "owner", "", c.permission);
        auto e = owner.encryption();
        EXPECT_TRUE(e.encrypted) << c.permission;
        EXPECT_EQ(e.R, 3) << c.permission;
        EXPECT_EQ(e.key_bits, 128) << c.permission;
        EXPECT_EQ(static_cast<uint32_t>(e.P), c.P) << c.permission;
        EXPECT_EQ(e.print_low_res, c.print) << c.permission;
        EXPECT_EQ(e.print_high_res, c.print) << c.permission;
    }
}

TEST_F(WriterTest, RefusedPasswordPairsFailWithKindZero)
{
    for (auto pair : {std::make_pair("", "user"), std::make_pair("same", "same")}) {
        Outcome o = Write({kA4Y}, dir.file("pw.pdf"), VELLPDF_PERMISSION_DEFAULT, pair.first, pair.second);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.kind, 0);
        EXPECT_EQ(o.errorNo, 0x1011u);
        EXPECT_FALSE(vtest::FileExists(dir.file("pw.pdf")));
    }
}

TEST_F(WriterTest, OutputPreCheckRefusesFilesThatCannotBeWritten)
{
    const std::string before = "previous content";

    std::string readOnly = dir.file("read-only.pdf");
    vtest::WriteFile(readOnly, before);
    chmod(readOnly.c_str(), 0444);

    std::string locked = dir.file("locked.pdf");
    vtest::WriteFile(locked, before);
    int fd = open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    std::string recordLocked = dir.file("record-locked.pdf");
    vtest::WriteFile(recordLocked, before);
    int fd2 = open(recordLocked.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd2, F_OFD_SETLK, &fl), 0);

    for (const std::string& path : {readOnly, locked, recordLocked, dir.path()}) {
        Outcome o = Write({kA4Y}, path);
        EXPECT_EQ(o.result, 0) << path;
        EXPECT_EQ(o.kind, 1) << path;
        EXPECT_EQ(o.errorNo, 0u) << path;  // the writer's own check, not libharu
    }
    EXPECT_EQ(vtest::ReadFile(readOnly), before);
    EXPECT_EQ(vtest::ReadFile(locked), before);
    close(fd);
    close(fd2);

    // Once the lock is gone the file is overwritten.
    Outcome o = Write({kA4Y}, locked);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(PdfFile(locked).page_count(), 1);
}

TEST_F(WriterTest, MissingFolderFailsAsFileErrorFromLibharu)
{
    Outcome o = Write({kA4Y}, dir.file("no/such/folder/out.pdf"));
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.kind, 1);
    EXPECT_EQ(o.errorNo, 0x1017u);
    EXPECT_EQ(o.detailNo, 2u);  // ENOENT
}

TEST_F(WriterTest, FailureWhileDrawingLeavesAnExistingFileAlone)
{
    std::string path = dir.file("keep.pdf");
    vtest::WriteFile(path, "previous content");
    Outcome o = Write({"■Page\tA4Y\t0\t2100"}, path);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(vtest::ReadFile(path), "previous content");
}

TEST_F(WriterTest, WriterCanServeSeveralWritesAndResetsTheKind)
{
    CPDFWriter writer;
    std::string bad = dir.file("missing/out.pdf");
    EXPECT_EQ(writer.Write(Lines({kA4Y}), bad.c_str(), {}, {}), 0);
    EXPECT_EQ(writer.GetError(), 1);
    EXPECT_EQ(writer.Write(Lines({kA4Y}), dir.file("ok.pdf").c_str(), {}, {}), 1);
    EXPECT_EQ(writer.GetError(), 0);
}

}  // namespace
