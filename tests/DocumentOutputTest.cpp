// A document's output: the field lists, the print-data line of each page
// and element, and Write, whose PDF must equal what the file writer makes
// of the same lines written by hand.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>

#include "ApiTestUtil.h"
#include "PdfFile.h"
#include "TestUtil.h"
#include "api/RecordLine.h"
#include "render/CPdfItemString.h"

namespace {

using vtest::Cp932;
using vtest::Create;
using vtest::HasReport;
using vtest::PdfFile;
using vtest::Report;

// Gives the tests the document's line conversion.
class LineMaker : public CVellPDFDocument1 {
public:
    using CVellPDFDocument1::ToTSV;
};

// An element whose type names no record.
class OddElement : public CVellPDFElement1 {
public:
    // Takes a plain number, so that a test can name a kind that does not exist as well as claim
    // one that does.
    explicit OddElement(int nType) : m_nType(nType) {}
    // The conversion under test asks for the kind through this virtual call, which is how an
    // object can give a kind that does not fit its class.
    VELLPDF_ELEMENTTYPE GetElementType() const override { return static_cast<VELLPDF_ELEMENTTYPE>(m_nType); }

private:
    int m_nType;
};

// The library's strings are CP932; converted, they can be compared with the UTF-8 literals of this
// file. The text is read up to its first null byte.
std::string Utf8(const CString& s)
{
    return vtest::Utf8(s.GetString());
}

// A line has its record's keyword and each field of the schema row in its
// place, whatever order they are set in; fields left unset are empty, and
// an optional text left unset is not written.
TEST(RecordLine, WritesEveryFieldOfTheRowInItsPlace)
{
    namespace LF = RecordSchemas::LineField;
    // Seven tabs for seven empty fields: each field is preceded by a tab, so a reader can count on
    // their places even when nothing is set.
    RecordLine line(RecordSchemas::kLine);
    EXPECT_EQ(Utf8(line.Join()), "◆Line\t\t\t\t\t\t\t");
    // The last field of the row is set first, and with the number that takes the most characters,
    // 11 with its sign.
    line.SetNumber(LF::kColor, INT_MIN);
    line.Set(LF::kStyle, "a b\tc");  // copied as it is: no quoting
    line.SetNumber(LF::kX1, -42);
    // A null text leaves the field empty, as if it had not been set. The cast chooses the overload
    // for plain strings over the one for CString.
    line.Set(LF::kY1, static_cast<const char*>(nullptr));
    // A zero that was set is written as "0", unlike Y2, which is not set and stays empty.
    line.SetNumber(LF::kX2, 0);
    const CString strWidth("w");
    line.Set(LF::kWidth, strWidth);
    EXPECT_EQ(Utf8(line.Join()), "◆Line\t-42\t\t0\t\ta b\tc\tw\t-2147483648");

    namespace PF = RecordSchemas::PageField;
    // Name, height and width are written even when empty, which gives the two tabs after "A4Y".
    // The title is optional and absent until it is set.
    RecordLine page(RecordSchemas::kPage);
    page.Set(PF::kPaperName, "A4Y");
    EXPECT_EQ(Utf8(page.Join()), "■Page\tA4Y\t\t");
    // Setting the title to an empty text is not the same as leaving it unset: its tab is now
    // written.
    page.Set(PF::kTitle, "");
    EXPECT_EQ(Utf8(page.Join()), "■Page\tA4Y\t\t\t");

    // A line longer than the room on the stack.
    namespace SF = RecordSchemas::StringField;
    RecordLine text(RecordSchemas::kString);
    const CString strLong(std::string(1000, 'x').c_str());
    text.Set(SF::kText, strLong);
    const CString joined = text.Join();
    // In CP932 the keyword takes 8 bytes, two for the mark and six for "String"; 13 tabs follow
    // for the 13 fields, then the 1000 letters of the last one.
    EXPECT_EQ(joined.GetLength(), 8 + 13 + 1000);
    EXPECT_EQ(std::string(joined.GetString() + 8 + 13), std::string(1000, 'x'));
}

TEST(DocumentLines, PageLineGivesHeightBeforeWidth)
{
    // The paper table gives A4Y as 2100 wide and 2970 high, and the line turns the two round to
    // 2970 and 2100. An exchange by mistake would look like the other orientation of the same
    // paper, so all four types are checked.
    struct Case {
        VELLPDF_PAPERTYPE type;
        const char* line;
    } cases[] = {
        {VELLPDF_PAPERTYPE_A4Y, "■Page\tA4Y\t2970\t2100"},
        {VELLPDF_PAPERTYPE_A4X, "■Page\tA4X\t2100\t2970"},
        {VELLPDF_PAPERTYPE_A3Y, "■Page\tA3Y\t4200\t2970"},
        {VELLPDF_PAPERTYPE_A3X, "■Page\tA3X\t2970\t4200"},
    };
    LineMaker doc;
    for (const Case& c : cases) {
        CLPVell<CVellPDFPage1> page;
        ASSERT_GE(doc.AddPage(c.type, page.Receive()), 0);
        EXPECT_EQ(Utf8(doc.ToTSV(page)), c.line);
    }
    // A page from the factory, never initialised, is A4 portrait.
    EXPECT_EQ(Utf8(doc.ToTSV(Create<CVellPDFPage1>(CIDPDF_PAGE))), "■Page\tA4Y\t2970\t2100");
    // The cast picks the overload for pages, as ToTSV takes elements too. A null page gives an
    // empty line.
    EXPECT_EQ(doc.ToTSV(static_cast<CVellPDFPage1*>(nullptr)), "");
}

TEST(DocumentLines, ElementLinesCarryTheFixedStyleAndTheStoredValues)
{
    CLPVell<CVellPDFPage1> page = Create<CVellPDFPage1>(CIDPDF_PAGE);
    ASSERT_EQ(page->AddLine(1000, 2000, 5000, 2000, VELLPDF_LINEWIDTH_THICK), 1);
    ASSERT_EQ(page->AddLine(-1, -20, 0, 300, VELLPDF_LINEWIDTH_THIN), 1);
    ASSERT_EQ(page->AddBox(100, 200, 300, 400, VELLPDF_LINEWIDTH_MIDDLE, 0), 1);
    ASSERT_EQ(page->AddBox(INT_MAX, INT_MIN, 3, 4, VELLPDF_LINEWIDTH_THICK, 100), 1);
    ASSERT_EQ(page->AddText(1000, 2000, 500, Cp932("ABCあいう").c_str()), 1);
    ASSERT_EQ(page->AddText(1, 2, 7, "x"), 1);
    // A negative font size is stored and written with its sign; its half is -3, not -4, because
    // integer division cuts off toward zero. For INT_MIN the half is -1073741824, which fits.
    ASSERT_EQ(page->AddText(1, 2, -7, "x"), 1);
    ASSERT_EQ(page->AddText(1, 2, INT_MIN, "x"), 1);
    ASSERT_EQ(page->AddText(1, 2, 350, ""), 1);
    // The front that all text lines share. It is left out of the expected lines below and put
    // before them in the loop when the element is a text.
    const std::string kFont = "◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t";
    // One entry for each Add call above, in the same order. What the objects cannot set is fixed:
    // the solid style, the 0 in the colour field of a line, the font and the scales of 100. A box
    // has its shade in the last field.
    const char* expected[] = {
        "◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THICK\t0",
        "◆Line\t-1\t-20\t0\t300\tPRN_SOLID\tPRN_THIN\t0",
        "◆Box\t100\t200\t300\t400\tPRN_SOLID\tPRN_MIDDLE\t0\t0\t0",
        "◆Box\t2147483647\t-2147483648\t3\t4\tPRN_SOLID\tPRN_THICK\t0\t0\t100",
        "500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t1000\t2000\tABCあいう",
        "7\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t3\t0\t1\t2\tx",    // half the size, truncated
        "-7\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t-3\t0\t1\t2\tx",  // toward zero
        "-2147483648\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t-1073741824\t0\t1\t2\tx",
        "350\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t175\t0\t1\t2\t",  // ends with the tab
    };
    LineMaker doc;
    // Must stop the test on a difference, because the loop runs to the page's count and would read
    // beyond the array.
    ASSERT_EQ(page->GetElementCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < page->GetElementCount(); ++i) {
        CLPVell<CVellPDFElement1> element;
        ASSERT_EQ(page->GetElement(i, element.Receive()), 1);
        std::string want = expected[i];
        if (element->GetElementType() == VELLPDF_ELEMENTTYPE_TEXT)
            want = kFont + want;
        EXPECT_EQ(Utf8(doc.ToTSV(element)), want) << i;
    }
}

// A text element takes exactly the texts that its ◆String line carries
// whole: what it refuses, the reading of the line would have dropped.
TEST(DocumentLines, ATextElementTakesExactlyTheTextsItsLineCarries)
{
    // What matters is whether a tab stands by itself or follows a lead byte of CP932. After
    // "\x81\x81", a whole character, it stands alone; after one or three bytes 0x81 the last of
    // them is a lead byte with the tab behind it. The second byte of "ソ" is 0x5C, the backslash,
    // and "\x82" is a lead byte at the very end.
    const std::string texts[] = {
        "a",
        "a\tb",
        "\t",
        "abc\t",
        Cp932("ソ") + "\t",
        Cp932("請求\t書"),
        "\x81\t",
        "\x81\x81\tx",
        "\x81\x81\x81\tx",
        "\x82",
        std::string(65535, 'a'),
        std::string(65536, 'a'),
    };
    LineMaker doc;
    auto sample = Create<CVellPDFText1>(CIDPDF_TEXT);
    ASSERT_EQ(sample->Initialize(1, 2, 350, "x"), 1);
    // The sample's text is the single byte "x", so taking one byte off the end leaves all the
    // fields before the text, with the tab that precedes it. The numbers 1, 2 and 350 must be the
    // same as in the loop for the lines to match.
    const CString sampleLine = doc.ToTSV(sample);
    // The line without its text, which comes last.
    const std::string front(sampleLine.GetString(), static_cast<std::size_t>(sampleLine.GetLength() - 1));
    for (const std::string& text : texts) {
        // Eight bytes are enough to tell the cases apart in a message; the longest text has 65536.
        const std::string label = text.substr(0, 8) + " (" + std::to_string(text.size()) + " bytes)";
        const std::string line = front + text;
        // The expectation is not written down per text but taken from the reader: a text counts as
        // carried if its line parses and gives back every byte. The lengths are passed along so
        // that the comparison does not end at a null byte.
        CPdfItemString item;
        const bool carried =
            item.Parse(line) == 1 && std::string(item.GetText().GetString(), item.GetText().GetLength()) == text;
        auto element = Create<CVellPDFText1>(CIDPDF_TEXT);
        // The element and the reader have to agree in both directions. A text that is accepted but
        // cut in reading would lose data, and one refused though readable would be a needless
        // limit.
        EXPECT_EQ(element->Initialize(1, 2, 350, text.c_str()), carried ? 1 : 0) << label;
        if (carried) {
            // For an accepted text the conversion must also produce the very line that the reader
            // was given.
            const CString made = doc.ToTSV(element);
            EXPECT_EQ(std::string(made.GetString(), made.GetLength()), line) << label;
        }
    }
}

TEST(DocumentLines, ElementsOfNoKnownKindGiveAnEmptyLine)
{
    LineMaker doc;
    for (int type : {3, -1, INT_MAX}) {
        // Lives on the stack and is passed as a plain pointer, so no count may bring it to
        // destruction.
        OddElement odd(type);
        EXPECT_EQ(doc.ToTSV(&odd), "") << type;
    }
    // Claiming a kind without being of its class gives nothing either.
    for (int type : {0, 1, 2}) {
        // Kinds 0 to 2 are those of real elements, but this object has none of their members. A
        // conversion that trusted the kind and cast without checking the class would read memory
        // that is not there.
        OddElement impostor(type);
        EXPECT_EQ(doc.ToTSV(&impostor), "") << type;
    }
    EXPECT_EQ(doc.ToTSV(static_cast<CVellPDFElement1*>(nullptr)), "");
    // Elements from the factory convert like those on a page.
    auto box = Create<CVellPDFBox1>(CIDPDF_BOX);
    EXPECT_EQ(Utf8(doc.ToTSV(box)), "◆Box\t0\t0\t0\t0\tPRN_SOLID\tPRN_THIN\t0\t0\t0");
}

// Builds the same document twice: through the objects, and as print-data
// lines written out by hand.
struct SampleDocument {
    // Created by a member initialiser, so the document exists before the constructor's body adds
    // to it.
    CLPVell<CVellPDFDocument1> doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    // One entry per record, in the order in which the document gives them: a page's line, then
    // those of its elements. The line numbers expected further down are indexes into this list.
    std::vector<std::string> lines;

