// Line, box and text elements: construction, Initialize with its argument
// checks and reports, getters and copies.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <vellpdf/VellPDF.h>

#include "ApiTestUtil.h"
#include "TestUtil.h"

namespace {

using vtest::Create;
using vtest::HasNoReport;
using vtest::HasReport;
using vtest::Report;

// The two box reports differ only in their number, 25 for the width and 29 for the shade, so that
// number is what tells a test which of the two checks refused the call.
const Report kLineWidthReport = {"VellPDFLine", 24, "EVP030", vtest::kParameterMessage};
const Report kBoxWidthReport = {"VellPDFBox", 25, "EVP030", vtest::kParameterMessage};
const Report kBoxShadeReport = {"VellPDFBox", 29, "EVP030", vtest::kParameterMessage};
const Report kTextReport = {"VellPDFText", 27, "EVP030", vtest::kParameterMessage};

// Makes a width from any int, so the tests can pass the accepted values 0 to 2 in a loop as well
// as values the width check refuses, such as 3 or -1.
VELLPDF_LINEWIDTH Width(int n)
{
    return static_cast<VELLPDF_LINEWIDTH>(n);
}

TEST(LineWidthKeyword, NamesTheThreeWidthsOnly)
{
    EXPECT_EQ(GetLineWidthKeyword(VELLPDF_LINEWIDTH_THIN), "PRN_THIN");
    EXPECT_EQ(GetLineWidthKeyword(VELLPDF_LINEWIDTH_MIDDLE), "PRN_MIDDLE");
    EXPECT_EQ(GetLineWidthKeyword(VELLPDF_LINEWIDTH_THICK), "PRN_THICK");
    // The nearest values on both sides of 0 to 2 and the extremes of int: an unknown width gives
    // an empty keyword, not that of a neighbouring width.
    for (int n : {3, -1, INT_MAX, INT_MIN})
        EXPECT_TRUE(GetLineWidthKeyword(Width(n)).IsEmpty()) << n;
}

TEST(Elements, StartAtZeroAndKnowTheirTypeBeforeInitialize)
{
    auto line = Create<CVellPDFLine1>(CIDPDF_LINE);
    auto box = Create<CVellPDFBox1>(CIDPDF_BOX);
    auto text = Create<CVellPDFText1>(CIDPDF_TEXT);
    EXPECT_EQ(line->GetElementType(), VELLPDF_ELEMENTTYPE_LINE);
    EXPECT_EQ(box->GetElementType(), VELLPDF_ELEMENTTYPE_BOX);
    EXPECT_EQ(text->GetElementType(), VELLPDF_ELEMENTTYPE_TEXT);

    // The bitwise OR is 0 only when all four coordinates are 0, so one check covers them; a
    // failure shows the combined bits, not which coordinate was set.
    EXPECT_EQ(line->GetPosX1() | line->GetPosY1() | line->GetPosX2() | line->GetPosY2(), 0);
    EXPECT_EQ(line->GetLineWidth(), VELLPDF_LINEWIDTH_THIN);
    EXPECT_EQ(box->GetPosX1() | box->GetPosY1() | box->GetPosX2() | box->GetPosY2(), 0);
    EXPECT_EQ(box->GetLineWidth(), VELLPDF_LINEWIDTH_THIN);
    EXPECT_EQ(box->GetFillShade(), 0);
    EXPECT_EQ(text->GetPosX() | text->GetPosY() | text->GetFontSize(), 0);
    EXPECT_TRUE(text->GetText().IsEmpty());

    // Through the abstract base the type is the same.
    CVellPDFElement1* elements[] = {line, box, text};
    // The array order matters: index i must equal the type's numeric value, which pins line to 0,
    // box to 1 and text to 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(elements[i]->GetElementType(), static_cast<VELLPDF_ELEMENTTYPE>(i));
}

TEST(Elements, CoordinatesAreStoredUnchecked)
{
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {5000, 2000, 1000, 2000},  // points in any order
        {-10, -20, -30, -40},      // negative
        {700, 700, 700, 700},      // zero length
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
    };
    auto line = Create<CVellPDFLine1>(CIDPDF_LINE);
    auto box = Create<CVellPDFBox1>(CIDPDF_BOX);
    for (const Case& c : cases) {
        // The same line and box go through all twelve combinations (four cases, three widths), so
        // each successful Initialize must also replace what the one before it stored.
        for (int w = 0; w < 3; ++w) {
            ASSERT_EQ(line->Initialize(c.x1, c.y1, c.x2, c.y2, Width(w)), 1);
            EXPECT_EQ(line->GetPosX1(), c.x1);
            EXPECT_EQ(line->GetPosY1(), c.y1);
            EXPECT_EQ(line->GetPosX2(), c.x2);
            EXPECT_EQ(line->GetPosY2(), c.y2);
            EXPECT_EQ(line->GetLineWidth(), Width(w));

            // The shade 37 lies inside the accepted range of 0 to 100, so only the coordinates and
            // the width vary here.
            ASSERT_EQ(box->Initialize(c.x1, c.y1, c.x2, c.y2, Width(w), 37), 1);
            EXPECT_EQ(box->GetPosX1(), c.x1);
            EXPECT_EQ(box->GetPosY1(), c.y1);
            EXPECT_EQ(box->GetPosX2(), c.x2);
            EXPECT_EQ(box->GetPosY2(), c.y2);
            EXPECT_EQ(box->GetLineWidth(), Width(w));
            EXPECT_EQ(box->GetFillShade(), 37);
        }
    }
    // One check after the loops covers all the calls, because a report stays on its element even
    // when a later Initialize succeeds.
    EXPECT_TRUE(HasNoReport(*line));
    EXPECT_TRUE(HasNoReport(*box));
}

