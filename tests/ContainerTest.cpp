// Documents and pages: the paper table, adding and fetching pages and
// elements, index checks, and the counted references that keep them alive.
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
using vtest::RefCount;
using vtest::Report;

// What a refused paper type leaves on a page. The three constants differ in class name and number
// alone, so a match also tells which check refused the call.
const Report kPaperReport = {"VellPDFPage", 26, "EVP030", vtest::kParameterMessage};
const Report kElementIndexReport = {"VellPDFPage", 79, "EVP030", vtest::kParameterMessage};
const Report kPageIndexReport = {"VellPDFDocument", 85, "EVP030", vtest::kParameterMessage};

// Makes paper types that no enumerator stands for, such as 4 or -1, so that the range checks can
// be tried from both sides.
VELLPDF_PAPERTYPE Paper(int n)
{
    return static_cast<VELLPDF_PAPERTYPE>(n);
}

TEST(PaperTable, NamesAndSizesInTenthsOfAMillimetre)
{
    // The names ending in X and Y share a sheet with its sides exchanged: A4Y is 2100 wide and
    // 2970 high, A4X 2970 wide and 2100 high. A value outside the table is no error here: it gives
    // an empty name and a size of 0 by 0.
    struct Case {
        VELLPDF_PAPERTYPE type;
        const char* name;
        int width;
        int height;
    } cases[] = {
        {VELLPDF_PAPERTYPE_A4Y, "A4Y", 2100, 2970},
        {VELLPDF_PAPERTYPE_A4X, "A4X", 2970, 2100},
        {VELLPDF_PAPERTYPE_A3Y, "A3Y", 2970, 4200},
        {VELLPDF_PAPERTYPE_A3X, "A3X", 4200, 2970},
        {Paper(4), "", 0, 0},
        {Paper(-1), "", 0, 0},
        {Paper(INT_MIN), "", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPaperName(c.type), c.name) << c.type;
        CSize size = GetPaperSize(c.type);
        EXPECT_EQ(size.cx, c.width) << c.type;
        EXPECT_EQ(size.cy, c.height) << c.type;
    }
}

TEST(Page, InitializeAcceptsTheFourPaperTypesOnly)
{
    // A page straight from the factory can be used before Initialize: it is already A4 portrait
    // and has no elements.
    auto page = Create<CVellPDFPage1>(CIDPDF_PAGE);
    EXPECT_EQ(page->GetPaperType(), VELLPDF_PAPERTYPE_A4Y);
    EXPECT_EQ(page->GetElementCount(), 0);
    for (int n = 3; n >= 0; --n) {
        EXPECT_EQ(page->Initialize(Paper(n)), 1);
        EXPECT_EQ(page->GetPaperType(), Paper(n));
    }
    EXPECT_TRUE(HasNoReport(*page));
    // A3X differs from the A4Y of a fresh page, so a refused Initialize that fell back to the
    // default would show in the checks below.
    ASSERT_EQ(page->Initialize(VELLPDF_PAPERTYPE_A3X), 1);
    for (int n : {4, -1, INT_MAX}) {
        EXPECT_EQ(page->Initialize(Paper(n)), 0) << n;
        EXPECT_TRUE(HasReport(*page, kPaperReport)) << n;
        EXPECT_EQ(page->GetPaperType(), VELLPDF_PAPERTYPE_A3X);
    }
}