    // Checks with EXPECT, since the fatal ASSERT macros return from the function and cannot be
    // used in a constructor.
    SampleDocument()
    {
        CLPVell<CVellPDFPage1> page;
        EXPECT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4Y, page.Receive()), 0);
        // The results of most Add calls are not checked here. A refused element would be missing
        // from the document while its line is in the list, and the comparison of the two PDFs
        // would show it.
        page->AddLine(1000, 2000, 5000, 2000, VELLPDF_LINEWIDTH_THICK);
        page->AddBox(1500, 3000, 9000, 6000, VELLPDF_LINEWIDTH_MIDDLE, 0);
        page->AddBox(1500, 7000, 9000, 9000, VELLPDF_LINEWIDTH_THIN, 40);
        page->AddText(2000, 10000, 500, Cp932("請求書 No.123 ソ").c_str());
        // The odd size 7 makes the half-size field 3, so the truncation takes part in the
        // comparison of the files too.
        page->AddText(2000, 11000, 7, "tiny");
        // An empty text is a proper element with a record of its own. The write drops that record,
        // but it keeps its place in the numbering.
        page->AddText(2000, 12000, 350, "");
        // Refused, so nothing is added to the list for it.
        EXPECT_EQ(page->AddText(2000, 13000, 350, "with\ttab"), 0);  // its line would be dropped
        lines.push_back("■Page\tA4Y\t2970\t2100");
        lines.push_back("◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THICK\t0");
        lines.push_back("◆Box\t1500\t3000\t9000\t6000\tPRN_SOLID\tPRN_MIDDLE\t0\t0\t0");
        lines.push_back("◆Box\t1500\t7000\t9000\t9000\tPRN_SOLID\tPRN_THIN\t0\t0\t40");
        lines.push_back("◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0"
                        "\t2000\t10000\t請求書 No.123 ソ");
        lines.push_back("◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t7\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t3\t0"
                        "\t2000\t11000\ttiny");
        lines.push_back("◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t350\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t175\t0"
                        "\t2000\t12000\t");

