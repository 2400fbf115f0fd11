// The binary shape callers compile against: what the factory makes for each
// class id, and the order of the virtual operations in each exported class.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <vellpdf/VellPDF.h>

namespace {

// Each pass makes one object by id, checks its dynamic type and gives its single reference back.
// The second call on the same id passes a null out-pointer and must return 0. The ASSERT lines end
// the test at once, so a failed creation never reaches the Release call through a null pointer.
TEST(Factory, MakesEveryClassOfTheIdTable)
{
    struct Case {
        CIDPDF id;
        // dynamic_cast needs its target type at compile time, so each row carries its own check. A
        // lambda without captures converts to this plain function pointer.
        bool (*isRightClass)(CVellBaseClass*);
    } cases[] = {
        {CIDPDF_DOCUMENT, [](CVellBaseClass* p) { return dynamic_cast<CVellPDFDocument1*>(p) != nullptr; }},
        {CIDPDF_PAGE, [](CVellBaseClass* p) { return dynamic_cast<CVellPDFPage1*>(p) != nullptr; }},
        {CIDPDF_LINE, [](CVellBaseClass* p) { return dynamic_cast<CVellPDFLine1*>(p) != nullptr; }},
        {CIDPDF_BOX, [](CVellBaseClass* p) { return dynamic_cast<CVellPDFBox1*>(p) != nullptr; }},
        {CIDPDF_TEXT, [](CVellBaseClass* p) { return dynamic_cast<CVellPDFText1*>(p) != nullptr; }},
        {CIDPDF_FILEWRITER, [](CVellBaseClass* p) { return dynamic_cast<CVellPDFFileWriter1*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        CVellBaseClass* p = nullptr;
        ASSERT_EQ(VellPDFCreateInstance(c.id, &p), 1) << c.id;
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(c.isRightClass(p)) << c.id;
        EXPECT_EQ(p->Release(), 0u) << c.id;  // the one reference was the caller's
        EXPECT_EQ(VellPDFCreateInstance(c.id, nullptr), 0) << c.id;
    }
}

// The vtable entry of a virtual member function, from the Itanium C++ ABI's
// representation of a pointer to it (1 + byte offset into the vtable). The
// virtual destructor takes two entries, so slot n of the interface (n >= 1)
// is entry n + 1.
template <class F>
std::ptrdiff_t Entry(F pmf)
{
    // The copy below fills exactly two words, the function word and the this-adjustment. An ABI
    // with another layout stops the build here instead of giving wrong numbers.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t), "Itanium member function pointer");
    std::ptrdiff_t raw[2];
    std::memcpy(raw, &pmf, sizeof raw);
    // A non-virtual function is held as its plain address, which is even, while a virtual one is
    // held as an even offset plus 1. The lowest bit tells them apart.
    if ((raw[0] & 1) == 0)
        return -1;  // not virtual
    // With 8-byte pointers, a first word of 17 gives (17 - 1) / 8 = entry 2, which is Slot(1).
    return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

std::ptrdiff_t Slot(int n)
{
    return n + 1;
}

TEST(Interface, VirtualOperationsKeepTheirSlots)
{
#if !(defined(__x86_64__) || defined(__i386__))
    // The skip returns from the test body, so none of the expectations below run on other
    // processors.
    GTEST_SKIP() << "member function pointers are read as on x86";
#endif
    EXPECT_EQ(Entry(&CVellBaseClass::AddRef), Slot(1));
    EXPECT_EQ(Entry(&CVellBaseClass::Release), Slot(2));

    // An override keeps its base's entry, so GetElementType stays in slot 5 in each element class
    // and Initialize follows it in slot 6.
    EXPECT_EQ(Entry(&CVellPDFElement1::GetElementType), Slot(5));
    EXPECT_EQ(Entry(&CVellPDFLine1::GetElementType), Slot(5));
    EXPECT_EQ(Entry(&CVellPDFLine1::Initialize), Slot(6));
    EXPECT_EQ(Entry(&CVellPDFBox1::GetElementType), Slot(5));
    EXPECT_EQ(Entry(&CVellPDFBox1::Initialize), Slot(6));
    EXPECT_EQ(Entry(&CVellPDFText1::GetElementType), Slot(5));
    EXPECT_EQ(Entry(&CVellPDFText1::Initialize), Slot(6));

    // Slot numbers count within one class: slot 5 is Initialize here but GetElementType in the
    // elements.
    EXPECT_EQ(Entry(&CVellPDFPage1::Initialize), Slot(5));
    EXPECT_EQ(Entry(&CVellPDFPage1::AddLine), Slot(6));
    EXPECT_EQ(Entry(&CVellPDFPage1::AddBox), Slot(7));
    EXPECT_EQ(Entry(&CVellPDFPage1::AddText), Slot(8));
    EXPECT_EQ(Entry(&CVellPDFPage1::GetElement), Slot(9));
    EXPECT_EQ(Entry(&CVellPDFPage1::GetElementCount), Slot(10));
    // A non-virtual function takes no slot. Making this one virtual would change the table, and
    // this line would fail.
    EXPECT_EQ(Entry(&CVellPDFPage1::GetPaperType), -1);

    EXPECT_EQ(Entry(&CVellPDFDocument1::Write), Slot(5));
    EXPECT_EQ(Entry(&CVellPDFDocument1::AddPage), Slot(6));
    EXPECT_EQ(Entry(&CVellPDFDocument1::GetPage), Slot(7));
    EXPECT_EQ(Entry(&CVellPDFDocument1::GetPageCount), Slot(8));

    EXPECT_EQ(Entry(&CVellPDFFileWriter1::Write), Slot(5));
}

TEST(Interface, ContainersCannotBeCopiedAndElementsCan)
{
    EXPECT_FALSE(std::is_copy_constructible<CVellPDFDocument1>::value);
    EXPECT_FALSE(std::is_copy_assignable<CVellPDFDocument1>::value);
    EXPECT_FALSE(std::is_copy_constructible<CVellPDFPage1>::value);
    EXPECT_FALSE(std::is_copy_assignable<CVellPDFPage1>::value);
    EXPECT_TRUE(std::is_copy_constructible<CVellPDFLine1>::value);
    EXPECT_TRUE(std::is_copy_assignable<CVellPDFBox1>::value);
    EXPECT_TRUE(std::is_copy_constructible<CVellPDFText1>::value);
    EXPECT_TRUE(std::is_abstract<CVellPDFElement1>::value);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((std::is_same<std::underlying_type<VELLPDF_ELEMENTTYPE>::type, int>::value));
    EXPECT_TRUE((std::is_same<std::underlying_type<VELLPDF_LINEWIDTH>::type, int>::value));
    EXPECT_TRUE((std::is_same<std::underlying_type<VELLPDF_PAPERTYPE>::type, int>::value));
}

}  // namespace