TEST(Page, ElementsAreKeptInOrderAndRefusedOnesAreNotAdded)
{
    auto page = Create<CVellPDFPage1>(CIDPDF_PAGE);
    // Of these nine calls four are accepted. A shade of 150 and line widths 3 and -1 are refused,
    // as are a text with a tab and one of 65536 bytes; a shade of 100, a null text and a font size
    // of -5 are taken.
    EXPECT_EQ(page->AddLine(1000, 2000, 5000, 2000, VELLPDF_LINEWIDTH_THICK), 1);
    EXPECT_EQ(page->AddBox(0, 0, 1, 1, VELLPDF_LINEWIDTH_THIN, 150), 0);
    EXPECT_EQ(page->AddBox(0, 0, 1, 1, static_cast<VELLPDF_LINEWIDTH>(3), 10), 0);
    EXPECT_EQ(page->AddLine(0, 0, 1, 1, static_cast<VELLPDF_LINEWIDTH>(-1)), 0);
    EXPECT_EQ(page->AddBox(10, 20, 30, 40, VELLPDF_LINEWIDTH_MIDDLE, 100), 1);
    EXPECT_EQ(page->AddText(5, 6, 350, nullptr), 1);
    EXPECT_EQ(page->AddText(7, 8, -5, "abc"), 1);
    EXPECT_EQ(page->AddText(7, 8, 350, "a\tb"), 0);
    EXPECT_EQ(page->AddText(7, 8, 350, std::string(65536, 'a').c_str()), 0);
    // The refusals were reported on the refused elements, not on the page.
    EXPECT_TRUE(HasNoReport(*page));
    // A refused element leaves no gap, so the accepted ones have the indexes 0 to 3 in the order
    // of their calls.
    ASSERT_EQ(page->GetElementCount(), 4);

    // One holder serves all four fetches, and Receive gives up the element before. The raw
    // pointers taken from it below stay valid because the page holds its own reference to each
    // element.
    CLPVell<CVellPDFElement1> element;
    ASSERT_EQ(page->GetElement(0, element.Receive()), 1);
    // The inner cast takes the plain pointer out of the holder, as dynamic_cast needs one; the
    // outer cast gives null if the element is of another class.
    auto* line = dynamic_cast<CVellPDFLine1*>(static_cast<CVellPDFElement1*>(element));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPosX1(), 1000);
    EXPECT_EQ(line->GetPosX2(), 5000);
    EXPECT_EQ(line->GetLineWidth(), VELLPDF_LINEWIDTH_THICK);

    ASSERT_EQ(page->GetElement(1, element.Receive()), 1);
    auto* box = dynamic_cast<CVellPDFBox1*>(static_cast<CVellPDFElement1*>(element));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPosY2(), 40);
    EXPECT_EQ(box->GetFillShade(), 100);

    ASSERT_EQ(page->GetElement(2, element.Receive()), 1);
    auto* text = dynamic_cast<CVellPDFText1*>(static_cast<CVellPDFElement1*>(element));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetFontSize(), 350);
    // The null text was stored as an empty one, not refused.
    EXPECT_TRUE(text->GetText().IsEmpty());

    ASSERT_EQ(page->GetElement(3, element.Receive()), 1);
    EXPECT_EQ(element->GetElementType(), VELLPDF_ELEMENTTYPE_TEXT);
    // An unchecked downcast is enough here, since the element type was compared on the line
    // before.
    EXPECT_EQ(static_cast<CVellPDFText1*>(static_cast<CVellPDFElement1*>(element))->GetText(), "abc");
    EXPECT_TRUE(HasNoReport(*page));
}

TEST(Document, AddPageReturnsTheIndexOrMinusOne)
{
    auto doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    EXPECT_EQ(doc->GetPageCount(), 0);
    // AddPage hands out a reference that belongs to the caller, so these plain pointers need a
    // Release each at the end of the test.
    CVellPDFPage1* first = nullptr;
    EXPECT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4Y, &first), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc->GetPageCount(), 1);
    CVellPDFPage1* second = nullptr;
    EXPECT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A3X, &second), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetPaperType(), VELLPDF_PAPERTYPE_A3X);

    // An address that is compared but never dereferenced. A null would not do as the start value,
    // because a failed call that cleared the out-parameter could then not be told from one that
    // left it alone.
    CVellPDFPage1* const sentinel = reinterpret_cast<CVellPDFPage1*>(0x1234);
    for (int n : {4, -1}) {
        CVellPDFPage1* out = sentinel;
        EXPECT_EQ(doc->AddPage(Paper(n), &out), -1) << n;
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(doc->GetPageCount(), 2);
    }
    // A refused paper type shows on the document through the return value -1 alone, unlike a bad
    // page index, which is reported on it.
    EXPECT_TRUE(HasNoReport(*doc));

    // The out-parameter is optional: the page is added all the same.
    EXPECT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4X, nullptr), 2);
    EXPECT_EQ(doc->GetPageCount(), 3);

    first->Release();
    second->Release();
}