        EXPECT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4X, nullptr), 1);  // no elements
        lines.push_back("■Page\tA4X\t2100\t2970");

        // Receive lets go of the first page, which the document keeps; from here page means the
        // third one.
        EXPECT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A3Y, page.Receive()), 2);
        page->AddBox(0, 0, 29700, 42000, VELLPDF_LINEWIDTH_THICK, 100);
        // Ends at negative coordinates, beyond the edge of the sheet: such values are stored and
        // written without being cut to the page.
        page->AddLine(29700, 42000, -100, -100, VELLPDF_LINEWIDTH_MIDDLE);
        lines.push_back("■Page\tA3Y\t4200\t2970");
        lines.push_back("◆Box\t0\t0\t29700\t42000\tPRN_SOLID\tPRN_THICK\t0\t0\t100");
        lines.push_back("◆Line\t29700\t42000\t-100\t-100\tPRN_SOLID\tPRN_MIDDLE\t0");

        EXPECT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A3X, page.Receive()), 3);
        page->AddText(100, 29000, 1000, "ABC abc 123");
        lines.push_back("■Page\tA3X\t2970\t4200");
        lines.push_back("◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t1000\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t500\t0"
                        "\t100\t29000\tABC abc 123");
    }
};

// One operator as it stands in a content stream, operands first: "10 20 m". Comparing such strings
// makes a failed check readable.
std::string Describe(const vtest::PdfOp& op)
{
    std::string s;
    for (const std::string& operand : op.operands)
        s += operand + " ";
    return s + op.op;
}

