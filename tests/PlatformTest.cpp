// The framework stand-ins where they carry logic: array growth and bounds,
// run-time class queries, lead bytes and reference counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vellpdf/VellPDF.h>

#include "hpdf/HPdfException.h"
#include "platform/Mbcs.h"
#include "render/CPdfItemDoc.h"
#include "render/CPdfItemPage.h"

namespace {

// Counts how often elements are constructed from another element, and logs
// the order in which they are destroyed.
struct Tracked {
    // Static, so the count runs on from test to test; a test that reads it sets it to 0 first.
    static int copies;
    // Null means that destructions are not logged. The vector belongs to the test, which must
    // reset this pointer before the vector goes.
    static std::vector<int>* destroyed;
    int value = 0;
    Tracked() = default;
    Tracked(const Tracked& o) : value(o.value) { ++copies; }
    // Moves count as copies, so the bound on growth holds whichever of the two the array uses.
    Tracked(Tracked&& o) noexcept : value(o.value) { ++copies; }
    // Lets an int be stored into an existing element without building a Tracked from another one,
    // which would add to the count.
    Tracked& operator=(int v)
    {
        value = v;
        return *this;
    }
    ~Tracked()
    {
        if (destroyed)
            destroyed->push_back(value);
    }
};
int Tracked::copies = 0;
std::vector<int>* Tracked::destroyed = nullptr;

// Doubling from one element moves 1 + 2 + ... + 65536 = 131071 elements for n = 100000, under the
// limit of 200000. Growing by one each time would move about five billion.
TEST(CArray, AppendingIsLinearAndKeepsValues)
{
    const int n = 100000;
    Tracked::copies = 0;
    CArray<Tracked, int> a;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(a.Add(i), i);
    ASSERT_EQ(a.GetSize(), n);
    // Geometric growth moves each element a bounded number of times.
    EXPECT_LT(Tracked::copies, 2 * n);
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(a[i].value, i);
}

TEST(CArray, AddOfItsOwnElementSurvivesGrowth)
{
    CArray<std::string, const std::string&> a;
    a.Add("first element, longer than the short-string buffer");
    // The argument refers into the array's own storage. If growth freed that storage before the
    // new element was made, the text would be read from released memory.
    for (int i = 0; i < 100; ++i)
        a.Add(a[0]);
    EXPECT_EQ(a[100], a[0]);
}

TEST(CArray, InvalidIndexThrowsInvalidArgException)
{
    CArray<int, int> a;
    a.Add(7);
    // The array holds one element, so 1 is the first index past the end and -1 the last one before
    // the start.
    for (INT_PTR bad : {INT_PTR(-1), INT_PTR(1), INT_PTR(1000)}) {
        try {
            (void)a.GetAt(bad);
            FAIL() << "index " << bad << " was accepted";
        } catch (CException* e) {
            EXPECT_TRUE(e->IsKindOf(VELL_RUNTIME_CLASS(CInvalidArgException)));
            // The exception is thrown as a pointer, so the handler that ends its journey must
            // dispose of it.
            e->Delete();
        }
    }
    try {
        a.SetSize(-1);
        FAIL() << "negative size was accepted";
    } catch (CException* e) {
        e->Delete();
    }
}

TEST(CArray, DestroysInIndexOrderAndSetAtGrowFills)
{
    std::vector<int> order;
    {
        CArray<Tracked, int> a;
        a.SetAtGrow(3, 3);  // 0..2 default-constructed
        a[0] = 0;
        a[1] = 1;
        a[2] = 2;
        // Set only now, so that elements destroyed while the array grew are not logged, just those
        // that go at the closing brace.
        Tracked::destroyed = &order;
    }
    // Cleared while the vector still exists; later Tracked objects would otherwise write through a
    // dangling pointer.
    Tracked::destroyed = nullptr;
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(RuntimeClass, ItemsAndExceptionsKnowTheirClass)
{
    CPdfItemPage page;
    EXPECT_STREQ(page.GetRuntimeClass()->m_lpszClassName, "CPdfItemPage");
    EXPECT_TRUE(page.IsKindOf(VELL_RUNTIME_CLASS(CPdfItemPage)));
    EXPECT_TRUE(page.IsKindOf(VELL_RUNTIME_CLASS(CPdfItem)));
    EXPECT_TRUE(page.IsKindOf(VELL_RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(page.IsKindOf(VELL_RUNTIME_CLASS(CPdfItemDoc)));
    EXPECT_EQ(CPdfItemDoc::classCPdfItemDoc.m_pBaseClass, &CPdfItem::classCPdfItem);

    HPdfException e(0x1017, 2);
    EXPECT_STREQ(e.GetRuntimeClass()->m_lpszClassName, "HPdfException");
    EXPECT_TRUE(e.IsKindOf(VELL_RUNTIME_CLASS(CException)));
    EXPECT_FALSE(e.IsKindOf(VELL_RUNTIME_CLASS(CMemoryException)));
}

TEST(Mbcs, LeadBytesAreExactlyTheCp932Ranges)
{
    // Each edge of the two ranges 0x81-0x9F and 0xE0-0xFC, from both sides,
    // and bytes that are trail bytes or single characters.
    const struct {
        unsigned char byte;
        bool lead;
    } cases[] = {
        {0x00, false}, {0x40, false}, {0x5C, false}, {0x7E, false}, {0x7F, false}, {0x80, false},
        {0x81, true},  {0x82, true},  {0x88, true},  {0x9E, true},  {0x9F, true},  {0xA0, false},
        {0xA1, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},  {0xE1, true},  {0xEA, true},
        {0xFB, true},  {0xFC, true},  {0xFD, false}, {0xFE, false}, {0xFF, false},
    };
    // The byte is cast to int in the message so that it prints as a hex number and not as a
    // character.
    for (const auto& c : cases)
        EXPECT_EQ(IsLeadByte(c.byte), c.lead) << std::hex << static_cast<int>(c.byte);
}

// A counted object that reports its destruction and can record errors.
class Counted : public CVellBaseClass {
public:
    explicit Counted(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    // Copies share the counter's address, so one counter sees the original and the copy destroyed.
    Counted(const Counted&) = default;
    ~Counted() override { ++*m_pDestroyed; }
    void Fail(long line) { SetVellErrorInfo("Mod", "Src", line, "msg", "EVP999"); }

private:
    int* m_pDestroyed;
};

TEST(VellBase, LastReleaseDestroysAndCopiesCountOnTheirOwn)
{
    int destroyed = 0;
    auto* a = new Counted(&destroyed);
    EXPECT_EQ(a->AddRef(), 2u);
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_EQ(destroyed, 0);

    a->AddRef();  // two references now
    // Copied while the original holds two references. Had the count been copied too, the Release
    // below would return 1 and destroy nothing.
    auto* b = new Counted(*a);
    EXPECT_EQ(b->Release(), 0u);  // the copy started with one reference of its own
    EXPECT_EQ(destroyed, 1);
    a->Release();
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_EQ(destroyed, 2);
}

TEST(VellBase, ErrorInfoIsKeptOverwrittenAndCopied)
{
    int destroyed = 0;
    Counted a(&destroyed);
    EXPECT_TRUE(a.GetVellErrorInfo().code.IsEmpty());
    EXPECT_EQ(a.GetVellErrorInfo().line, 0);
    a.Fail(24);
    a.Fail(79);
    const VellErrorInfo& info = a.GetVellErrorInfo();
    EXPECT_EQ(info.module, "Mod");
    EXPECT_EQ(info.source, "Src");
    EXPECT_EQ(info.line, 79);
    EXPECT_EQ(info.message, "msg");
    EXPECT_EQ(info.code, "EVP999");
    // The copy takes over the error details, although its reference count starts afresh.
    Counted b(a);
    EXPECT_EQ(b.GetVellErrorInfo().line, 79);
}

TEST(CString, NullIsEmptyAndFormatMatchesPrintf)
{
    CString s(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetLength(), 0);
    s.Format("%d\t%d", -7, 2970);
    EXPECT_EQ(s, "-7\t2970");
    // With the digit after it the result is 1001 characters, so Format must size its buffer by the
    // text.
    std::string longText(1000, 'x');
    s.Format("%s%d", longText.c_str(), 1);
    EXPECT_EQ(s.GetLength(), 1001);
}

TEST(CString, AppendTakesBytesByLength)
{
    CString s("ab");
    s.Preallocate(64);
    s.Append("cd\0e", 4);  // the length counts, a NUL included
    // A null pointer, a negative length and a zero length each add nothing, so the string stays at
    // 2 + 4 = 6 bytes.
    s.Append(nullptr, 3);
    s.Append("zz", -1);
    s.Append("zz", 0);
    // Compared by length, because a C string comparison would stop at the NUL after "abcd" and
    // miss the last byte.
    EXPECT_EQ(std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())), std::string("abcd\0e", 6));
}

}  // namespace