TEST(Elements, ShadeBoundsAreAccepted)
{
    auto box = Create<CVellPDFBox1>(CIDPDF_BOX);
    // Both ends of the range are valid; their outer neighbours, -1 and 101, are among the refused
    // box cases of the next test.
    for (int shade : {0, 100}) {
        EXPECT_EQ(box->Initialize(1, 2, 3, 4, VELLPDF_LINEWIDTH_MIDDLE, shade), 1);
        EXPECT_EQ(box->GetFillShade(), shade);
    }
    EXPECT_TRUE(HasNoReport(*box));
}

// Each rejection reports on the element and leaves every member as the
// previous successful Initialize (or the constructor) set it.
TEST(Elements, RejectedArgumentsAreReportedAndChangeNothing)
{
    struct LineCase {
        int width;
    } lineCases[] = {{3}, {-1}, {INT_MAX}};
    for (const LineCase& c : lineCases) {
        // A new element for each case: a report left by an earlier case would otherwise satisfy
        // HasReport even if this call reported nothing.
        auto fresh = Create<CVellPDFLine1>(CIDPDF_LINE);
        EXPECT_EQ(fresh->Initialize(1, 2, 3, 4, Width(c.width)), 0);
        EXPECT_TRUE(HasReport(*fresh, kLineWidthReport)) << c.width;
        EXPECT_EQ(fresh->GetPosX1() | fresh->GetPosY1() | fresh->GetPosX2() | fresh->GetPosY2(), 0);
        EXPECT_EQ(fresh->GetLineWidth(), VELLPDF_LINEWIDTH_THIN);

        // The stored values differ both from the constructor's zeros and from the refused 1, 2, 3,
        // 4, so a member that was reset or overwritten would show.
        auto used = Create<CVellPDFLine1>(CIDPDF_LINE);
        ASSERT_EQ(used->Initialize(10, 20, 30, 40, VELLPDF_LINEWIDTH_THICK), 1);
        EXPECT_EQ(used->Initialize(1, 2, 3, 4, Width(c.width)), 0);
        EXPECT_EQ(used->GetPosX1(), 10);
        EXPECT_EQ(used->GetPosY2(), 40);
        EXPECT_EQ(used->GetLineWidth(), VELLPDF_LINEWIDTH_THICK);
    }

    struct BoxCase {
        int width;
        int shade;
        // A reference to one of the constants at the top, which outlive this table.
        const Report& report;
    } boxCases[] = {
        {3, 50, kBoxWidthReport},      {-1, 0, kBoxWidthReport},
        {5, 200, kBoxWidthReport},  // the width is checked first: one report only
        {0, 101, kBoxShadeReport},     {2, -1, kBoxShadeReport},
        {1, INT_MIN, kBoxShadeReport}, {1, INT_MAX, kBoxShadeReport},
    };
    for (const BoxCase& c : boxCases) {
        auto box = Create<CVellPDFBox1>(CIDPDF_BOX);
        ASSERT_EQ(box->Initialize(10, 20, 30, 40, VELLPDF_LINEWIDTH_THICK, 60), 1);
        EXPECT_EQ(box->Initialize(1, 2, 3, 4, Width(c.width), c.shade), 0);
        // For width 5 with shade 200 both arguments are out of range, and the report expected is
        // the width's.
        EXPECT_TRUE(HasReport(*box, c.report)) << c.width << " " << c.shade;
        EXPECT_EQ(box->GetPosX1(), 10);
        EXPECT_EQ(box->GetPosY1(), 20);
        EXPECT_EQ(box->GetPosX2(), 30);
        EXPECT_EQ(box->GetPosY2(), 40);
        EXPECT_EQ(box->GetLineWidth(), VELLPDF_LINEWIDTH_THICK);
        EXPECT_EQ(box->GetFillShade(), 60);
    }
}