// Pages, media boxes, content-stream operators with their operands, and
// fonts of the two files are the same.
void ExpectSamePdfContent(const PdfFile& got, const PdfFile& want)
{
    EXPECT_TRUE(got.warnings().empty()) << got.warnings().front();
    // Fatal, because the loop asks both files for each page. It leaves this function alone; the
    // calling test goes on after it.
    ASSERT_EQ(got.page_count(), want.page_count());
    for (int i = 0; i < want.page_count(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        EXPECT_EQ(got.media_box(i), want.media_box(i));
        std::vector<vtest::PdfOp> gotOps = got.content(i);
        std::vector<vtest::PdfOp> wantOps = want.content(i);
        // The operators are compared by position, so their numbers have to agree before the second
        // list is indexed.
        ASSERT_EQ(gotOps.size(), wantOps.size());
        for (std::size_t j = 0; j < wantOps.size(); ++j)
            EXPECT_EQ(Describe(gotOps[j]), Describe(wantOps[j])) << "operator " << j;
        // Fonts are compared by their base names, apart from the operators, which select them by a
        // resource name and do not show the font itself.
        EXPECT_EQ(got.font_base_names(i), want.font_base_names(i));
        EXPECT_EQ(got.image_count(i), 0);
    }
    EXPECT_EQ(got.info("/Creator"), want.info("/Creator"));
    EXPECT_EQ(got.info("/Producer"), want.info("/Producer"));
    EXPECT_EQ(got.page_mode(), want.page_mode());
    // Neither way of writing was given passwords or outline lines, so got must have neither
    // encryption nor outlines.
    EXPECT_FALSE(got.encryption().encrypted);
    EXPECT_TRUE(got.outlines().empty());
}

class DocumentWriteTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so each has a directory of its own and the
    // file names cannot clash.
    vtest::TempDir dir;
};