TEST(Containers, BadIndexesAndNullOutParametersAreReported)
{
    auto doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    CLPVell<CVellPDFPage1> page;
    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4Y, page.Receive()), 0);
    // With one page and one element, 0 is the sole valid index of both containers and 1 is the
    // first one past the end.
    ASSERT_EQ(page->AddLine(0, 0, 1, 1, VELLPDF_LINEWIDTH_THIN), 1);

    CVellPDFPage1* const pageSentinel = reinterpret_cast<CVellPDFPage1*>(0x1234);
    CVellPDFElement1* const elementSentinel = reinterpret_cast<CVellPDFElement1*>(0x1234);
    for (int index : {-1, 1, INT_MIN, INT_MAX}) {
        CVellPDFPage1* outPage = pageSentinel;
        EXPECT_EQ(doc->GetPage(index, &outPage), 0) << index;
        EXPECT_EQ(outPage, pageSentinel);
        EXPECT_TRUE(HasReport(*doc, kPageIndexReport)) << index;

        // The page checks its element index by the same rule as the document its page index: the
        // call returns 0, the out-parameter stays untouched and the report goes to the container
        // that was asked.
        CVellPDFElement1* outElement = elementSentinel;
        EXPECT_EQ(page->GetElement(index, &outElement), 0) << index;
        EXPECT_EQ(outElement, elementSentinel);
        EXPECT_TRUE(HasReport(*page, kElementIndexReport)) << index;
    }

    // Fresh objects carry no report from the loop above, so what is found on them comes from these
    // calls. Here the index is out of range as well, since the document has no pages.
    auto freshDoc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    EXPECT_EQ(freshDoc->GetPage(0, nullptr), 0);
    EXPECT_TRUE(HasReport(*freshDoc, kPageIndexReport));
    auto freshPage = Create<CVellPDFPage1>(CIDPDF_PAGE);
    ASSERT_EQ(freshPage->AddText(0, 0, 1, "t"), 1);
    EXPECT_EQ(freshPage->GetElement(0, nullptr), 0);  // a valid index, but nowhere to put it
    EXPECT_TRUE(HasReport(*freshPage, kElementIndexReport));
    // The one reference is the test's holder: the refused call left the count of the page as it
    // was.
    EXPECT_EQ(RefCount(freshPage), 1u);
}

TEST(Containers, HandedOutPointersAreTheSameObjectsWithTheirOwnReference)
{
    auto doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    CVellPDFPage1* added = nullptr;
    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4X, &added), 0);
    EXPECT_EQ(RefCount(added), 2u);  // the list's and the caller's

    CVellPDFPage1* fetched = nullptr;
    ASSERT_EQ(doc->GetPage(0, &fetched), 1);
    EXPECT_EQ(fetched, added);
    EXPECT_EQ(RefCount(added), 3u);
    // Release returns the count that is left, 2 here for the document's list and the pointer in
    // added.
    EXPECT_EQ(fetched->Release(), 2u);
    // From here on added has no reference of its own. It may still be used because the document,
    // which lives to the end of the test, keeps the page.
    EXPECT_EQ(added->Release(), 1u);

    ASSERT_EQ(added->AddBox(0, 0, 10, 10, VELLPDF_LINEWIDTH_THIN, 0), 1);
    CVellPDFElement1* e1 = nullptr;
    CVellPDFElement1* e2 = nullptr;
    ASSERT_EQ(added->GetElement(0, &e1), 1);
    ASSERT_EQ(added->GetElement(0, &e2), 1);
    EXPECT_EQ(e1, e2);
    // Three references: the page's, and one for each of the two fetches, although both gave the
    // same pointer.
    EXPECT_EQ(RefCount(e1), 3u);
    EXPECT_EQ(e1->Release(), 2u);
    EXPECT_EQ(e2->Release(), 1u);  // only the page's reference is left
}

