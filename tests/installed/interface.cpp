// A caller of the installed library that uses every public operation of the
// interface: each member of CString, CStringArray, CArray, CLPVell and CSize,
// of the exception and base classes and of every exported class, the free
// functions and the tools. Virtual operations are also called by their
// qualified names, as a derived class of a caller calls them, so that each
// one must be exported from the library by name. The program links only
// when all of them are, and exits with 1 when one answers wrongly.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>

// The interface declares these only to name them in CObject's operations; a
// caller that calls those operations brings its own.
class CArchive {};
// Both classes need a definition, not just a declaration, because UseObjectsAndExceptions creates
// an object of each.
class CDumpContext {};

// Every member of the templates, compiled against the installed headers.
template class CArray<int>;
// Explicit instantiation compiles members that no function below calls, too. Here the second
// argument is given as a const reference; the array of int leaves it to its default.
template class CArray<CString, const CString&>;
template class CLPVell<CVellPDFLine1>;
template class CLPVell<CVellBaseClass>;

namespace {

// Failed checks so far; main turns any number above zero into exit code 1.
int g_nFailures = 0;

// Reports a failed check and goes on, so one run can show several wrong answers.
void Expect(bool bOk, const char* pszWhat)
{
    if (!bOk) {
        std::fprintf(stderr, "interface: %s\n", pszWhat);
        ++g_nFailures;
    }
}

// A class of the caller's own with run-time class information.
class CCallerObject : public CObject {
    // Goes together with the VELL_IMPLEMENT_DYNAMIC line after the class. The class name given
    // there is the text later compared with m_lpszClassName.
    VELL_DECLARE_DYNAMIC(CCallerObject)
public:
    CCallerObject() = default;
};
VELL_IMPLEMENT_DYNAMIC(CCallerObject, CObject)

// The protected operations of the base, reached as a derived class does.
class CCallerBase : public CVellBaseClass {
public:
    // UseObjectsAndExceptions reads these five values back from a copy of a copy, so a change here
    // must be made there too.
    void Fail() { CVellBaseClass::SetVellErrorInfo("Caller", "CallerSource", 7, "message", "E1"); }
    void Clear() { CVellBaseClass::ClearVellErrorInfo(); }
};

// An element of the caller's own, with the element's copy operations.
class CCallerElement : public CVellPDFElement1 {
public:
    // Declaring a copy constructor stops the compiler from providing a default one, so it is asked
    // for here.
    CCallerElement() = default;
    CCallerElement(const CCallerElement& other) : CVellPDFElement1(other) {}
    // Calls the base's assignment by its qualified name; an unqualified call would pick this
    // operator again and recurse without end.
    CCallerElement& operator=(const CCallerElement& other)
    {
        CVellPDFElement1::operator=(other);
        return *this;
    }
    VELLPDF_ELEMENTTYPE GetElementType() const override { return VELLPDF_ELEMENTTYPE_LINE; }
};

// The print-data lines a document makes, reached as a derived class does.
class CCallerDocument : public CVellPDFDocument1 {
public:
    // The type of the pointer selects the overload of ToTSV: a page here, an element in the next
    // method.
    CString PageLine(CVellPDFPage1* pPage) const { return CVellPDFDocument1::ToTSV(pPage); }
    CString ElementLine(CVellPDFElement1* pElement) const { return CVellPDFDocument1::ToTSV(pElement); }
};

// The CString converts to const char* for strncmp. A string shorter than the prefix does not
// match, since its ending NUL differs from the prefix.
bool StartsWith(const CString& str, const char* pszStart)
{
    return std::strncmp(str, pszStart, std::strlen(pszStart)) == 0;
}

// FormatV takes a va_list, which only a variadic function can make from its own arguments, hence
// this wrapper.
void FormatInto(CString& str, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    str.FormatV(pszFormat, args);
    va_end(args);
}

void UseCString()
{
    CString empty;
    // The cast selects the const char* constructor. A null pointer must give an empty string.
    CString fromNull(static_cast<const char*>(nullptr));
    CString a("ab");
    // Only the first three characters are taken, giving "abc".
    CString cut("abcdef", 3);
    CString copy(a);
    // The source of a move is not read again; only the receiving strings are checked.
    CString moved(std::move(copy));
    CString assigned;
    assigned = a;
    CString moveAssigned;
    moveAssigned = std::move(assigned);
    CString fromText;
    fromText = "xy";
    Expect(empty.IsEmpty() && fromNull.GetLength() == 0 && cut == "abc" && moved == a && moveAssigned == "ab" &&
               fromText.GetAt(1) == 'y',
           "CString construction");

    // One call for each pairing: string with literal, literal with string, and two strings. With a
    // as "ab" and cut as "abc" the last gives "ababc".
    CString b = a + "y";
    CString c = "x" + a;
    CString d = a + cut;
    Expect(b == "aby" && c == "xab" && d == "ababc", "CString operator+");
    // Literals stand on either side of the operators, because each order is an overload of its
    // own.
    Expect(a == CString("ab") && "ab" == a && a != cut && a != "abc" && "abc" != a, "CString comparison");

    // Grows step by step: "ab", "ab-", "ab-z", then the first two characters of "12345", giving
    // "ab-z12". Reserving 64 characters afterwards must leave the text as it is.
    CString grown;
    grown += a;
    grown += "-";
    grown += 'z';
    grown.Append("12345", 2);
    grown.Preallocate(64);
    Expect(grown == "ab-z12" && std::strcmp(grown.GetString(), static_cast<const char*>(grown)) == 0,
           "CString appending");
    grown.Empty();
    Expect(grown.IsEmpty() != FALSE, "CString::Empty");

    CString formatted;
    formatted.Format("%d-%s", 42, "x");
    CString formattedV;
    FormatInto(formattedV, "%05d", 7);
    Expect(formatted == "42-x" && formattedV == "00007", "CString formatting");

    // With length 2 the valid indexes are 0 and 1. The exception is thrown as a pointer, so
    // whoever catches it must call Delete. Should nothing be thrown, the Expect after the call
    // records the failure.
    try {
        a.GetAt(2);
        Expect(false, "CString::GetAt beyond the end");
    } catch (CInvalidArgException* e) {
        e->Delete();
    }
}

void UseCStringArray()
{
    CStringArray lines;
    // The upper bound is the size less one, so an empty array answers -1.
    Expect(lines.IsEmpty() != FALSE && lines.GetUpperBound() == -1, "empty CStringArray");
    CString first("one");
    lines.Add(first);
    lines.Add(CString("two"));
    // Grows the array from two elements to three, and the next line fills the new one. The second
    // argument, 4, must not show in the size or the count.
    lines.SetSize(3, 4);
    lines.SetAt(2, "three");
    // ElementAt and the index operator return references, so appending through them changes the
    // stored strings.
    lines.ElementAt(0) += "!";
    lines[1] += "?";
    // Calls through a const reference select the const overloads of the index operator and GetAt.
    const CStringArray& view = lines;
    Expect(lines.GetSize() == 3 && lines.GetCount() == 3 && lines.GetUpperBound() == 2 && view[0] == "one!" &&
               view.GetAt(1) == "two?" && lines[2] == "three",
           "CStringArray");
    CStringArray copy(lines);
    CStringArray assigned;
    assigned = copy;
    Expect(assigned.GetSize() == 3, "CStringArray copies");
    // The array holds three elements, so index 3 is the first one out of range.
    try {
        view.GetAt(3);
        Expect(false, "CStringArray::GetAt beyond the end");
    } catch (CInvalidArgException* e) {
        e->Delete();
    }
    lines.RemoveAll();
    Expect(lines.GetSize() == 0, "CStringArray::RemoveAll");
}

void UseCArray()
{
    CArray<int> numbers;
    Expect(numbers.IsEmpty() != FALSE && numbers.GetData() == nullptr, "empty CArray");
    numbers.Add(1);
    // Setting index 3 of an array with one element stretches it to four. Indexes 1 and 2 are given
    // their values by the lines that follow, and the array ends as 10, 2, 3, 4.
    numbers.SetAtGrow(3, 4);
    numbers.SetAt(1, 2);
    numbers.ElementAt(2) = 3;
    numbers[0] = 10;
    const CArray<int>& view = numbers;
    Expect(numbers.GetSize() == 4 && numbers.GetCount() == 4 && numbers.GetUpperBound() == 3 && view[0] == 10 &&
               view.GetAt(1) == 2 && view.GetData()[2] == 3 && numbers.GetData()[3] == 4,
           "CArray");
    // The view refers to this same array, so after the shrink index 2, valid a moment ago, must
    // throw.
    numbers.SetSize(2);
    Expect(numbers.GetSize() == 2, "CArray::SetSize");
    try {
        view.GetAt(2);
        Expect(false, "CArray::GetAt beyond the end");
    } catch (CInvalidArgException* e) {
        char sz[64];
        // The message is read before Delete, after which the exception must not be used.
        Expect(e->GetErrorMessage(sz, sizeof sz) != FALSE && sz[0] != '\0', "CInvalidArgException message");
        e->Delete();
    }
    numbers.RemoveAll();
    Expect(numbers.IsEmpty() != FALSE, "CArray::RemoveAll");
}

void UseCSize()
{
    // A size made without arguments must have both members at zero.
    CSize none;
    CSize a4(2100, 2970);
    Expect(none.cx == 0 && none.cy == 0 && a4 == CSize(2100, 2970) && a4 != none, "CSize");
}

void UseObjectsAndExceptions()
{
    CCallerObject object;
    CArchive archive;
    CDumpContext dump;
    // These three calls give no result to check; they have to link and return.
    object.CObject::Serialize(archive);
    object.CObject::AssertValid();
    object.CObject::Dump(dump);
    // Called plainly, GetRuntimeClass answers for the caller's class; called as CObject's, it
    // answers for CObject, even on the same object.
    Expect(object.IsKindOf(VELL_RUNTIME_CLASS(CObject)) != FALSE &&
               object.GetRuntimeClass()->IsDerivedFrom(&CObject::classCObject) != FALSE &&
               std::strcmp(object.GetRuntimeClass()->m_lpszClassName, "CCallerObject") == 0 &&
               object.CObject::GetRuntimeClass() == VELL_RUNTIME_CLASS(CObject),
           "CObject");

    CException* pException = new CException();
    // The buffer and the help number start with other values to show that GetErrorMessage
    // overwrites both, with an empty text and 0, even when it returns FALSE.
    char sz[32] = "unchanged";
    UINT nHelp = 99;
    // The call through a pointer to const compiles only while GetErrorMessage is a const member.
    const CException* pConst = pException;
    Expect(pConst->CException::GetErrorMessage(sz, sizeof sz, &nHelp) == FALSE && nHelp == 0 && sz[0] == '\0' &&
               pException->CException::GetErrorMessage(sz, sizeof sz) == FALSE &&
               pException->CException::ReportError() == 0 &&
               pException->IsKindOf(VELL_RUNTIME_CLASS(CException)) != FALSE,
           "CException");
    pException->Delete();
    CException kept(FALSE);
    kept.Delete();  // not created for deletion: stays

    CMemoryException* pMemory = new CMemoryException();
    const CMemoryException* pConstMemory = pMemory;
    // Unlike the plain CException, this class must return a message that is not empty.
    Expect(pConstMemory->CMemoryException::GetErrorMessage(sz, sizeof sz) != FALSE && sz[0] != '\0' &&
               pMemory->IsKindOf(VELL_RUNTIME_CLASS(CMemoryException)) != FALSE,
           "CMemoryException");
    pMemory->Delete();
    CInvalidArgException* pInvalid = new CInvalidArgException();
    const CInvalidArgException* pConstInvalid = pInvalid;
    Expect(pConstInvalid->CInvalidArgException::GetErrorMessage(sz, sizeof sz) != FALSE &&
               pInvalid->IsKindOf(VELL_RUNTIME_CLASS(CInvalidArgException)) != FALSE,
           "CInvalidArgException");
    pInvalid->Delete();

    // Created with new because the last Release below ends its life; the copies live on the stack
    // and are not released.
    CCallerBase* pBase = new CCallerBase();
    pBase->Fail();
    // The error information has to survive both copy construction and assignment.
    CCallerBase copy(*pBase);
    CCallerBase assigned;
    assigned = copy;
    const VellErrorInfo& info = assigned.GetVellErrorInfo();
    Expect(info.module == "Caller" && info.source == "CallerSource" && info.line == 7 && info.message == "message" &&
               info.code == "E1",
           "CVellBaseClass error information");
    assigned.Clear();
    Expect(assigned.GetVellErrorInfo().code.IsEmpty() != FALSE, "CVellBaseClass::ClearVellErrorInfo");
    // The count starts at 1, so AddRef answers 2 and Release 1. The release on the next line gives
    // up the last reference.
    Expect(pBase->CVellBaseClass::AddRef() == 2 && pBase->CVellBaseClass::Release() == 1, "AddRef and Release");
    pBase->Release();
}

void UseElements()
{
    CVellPDFLine1 line;
    // The second call is refused for its line width of 9. It must leave the line untouched, since
    // the copies below still expect 1, 2, 3, 4 and the middle width.
    Expect(line.CVellPDFLine1::Initialize(1, 2, 3, 4, VELLPDF_LINEWIDTH_MIDDLE) == 1 &&
               line.CVellPDFLine1::Initialize(0, 0, 0, 0, static_cast<VELLPDF_LINEWIDTH>(9)) == 0,
           "CVellPDFLine1::Initialize");
    CVellPDFLine1 lineCopy(line);
    CVellPDFLine1 lineAssigned;
    lineAssigned = lineCopy;
    Expect(lineAssigned.CVellPDFLine1::GetElementType() == VELLPDF_ELEMENTTYPE_LINE && lineAssigned.GetPosX1() == 1 &&
               lineAssigned.GetPosY1() == 2 && lineAssigned.GetPosX2() == 3 && lineAssigned.GetPosY2() == 4 &&
               lineAssigned.GetLineWidth() == VELLPDF_LINEWIDTH_MIDDLE,
           "CVellPDFLine1");

    CVellPDFBox1 box;
    // A shade of 50 is accepted and 101 is not. After the refusal the box must still hold 50,
    // which is checked through its copies.
    Expect(box.CVellPDFBox1::Initialize(1, 2, 3, 4, VELLPDF_LINEWIDTH_THICK, 50) == 1 &&
               box.CVellPDFBox1::Initialize(1, 2, 3, 4, VELLPDF_LINEWIDTH_THICK, 101) == 0,
           "CVellPDFBox1::Initialize");
    CVellPDFBox1 boxCopy(box);
    CVellPDFBox1 boxAssigned;
    boxAssigned = boxCopy;
    Expect(boxAssigned.CVellPDFBox1::GetElementType() == VELLPDF_ELEMENTTYPE_BOX && boxAssigned.GetPosX1() == 1 &&
               boxAssigned.GetPosY1() == 2 && boxAssigned.GetPosX2() == 3 && boxAssigned.GetPosY2() == 4 &&
               boxAssigned.GetLineWidth() == VELLPDF_LINEWIDTH_THICK && boxAssigned.GetFillShade() == 50,
           "CVellPDFBox1");

    CVellPDFText1 text;
    Expect(text.CVellPDFText1::Initialize(5, 6, 700, "abc") == 1, "CVellPDFText1::Initialize");
    CVellPDFText1 textCopy(text);
    CVellPDFText1 textAssigned;
    textAssigned = textCopy;
    // Initialized again only after the copies were made: textAssigned must keep "abc" while text,
    // given a null pointer, becomes empty.
    text.Initialize(0, 0, 0, nullptr);
    Expect(textAssigned.CVellPDFText1::GetElementType() == VELLPDF_ELEMENTTYPE_TEXT && textAssigned.GetPosX() == 5 &&
               textAssigned.GetPosY() == 6 && textAssigned.GetFontSize() == 700 && textAssigned.GetText() == "abc" &&
               text.GetText().IsEmpty() != FALSE,
           "CVellPDFText1");

    CCallerElement element;
    // Goes through the copy constructor and then the assignment written in CCallerElement, both of
    // which call those of the exported base.
    CCallerElement elementCopy(element);
    elementCopy = element;
    Expect(elementCopy.GetElementType() == VELLPDF_ELEMENTTYPE_LINE, "an element of the caller's own");

    // A width outside the known values must give an empty keyword rather than fail.
    Expect(GetLineWidthKeyword(VELLPDF_LINEWIDTH_THIN) == "PRN_THIN" &&
               GetLineWidthKeyword(static_cast<VELLPDF_LINEWIDTH>(3)).IsEmpty() != FALSE,
           "GetLineWidthKeyword");
}

// Holders of counted references: adopted, shared, moved and given up.
void UseCLPVell()
{
    // A holder of the base class can take any object the factory makes; the typed holders below
    // take only their own type.
    CLPVell<CVellBaseClass> base;
    VellPDFCreateInstance(CIDPDF_LINE, base.ReceiveBase());
    Expect(static_cast<CVellBaseClass*>(base) != nullptr, "CLPVell::ReceiveBase");
    CLPVell<CVellPDFLine1> line;
    VellPDFCreateInstance(CIDPDF_LINE, line.ReceiveBase());
    CLPVell<CVellPDFLine1> wrongType;
    VellPDFCreateInstance(CIDPDF_BOX, wrongType.ReceiveBase());  // not a line: released, the holder stays empty
    Expect(line && !wrongType, "CLPVell adopts only its own type");

    CLPVell<CVellPDFLine1> shared(line);
    // The holder named line keeps its hold on the object, so this one must count a reference of
    // its own; taking over the other's would release the object once too often.
    CLPVell<CVellPDFLine1> fromPointer(static_cast<CVellPDFLine1*>(line));
    CLPVell<CVellPDFLine1> moved(std::move(fromPointer));
    CLPVell<CVellPDFLine1> assigned;
    assigned = shared;
    // This is the same object that assigned already holds through shared, so the assignment must
    // not drop it before it is held again.
    assigned = static_cast<CVellPDFLine1*>(moved);
    CLPVell<CVellPDFLine1> moveAssigned;
    moveAssigned = std::move(moved);
    // A holder that was moved from must test as empty. The line was never initialized, so its
    // first position is still 0.
    Expect(!fromPointer && !moved && moveAssigned->GetElementType() == VELLPDF_ELEMENTTYPE_LINE &&
               (*assigned).GetPosX1() == 0,
           "CLPVell copies and moves");

    CVellBaseClass* pNew = nullptr;
    VellPDFCreateInstance(CIDPDF_LINE, &pNew);
    // The cast relies on the class ID passed to the factory one line earlier.
    CVellPDFLine1* pRaw = static_cast<CVellPDFLine1*>(pNew);
    CLPVell<CVellPDFLine1> received;
    *received.Receive() = pRaw;  // adopts the factory's reference
    Expect(received == pRaw, "CLPVell::Receive");
}

void UseContainers(const char* pszPath)
{
    // A page that belongs to no document, created by the factory and initialized by hand.
    CLPVell<CVellPDFPage1> loose;
    VellPDFCreateInstance(CIDPDF_PAGE, loose.ReceiveBase());
    // The four paper types have the values 0 to 3, so 4 is refused.
    Expect(loose->CVellPDFPage1::Initialize(VELLPDF_PAPERTYPE_A3X) == 1 &&
               loose->GetPaperType() == VELLPDF_PAPERTYPE_A3X &&
               loose->CVellPDFPage1::Initialize(static_cast<VELLPDF_PAPERTYPE>(4)) == 0,
           "CVellPDFPage1::Initialize");

    CCallerDocument* pDoc = new CCallerDocument();
    CVellPDFPage1* pPage = nullptr;
    // AddPage returns the index of the new page, so 0 means success here, unlike the calls around
    // it that answer 1.
    Expect(pDoc->CVellPDFDocument1::AddPage(VELLPDF_PAPERTYPE_A4X, &pPage) == 0 && pPage != nullptr,
           "CVellPDFDocument1::AddPage");
    // The order fixes the indexes: the line is 0, the box 1 and the text 2, and GetElement below
    // asks for 1.
    Expect(pPage->CVellPDFPage1::AddLine(1000, 1000, 5000, 1000, VELLPDF_LINEWIDTH_THIN) == 1 &&
               pPage->CVellPDFPage1::AddBox(1000, 2000, 5000, 4000, VELLPDF_LINEWIDTH_THIN, 20) == 1 &&
               pPage->CVellPDFPage1::AddText(1000, 5000, 500, "\x90\xbf\x8b\x81\x8f\x91") == 1 &&
               pPage->CVellPDFPage1::GetElementCount() == 3,
           "adding elements");
    CVellPDFElement1* pElement = nullptr;
    Expect(pPage->CVellPDFPage1::GetElement(1, &pElement) == 1 && pElement->GetElementType() == VELLPDF_ELEMENTTYPE_BOX,
           "CVellPDFPage1::GetElement");
    // A line starts with a two-byte mark and its kind. The literal for Box is split because B is a
    // hex digit and would join the escape before it; the P of Page is not.
    Expect(StartsWith(pDoc->PageLine(pPage), "\x81\xa1Page\tA4X\t") &&
               StartsWith(pDoc->ElementLine(pElement), "\x81\x9f"
                                                       "Box\t"),
           "the print-data lines of a document");
    // GetElement handed out a reference that the caller has to give back, as AddPage and GetPage
    // do for pages.
    pElement->Release();
    CVellPDFPage1* pAgain = nullptr;
    // GetPage must hand out the very page that AddPage returned, not a copy.
    Expect(pDoc->CVellPDFDocument1::GetPageCount() == 1 && pDoc->CVellPDFDocument1::GetPage(0, &pAgain) == 1 &&
               pAgain == pPage,
           "CVellPDFDocument1::GetPage");
    pAgain->Release();
    // The document keeps its own hold on the page, so it can still be written after the caller
    // lets go.
    pPage->Release();
    Expect(pDoc->CVellPDFDocument1::Write(pszPath) == 1, "CVellPDFDocument1::Write");
    VellPDFToolsResult result;
    // Writes over the file just made. One page with three elements must be reported as 1 in
    // nWritten.
    Expect(VellPDFToolsWriteDocument(pDoc, pszPath, VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, nullptr, &result) ==
                   1 &&
               result.nWritten == 1,
           "VellPDFToolsWriteDocument");
    pDoc->Release();

    Expect(GetPaperName(VELLPDF_PAPERTYPE_A4Y) == "A4Y" && GetPaperSize(VELLPDF_PAPERTYPE_A4Y) == CSize(2100, 2970),
           "the paper table");
}

// The context is the address of an int that counts the calls; the other two arguments are ignored.
void OnDropped(void* pContext, long, const char*)
{
    ++*static_cast<int*>(pContext);
}

void UseWriters(const char* pszPath)
{
    CStringArray lines;
    lines.Add("\x81\xa1Page\tA4Y\t2970\t2100\ttitle");
    lines.Add("\x81\x9fLine\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0");
    // Carries no mark as the lines above do, so it must be dropped and reported while the write
    // still succeeds.
    lines.Add("junk");

    CVellPDFFileWriter1 writer;
    CVellPDFFileWriter1 copy(writer);
    CVellPDFFileWriter1 assigned;
    assigned = copy;
    Expect(assigned.CVellPDFFileWriter1::Write(0, pszPath, lines, VELLPDF_PERMISSION_PRINT | VELLPDF_PERMISSION_COPY,
                                               "owner", "") == 1,
           "CVellPDFFileWriter1::Write");

    int nDropped = 0;
    VellPDFToolsObserver observer;
    // The observer holds only the address of the counter, which must therefore live until the
    // write returns.
    observer.pContext = &nDropped;
    observer.pfnLineDropped = &OnDropped;
    VellPDFToolsResult result;
    Expect(VellPDFToolsWrite(1, pszPath, lines, VELLPDF_PERMISSION_DEFAULT, "", "", &observer, &result) == 1 &&
               result.nWritten == 1 && nDropped == 1,
           "VellPDFToolsWrite");
    // The result is compared with null first, because strcmp must not be given a null pointer.
    Expect(VellPDFToolsErrorName(0x1054) != nullptr &&
               std::strcmp(VellPDFToolsErrorName(0x1054), "HPDF_PAGE_INVALID_SIZE") == 0 &&
               VellPDFToolsVersion()[0] != '\0',
           "the tools' names and version");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: interface OUTPUT.pdf\n");
        return 2;
    }
    UseCString();
    UseCStringArray();
    UseCArray();
    UseCSize();
    UseObjectsAndExceptions();
    UseElements();
    UseCLPVell();
    // This function and the next write to the same path, so the file left at the end is the one
    // from UseWriters.
    UseContainers(argv[1]);
    UseWriters(argv[1]);
    return g_nFailures == 0 ? 0 : 1;
}