TEST_F(DocumentWriteTest, PdfEqualsTheFileWritersFromTheSameLines)
{
    SampleDocument sample;
    ASSERT_EQ(sample.doc->Write(dir.file("doc.pdf").c_str()), 1);
    EXPECT_TRUE(vtest::HasNoReport(*sample.doc));

    // The reference is made with the default permission and empty passwords, as the document's
    // Write has no parameters for them.
    auto writer = Create<CVellPDFFileWriter1>(CIDPDF_FILEWRITER);
    ASSERT_EQ(
        writer->Write(0, dir.file("ref.pdf").c_str(), vtest::Lines(sample.lines), VELLPDF_PERMISSION_DEFAULT, "", ""),
        1);

    PdfFile got(dir.file("doc.pdf"));
    PdfFile want(dir.file("ref.pdf"));
    ExpectSamePdfContent(got, want);

    // The pages have the paper sizes in points, height and width in place.
    const double kPoints = 2.8346457 / 10;
    // Width before height, the other way round than in the page lines, in the order in which
    // SampleDocument adds its pages.
    const double sizes[4][2] = {{2100, 2970}, {2970, 2100}, {2970, 4200}, {4200, 2970}};
    ASSERT_EQ(got.page_count(), 4);
    for (int i = 0; i < 4; ++i) {
        std::array<double, 4> box = got.media_box(i);
        EXPECT_EQ(box[0], 0.0);
        EXPECT_EQ(box[1], 0.0);
        // Measured against the paper sizes and not against the reference file: if both ways of
        // writing exchanged height and width, comparing them with each other would not show it.
        EXPECT_NEAR(box[2], sizes[i][0] * kPoints, 1e-3) << i;
        EXPECT_NEAR(box[3], sizes[i][1] * kPoints, 1e-3) << i;
    }
}

TEST_F(DocumentWriteTest, EmptyDocumentsAndPagesAreWritten)
{
    auto doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    // No pages is not an error: the result is a readable PDF with a page count of 0 and the usual
    // creator.
    ASSERT_EQ(doc->Write(dir.file("empty.pdf").c_str()), 1);
    PdfFile empty(dir.file("empty.pdf"));
    EXPECT_TRUE(empty.warnings().empty());
    EXPECT_EQ(empty.page_count(), 0);
    EXPECT_EQ(empty.info("/Creator"), "K4718 Application");

    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A3X, nullptr), 0);
    ASSERT_EQ(doc->Write(dir.file("one.pdf").c_str()), 1);
    PdfFile one(dir.file("one.pdf"));
    EXPECT_TRUE(one.warnings().empty());
    ASSERT_EQ(one.page_count(), 1);
    // A3 landscape: the width of 4200 tenths of a millimetre is 1190.55 points and the height of
    // 2970 is 841.89.
    EXPECT_NEAR(one.media_box(0)[2], 1190.55115, 1e-5);
    EXPECT_NEAR(one.media_box(0)[3], 841.88977, 1e-5);
}

TEST_F(DocumentWriteTest, EachWriteReflectsTheCurrentContents)
{
    auto doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    // Keeps the pointer to the first page, through which the page is changed between the two
    // writes.
    CLPVell<CVellPDFPage1> page;
    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4Y, page.Receive()), 0);
    std::string path = dir.file("out.pdf");
    ASSERT_EQ(doc->Write(path.c_str()), 1);
    // The top of the box is the page's height, 2970 tenths of a millimetre for A4Y. It is 4200 for
    // the same page after the change to A3Y, and 2100 for the added A4X page.
    EXPECT_NEAR(PdfFile(path).media_box(0)[3], 841.88977, 1e-5);

    // A page re-initialised through the caller's pointer, and a page added
    // since: the same path is overwritten with both.
    ASSERT_EQ(page->Initialize(VELLPDF_PAPERTYPE_A3Y), 1);
    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4X, nullptr), 1);
    ASSERT_EQ(doc->Write(path.c_str()), 1);
    PdfFile pdf(path);
    ASSERT_EQ(pdf.page_count(), 2);
    EXPECT_NEAR(pdf.media_box(0)[3], 1190.55115, 1e-5);
    EXPECT_NEAR(pdf.media_box(1)[3], 595.27557, 1e-5);
}