// The whole life cycle: the caller keeps a page and an element while the
// document and then the page go. Use-after-free and leaks show up under the
// sanitizers.
TEST(Containers, ObjectsLiveAsLongAsAnyReference)
{
    // Plain pointers instead of holders, so that every Release happens at a chosen point and its
    // result can be checked.
    CVellBaseClass* base = nullptr;
    ASSERT_EQ(VellPDFCreateInstance(CIDPDF_DOCUMENT, &base), 1);
    // The downcast is right because a document was asked for by its class identifier.
    auto* doc = static_cast<CVellPDFDocument1*>(base);

    CVellPDFPage1* page = nullptr;
    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A3Y, &page), 0);
    // Nobody takes a pointer to this page, so the document's reference is its only one and it ends
    // with the document.
    ASSERT_EQ(doc->AddPage(VELLPDF_PAPERTYPE_A4Y, nullptr), 1);
    ASSERT_EQ(page->AddLine(1, 2, 3, 4, VELLPDF_LINEWIDTH_MIDDLE), 1);
    ASSERT_EQ(page->AddText(10, 20, 30, "kept"), 1);
    EXPECT_EQ(page->Release(), 1u);  // the document's reference remains

    CVellPDFPage1* held = nullptr;
    ASSERT_EQ(doc->GetPage(0, &held), 1);
    // A result of 0 means that the document is destroyed, so doc must not be used after this. The
    // page in held goes on with the reference that GetPage gave.
    EXPECT_EQ(doc->Release(), 0u);  // the document goes, its second page with it

    EXPECT_EQ(RefCount(held), 1u);
    EXPECT_EQ(held->GetPaperType(), VELLPDF_PAPERTYPE_A3Y);
    ASSERT_EQ(held->GetElementCount(), 2);
    CVellPDFElement1* element = nullptr;
    // Index 1 is the text. The line at index 0 is not fetched and therefore ends with the page.
    ASSERT_EQ(held->GetElement(1, &element), 1);
    EXPECT_EQ(held->Release(), 0u);  // the page goes, and the line with it

    EXPECT_EQ(RefCount(element), 1u);
    auto* text = dynamic_cast<CVellPDFText1*>(element);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "kept");
    EXPECT_EQ(text->GetPosY(), 20);
    EXPECT_EQ(element->Release(), 0u);
}

TEST(Containers, ManyElementsKeepOneReferenceEach)
{
    auto page = Create<CVellPDFPage1>(CIDPDF_PAGE);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(page->AddLine(i, i, i + 1, i + 1, VELLPDF_LINEWIDTH_THIN), 1);
    ASSERT_EQ(page->GetElementCount(), 1000);
    // Both ends and two places between. Each line was given its own index as its x position, so
    // the position read back proves that the order held while the list grew.
    for (int i : {0, 1, 511, 999}) {
        CLPVell<CVellPDFElement1> element;
        ASSERT_EQ(page->GetElement(i, element.Receive()), 1);
        // The page's reference and the holder's. The holder is declared inside the loop and gives
        // its reference back after each pass.
        EXPECT_EQ(RefCount(element), 2u) << i;
        EXPECT_EQ(static_cast<CVellPDFLine1*>(static_cast<CVellPDFElement1*>(element))->GetPosX1(), i);
    }
}

TEST(CountedHolder, TakesAndGivesUpOneReference)
{
    auto doc = Create<CVellPDFDocument1>(CIDPDF_DOCUMENT);
    // Taking the plain pointer out of a holder adds no reference, which is why raw can serve to
    // read the count throughout the test.
    CVellPDFDocument1* raw = doc;
    EXPECT_EQ(RefCount(raw), 1u);
    {
        CLPVell<CVellPDFDocument1> copy(doc);
        EXPECT_EQ(RefCount(raw), 2u);
        // Assigning the pointer already held must leave the count at 2, neither losing the
        // holder's reference nor taking another.
        copy = raw;  // the held pointer again
        EXPECT_EQ(RefCount(raw), 2u);
        CLPVell<CVellPDFDocument1>& alias = copy;
        copy = alias;
        EXPECT_EQ(RefCount(raw), 2u);
        // A move hands the reference over: the source is left null and the count stays at 2.
        CLPVell<CVellPDFDocument1> moved(std::move(copy));
        EXPECT_EQ(static_cast<CVellPDFDocument1*>(copy), nullptr);
        EXPECT_EQ(RefCount(raw), 2u);
        moved = nullptr;
        EXPECT_EQ(RefCount(raw), 1u);
        // The reference taken here is given up at the end of the block, where copy, being null,
        // has nothing to release. That brings the count back to 1.
        moved = raw;
        EXPECT_EQ(RefCount(raw), 2u);
    }
    EXPECT_EQ(RefCount(raw), 1u);

    // Receive gives up what is held before it hands out the slot.
    CLPVell<CVellPDFDocument1> holder(raw);
    EXPECT_EQ(RefCount(raw), 2u);
    CVellPDFDocument1** slot = holder.Receive();
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(RefCount(raw), 1u);

    // An object of another class than the holder's is released, not held.
    CLPVell<CVellPDFPage1> page;
    // The creation itself succeeds and returns 1; that the object is not a page shows in the
    // holder alone, which stays null. A caller must therefore test the holder too.
    EXPECT_EQ(VellPDFCreateInstance(CIDPDF_FILEWRITER, page.ReceiveBase()), 1);
    EXPECT_EQ(static_cast<CVellPDFPage1*>(page), nullptr);
}

}  // namespace