// The return value tells whether the latest call succeeded; the report tells only of the latest
// refusal. Shade 101 leaves the shade report, shade 100 then succeeds without clearing it, and the
// refused width 9 replaces it with the width report.
TEST(Elements, LaterSuccessKeepsTheReport)
{
    auto box = Create<CVellPDFBox1>(CIDPDF_BOX);
    EXPECT_EQ(box->Initialize(0, 0, 1, 1, VELLPDF_LINEWIDTH_THIN, 101), 0);
    EXPECT_EQ(box->Initialize(0, 0, 1, 1, VELLPDF_LINEWIDTH_THIN, 100), 1);
    EXPECT_TRUE(HasReport(*box, kBoxShadeReport));
    EXPECT_EQ(box->Initialize(0, 0, 1, 1, Width(9), 101), 0);
    EXPECT_TRUE(HasReport(*box, kBoxWidthReport));
}

TEST(Elements, TextTakesAnyValuesAndCopiesItsCharacters)
{
    auto text = Create<CVellPDFText1>(CIDPDF_TEXT);
    // Unlike a line's width or a box's shade, a text's position and font size have no range check:
    // even a size of -5 is stored as given.
    EXPECT_EQ(text->Initialize(-1, -2, -5, ""), 1);
    EXPECT_EQ(text->GetPosX(), -1);
    EXPECT_EQ(text->GetPosY(), -2);
    EXPECT_EQ(text->GetFontSize(), -5);
    EXPECT_TRUE(text->GetText().IsEmpty());

    // CP932 with second bytes 0x5C (ソ, 表) and a backslash: stored byte for
    // byte, as a copy of the caller's buffer.
    std::string chars = vtest::Cp932("ソ表 A\\");
    EXPECT_EQ(text->Initialize(100, 200, 0, chars.c_str()), 1);
    // Overwrites the caller's characters after the call: an element that had kept only the pointer
    // would now read back x's.
    chars.assign(chars.size(), 'x');
    EXPECT_EQ(vtest::Utf8(text->GetText().GetString()), "ソ表 A\\");
    EXPECT_EQ(text->GetFontSize(), 0);

    EXPECT_EQ(text->Initialize(INT_MAX, INT_MIN, INT_MAX, nullptr), 1);  // a null text empties it
    EXPECT_TRUE(text->GetText().IsEmpty());
    EXPECT_EQ(text->GetPosX(), INT_MAX);
    EXPECT_EQ(text->GetPosY(), INT_MIN);
    EXPECT_TRUE(HasNoReport(*text));
}