TEST_F(DocumentWriteTest, FileErrorIsEvp010AtLine52WithTheParameterMessage)
{
    // The report for a file that cannot be opened, whatever the reason; other failures of a write
    // carry another number, code and message.
    const Report kFileReport = {"VellPDFDocument", 52, "EVP010", vtest::kParameterMessage};
    SampleDocument sample;
    // A directory at the path of the output makes a target that exists and still cannot be opened
    // for writing.
    ASSERT_EQ(mkdir(dir.file("a-directory").c_str(), 0755), 0);
    // A folder that is missing, a path that is a directory, and an empty path.
    for (const std::string& path : {dir.file("missing/out.pdf"), dir.file("a-directory"), std::string()}) {
        EXPECT_EQ(sample.doc->Write(path.c_str()), 0) << path;
        EXPECT_TRUE(HasReport(*sample.doc, kFileReport)) << path;
    }
    // A null path is refused in the same way as an empty one.
    EXPECT_EQ(sample.doc->Write(nullptr), 0);
    EXPECT_TRUE(HasReport(*sample.doc, kFileReport));

    // The document keeps its pages, writes again elsewhere, and keeps the
    // report.
    EXPECT_EQ(sample.doc->GetPageCount(), 4);
    // Success does not clear the report, so a caller has to judge a write by its return value and
    // not by whether a report is present.
    ASSERT_EQ(sample.doc->Write(dir.file("later.pdf").c_str()), 1);
    EXPECT_EQ(PdfFile(dir.file("later.pdf")).page_count(), 4);
    EXPECT_TRUE(HasReport(*sample.doc, kFileReport));
}

TEST_F(DocumentWriteTest, OtherFailuresAreEvp020AtLine55)
{
    // A text larger than libharu's largest font size (600 points) fails the
    // write when it is drawn.
    auto doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    CLPVell<CVellPDFPage1> page;
    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4Y, page.Receive()), 0);
    // The element takes the size without complaint, as the limit belongs to the drawing. The
    // failure comes in the middle of the write, after the page has been started.
    ASSERT_EQ(page->AddText(1000, 1000, 30000, "A"), 1);
    std::string path = dir.file("huge.pdf");
    EXPECT_EQ(doc->Write(path.c_str()), 0);
    EXPECT_TRUE(HasReport(*doc, {"VellPDFDocument", 55, "EVP020", vtest::kFatalMessage}));
    // Nothing may be left at the path after a failure, not even the part that was finished.
    EXPECT_FALSE(vtest::FileExists(path));
}

// The tools' write of a document: without options the bytes of Write, with
// them what they ask for.
TEST_F(DocumentWriteTest, ToolsWriteWithoutOptionsWritesTheBytesOfWrite)
{
    SampleDocument sample;
    auto empty = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    // The casts turn both holders into plain pointers, so that the list has a single element type.
    // The empty document checks that having no records makes no difference between the two
    // functions.
    for (CVellPDFDocument1* pDoc :
         {static_cast<CVellPDFDocument1*>(sample.doc), static_cast<CVellPDFDocument1*>(empty)}) {
        const std::string written = dir.file("write.pdf"), tools = dir.file("tools.pdf");
        ASSERT_EQ(pDoc->Write(written.c_str()), 1);
        VellPDFToolsResult result;
        ASSERT_EQ(VellPDFToolsWriteDocument(pDoc, tools.c_str(), VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, nullptr,
                                            &result),
                  1);
        EXPECT_EQ(result.nWritten, 1);
        EXPECT_STREQ(result.pszCode, "");
        // Compared byte for byte, which is stricter than the comparison of contents above and
        // possible because both start from the same document.
        EXPECT_EQ(vtest::ReadFile(tools), vtest::ReadFile(written));
        // Options as they are constructed must mean the same as a null pointer for them; the
        // result pointer is optional too.
        VellPDFToolsOptions defaults;
        ASSERT_EQ(VellPDFToolsWriteDocument(pDoc, tools.c_str(), VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, &defaults,
                                            nullptr),
                  1);
        EXPECT_EQ(vtest::ReadFile(tools), vtest::ReadFile(written));
        EXPECT_TRUE(vtest::HasNoReport(*pDoc));
        // Writing leaves the document as it was, with the four pages of the sample or none.
        EXPECT_EQ(pDoc->GetPageCount(), pDoc == sample.doc ? 4 : 0);
    }
}

TEST_F(DocumentWriteTest, ToolsWriteTakesTheOptions)
{
    SampleDocument sample;
    const std::string plain = dir.file("plain.pdf");
    ASSERT_EQ(sample.doc->Write(plain.c_str()), 1);
    // The options keep just the pointer, so this string has to live as long as the cases.
    const std::string text = Cp932("請求書");
    // Each case turns on one thing, and the checks in the loop work out from the case's own fields
    // what must and what must not have changed in the file.
    struct Case {
        const char* what;
        const char* owner;
        const char* user;
        VellPDFToolsOptions options;
    } cases[] = {{"compressed", "", "", {}},
                 {"AES-256", "owner", "user", {}},
                 {"RC4", "owner", "", {}},
                 {"information", "", "", {}},
                 {"embedded fonts", "", "", {}}};
    cases[0].options.bCompress = 1;
    cases[1].options.nEncryption = VELLPDF_TOOLS_AES_256;
    cases[2].options.nEncryption = VELLPDF_TOOLS_RC4_128;
    cases[3].options.pszTitle = text.c_str();
    cases[3].options.bCreationDate = 1;
    cases[3].options.nCreationTime = 1730334600;
    cases[4].options.bEmbedFonts = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("options.pdf");
        VellPDFToolsResult result;
        ASSERT_EQ(VellPDFToolsWriteDocument(sample.doc, path.c_str(), VELLPDF_PERMISSION_PRINT, c.owner, c.user,
                                            nullptr, &c.options, &result),
                  1)
            << result.szReason;
        // For the RC4 case the user password is empty although the file is encrypted, so it opens
        // without one.
        PdfFile got(path, c.user);
        EXPECT_TRUE(got.warnings().empty()) << got.warnings().front();
        PdfFile want(plain);
        ASSERT_EQ(got.page_count(), 4);
        for (int i = 0; i < 4; ++i) {
            std::vector<vtest::PdfOp> gotOps = got.content(i), wantOps = want.content(i);
            // No option may add or remove drawing operators, hence the same number of them on each
            // page.
            ASSERT_EQ(gotOps.size(), wantOps.size());
            for (std::size_t j = 0; j < wantOps.size(); ++j) {
                if (wantOps[j].op != "Tj") {  // embedded fonts show CIDs
                    EXPECT_EQ(Describe(gotOps[j]), Describe(wantOps[j])) << "page " << i << ", operator " << j;
                }
            }
        }
        const long long size = static_cast<long long>(vtest::ReadFile(path).size());
        const long long plainSize = static_cast<long long>(vtest::ReadFile(plain).size());
        // Compares two truth values, so it checks both ways: the compressed file must be smaller
        // than the plain one, and all the others must not be.
        EXPECT_EQ(size < plainSize, c.options.bCompress != 0) << size << " against " << plainSize;
        // The revision of the security handler: 6 for AES-256, 3 for RC4 with 128 bits, and 0
        // where the file has no encryption. An owner password is what turns encryption on in these
        // cases.
        EXPECT_EQ(got.encryption().R, c.options.nEncryption == VELLPDF_TOOLS_AES_256 ? 6 : *c.owner ? 3 : 0);
        if (*c.owner) {
            EXPECT_TRUE(got.encryption().print_high_res);
        }
        // A null title means that none was asked for, and the file must then have none.
        EXPECT_EQ(got.info("/Title"), c.options.pszTitle ? "請求書" : "");
        EXPECT_EQ(got.info("/CreationDate"), c.options.bCreationDate ? "D:20241031003000Z00'00'" : "");
        const std::vector<vtest::PdfFont> fonts = got.fonts(0);
        ASSERT_FALSE(fonts.empty());
        // FontFile2 is the entry for an embedded TrueType font program. Fonts must be embedded
        // when asked for and stay references by name otherwise; page 0 has texts, so it has a font
        // to look at.
        EXPECT_EQ(!fonts[0].font_file2.empty(), c.options.bEmbedFonts != 0) << fonts[0].base_font;
    }
}