// A text becomes the last field of a ◆String line: a tab that starts a
// character would end that field, and libharu takes at most 65,535 bytes in
// a run of only single-byte or only double-byte characters.
// Such a text is refused with a report and changes nothing; a tab right
// after a lead byte is that character's second byte and is kept.
TEST(Elements, TextThatItsLineWouldNotCarryWholeIsRefused)
{
    // Lead bytes pair up from the left. In 81 81 09 the first two bytes form a character, so the
    // tab starts one and is refused; in 81 81 81 09 the third byte takes the tab as its second.
    // The limit counts the bytes of a run, not of the text: 65,535 a's, one double-byte character
    // and 65,535 b's make 131,072 bytes and are accepted.
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {"a\tb", false},
        {"\t", false},
        {"abc\t", false},
        {vtest::Cp932("ソ") + "\t", false},  // 0x5C is the second byte, the tab a character
        {"\x81\t", true},
        {"\x81\x81\tx", false},
        {"\x81\x81\x81\tx", true},
        {std::string(65535, 'a'), true},
        {std::string(65536, 'a'), false},
        {std::string(65534, 'a') + "\x82\xa0", true},
        {std::string(65535, 'a') + "\x82\xa0" + std::string(65535, 'b'), true},  // every run within the limit
        {std::string(65535, 'a') + std::string(65536, '\x82'), false},           // 32,768 double-byte characters
    };
    for (const Case& c : cases) {
        // Only the first eight bytes go into the label, since some texts are over 64 KB; the size
        // tells apart those that begin alike.
        const std::string label = c.text.substr(0, 8) + " (" + std::to_string(c.text.size()) + " bytes)";
        auto text = Create<CVellPDFText1>(CIDPDF_TEXT);
        // Known values to fall back on, all different from those of the call under test, so a
        // partial change by a refused call is seen.
        ASSERT_EQ(text->Initialize(10, 20, 30, "kept"), 1);
        EXPECT_EQ(text->Initialize(1, 2, 3, c.text.c_str()), c.accepted ? 1 : 0) << label;
        if (c.accepted) {
            EXPECT_TRUE(HasNoReport(*text)) << label;
            // Built from pointer and length, so the comparison covers every stored byte and would
            // catch a text cut short.
            EXPECT_EQ(std::string(text->GetText().GetString(), text->GetText().GetLength()), c.text) << label;
            EXPECT_EQ(text->GetPosX(), 1) << label;
            continue;
        }
        EXPECT_TRUE(HasReport(*text, kTextReport)) << label;
        EXPECT_EQ(text->GetText(), "kept") << label;
        EXPECT_EQ(text->GetPosX(), 10) << label;
        EXPECT_EQ(text->GetPosY(), 20) << label;
        EXPECT_EQ(text->GetFontSize(), 30) << label;
    }
}

TEST(Elements, CopiesAreMemberWiseAndIndependent)
{
    auto line = Create<CVellPDFLine1>(CIDPDF_LINE);
    ASSERT_EQ(line->Initialize(1, 2, 3, 4, VELLPDF_LINEWIDTH_MIDDLE), 1);
    CVellPDFLine1 lineCopy(*line);
    EXPECT_EQ(lineCopy.GetPosX1(), 1);
    EXPECT_EQ(lineCopy.GetPosY1(), 2);
    EXPECT_EQ(lineCopy.GetPosX2(), 3);
    EXPECT_EQ(lineCopy.GetPosY2(), 4);
    EXPECT_EQ(lineCopy.GetLineWidth(), VELLPDF_LINEWIDTH_MIDDLE);

    auto box = Create<CVellPDFBox1>(CIDPDF_BOX);
    ASSERT_EQ(box->Initialize(5, 6, 7, 8, VELLPDF_LINEWIDTH_THICK, 90), 1);
    CVellPDFBox1 boxCopy;
    // Covers assignment to an element that already exists, where the line above used the copy
    // constructor; the result must refer to the left-hand object, so assignments can be chained.
    CVellPDFBox1& assigned = (boxCopy = *box);
    EXPECT_EQ(&assigned, &boxCopy);
    EXPECT_EQ(boxCopy.GetPosX1(), 5);
    EXPECT_EQ(boxCopy.GetPosY2(), 8);
    EXPECT_EQ(boxCopy.GetLineWidth(), VELLPDF_LINEWIDTH_THICK);
    EXPECT_EQ(boxCopy.GetFillShade(), 90);

    auto text = Create<CVellPDFText1>(CIDPDF_TEXT);
    ASSERT_EQ(text->Initialize(9, 10, 11, "original"), 1);
    CVellPDFText1 textCopy(*text);
    CVellPDFText1 textAssigned;
    textAssigned = *text;
    // The source changes only after both copies are made, so a copy that shared its characters or
    // numbers would show the new ones.
    ASSERT_EQ(text->Initialize(0, 0, 0, "changed"), 1);
    for (const CVellPDFText1* copy : {&textCopy, &textAssigned}) {
        EXPECT_EQ(copy->GetPosX(), 9);
        EXPECT_EQ(copy->GetPosY(), 10);
        EXPECT_EQ(copy->GetFontSize(), 11);
        EXPECT_EQ(copy->GetText(), "original");
    }

    // A copy made on the heap holds one reference of its own, whatever the
    // source holds.
    line->AddRef();
    CVellPDFLine1* heapCopy = new CVellPDFLine1(*line);
    // The source held two references when it was copied; a count copied along with the members
    // would leave 1 here instead of 0. The copy is not used after this call.
    EXPECT_EQ(heapCopy->Release(), 0u);
    // Gives back the reference added above; the one left is the line's own from its creation,
    // untouched by the copy's release.
    EXPECT_EQ(line->Release(), 1u);
}

}  // namespace