struct ToolsLog {
    // The index of the line, counted from 0, and the reason. The reason is copied into a string,
    // so the log does not depend on how long the observer's text lives.
    std::vector<std::pair<long, std::string>> dropped;
};

// The callback is a plain function and gets its log through the context pointer, which must be the
// address put into the observer's pContext.
void OnDropped(void* pContext, long nLine, const char* pszReason)
{
    static_cast<ToolsLog*>(pContext)->dropped.emplace_back(nLine, pszReason);
}

// The lines that the observer and the result count are the document's
// records, page after page; a failure is reported on the document as Write
// reports it.
TEST_F(DocumentWriteTest, ToolsWriteNamesTheDocumentsLinesAndReportsAsWrite)
{
    SampleDocument sample;
    // The seventh line, the first page's empty text, is dropped.
    const std::vector<std::pair<long, std::string>> kDropped = {{6, "empty text"}};
    // Has to outlive the writes, since the observer holds its address.
    ToolsLog log;
    VellPDFToolsObserver observer;
    observer.pContext = &log;
    observer.pfnLineDropped = &OnDropped;
    VellPDFToolsResult result;
    ASSERT_EQ(VellPDFToolsWriteDocument(sample.doc, dir.file("out.pdf").c_str(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                        &observer, nullptr, &result),
              1);
    EXPECT_EQ(log.dropped, kDropped);

    // Strict, the drop fails the write.
    log.dropped.clear();
    VellPDFToolsOptions strict;
    strict.bStrict = 1;
    EXPECT_EQ(VellPDFToolsWriteDocument(sample.doc, dir.file("strict.pdf").c_str(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                        &observer, &strict, &result),
              0);
    // The observer hears of the drop in a strict write as well, so a caller can learn which line
    // it was; the reason in the result gives just their number.
    EXPECT_EQ(log.dropped, kDropped);
    EXPECT_STREQ(result.szReason, "strict: 1 line is dropped or not read as written");
    EXPECT_TRUE(HasReport(*sample.doc, {"VellPDFDocument", 55, "EVP020", vtest::kFatalMessage}));
    EXPECT_FALSE(vtest::FileExists(dir.file("strict.pdf")));

    // The line of a text too large to draw: the fifth page's first element,
    // after four pages and their nine elements.
    CLPVell<CVellPDFPage1> page;
    ASSERT_EQ(sample.doc->AddPage(VELLPDF_PAPERTYPE_A4Y, page.Receive()), 4);
    ASSERT_EQ(page->AddText(1000, 1000, 30000, "A"), 1);
    // Without strict, the empty text is dropped as before and does not fail the write; the
    // oversized text does.
    EXPECT_EQ(VellPDFToolsWriteDocument(sample.doc, dir.file("huge.pdf").c_str(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                        nullptr, nullptr, &result),
              0);
    EXPECT_EQ(result.nFailedLineIndex, 14);
    EXPECT_STREQ(result.pszCode, "EVP020");
    EXPECT_EQ(vtest::Utf8(result.pszMessage), vtest::kFatalMessage);
    EXPECT_EQ(result.nErrorNo, 0x1050u);  // HPDF_PAGE_INVALID_FONT_SIZE
    EXPECT_FALSE(vtest::FileExists(dir.file("huge.pdf")));

    // A file that cannot be opened: "EVP010" with the parameter message.
    EXPECT_EQ(VellPDFToolsWriteDocument(sample.doc, dir.path().c_str(), VELLPDF_PERMISSION_DEFAULT, "", "", nullptr,
                                        nullptr, &result),
              0);
    EXPECT_STREQ(result.pszCode, "EVP010");
    EXPECT_EQ(vtest::Utf8(result.pszMessage), vtest::kParameterMessage);
    // Takes the place of the report that the failures before left on the document, which had
    // number 55.
    EXPECT_TRUE(HasReport(*sample.doc, {"VellPDFDocument", 52, "EVP010", vtest::kParameterMessage}));

    // Without a document there is no object to put a report on, so the result alone carries the
    // code and the reason, and no file is made.
    EXPECT_EQ(VellPDFToolsWriteDocument(nullptr, dir.file("none.pdf").c_str(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                        nullptr, nullptr, &result),
              0);
    EXPECT_STREQ(result.pszCode, "EVP020");
    EXPECT_STREQ(result.szReason, "no document");
    EXPECT_FALSE(vtest::FileExists(dir.file("none.pdf")));
}

}  // namespace
