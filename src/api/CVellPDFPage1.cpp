/*
 * Holds the paper type of a page and the ordered list of its elements. The Add methods go through
 * AddElement, which creates the object by class id and appends it only after its Initialize has
 * accepted the arguments. Paper names and sizes come from one table indexed by the paper type, and
 * an unknown type shows as an empty name or a zero size.
 */
#include <vellpdf/CVellPDFPage1.h>

#include <vellpdf/CVellPDFBox1.h>
#include <vellpdf/CVellPDFLine1.h>
#include <vellpdf/CVellPDFText1.h>
#include <vellpdf/VellPDF.h>

#include "api/VellErrors.h"

namespace {

const char* const kSource = "VellPDFPage";
const long kLineBadPaperType = 26;
const long kLineBadIndex = 79;

struct Paper {
    const char* pszName;
    int32_t nWidth;   // tenths of a millimetre
    int32_t nHeight;  // tenths of a millimetre
};

// The enum's value is the row number, so the rows must stay in the order of the VELLPDF_PAPERTYPE
// values. An X row is its Y row with width and height swapped.
const Paper kPapers[] = {
    {"A4Y", 2100, 2970},  // VELLPDF_PAPERTYPE_A4Y
    {"A4X", 2970, 2100},  // VELLPDF_PAPERTYPE_A4X
    {"A3Y", 2970, 4200},  // VELLPDF_PAPERTYPE_A3Y
    {"A3X", 4200, 2970},  // VELLPDF_PAPERTYPE_A3X
};

const Paper* FindPaper(VELLPDF_PAPERTYPE nPaperType)
{
    int n = static_cast<int>(nPaperType);
    // With four rows, 0 to 3 give a row, while -1 and 4 give nullptr.
    if (n < 0 || n >= static_cast<int>(sizeof kPapers / sizeof kPapers[0]))
        return nullptr;
    return &kPapers[n];
}

// Makes an element of the class nClassId names, initialises it with the
// arguments and appends it to the list; 0 when Initialize refuses them (the
// refused element is released again).
template <class T, class... Args>
int AddElement(CArray<CLPVell<CVellPDFElement1>, CVellPDFElement1*>& elements, CIDPDF nClassId, Args... args)
{
    CLPVell<T> pElement;
    // The class id and T are given separately by the caller and must name the same class.
    VellPDFCreateInstance(nClassId, pElement.ReceiveBase());
    if (!pElement || !pElement->Initialize(args...))
        return 0;
    elements.Add(pElement);
    return 1;
}

}  // namespace

CString GetPaperName(VELLPDF_PAPERTYPE nPaperType)
{
    const Paper* pPaper = FindPaper(nPaperType);
    return pPaper ? CString(pPaper->pszName) : CString();
}

CSize GetPaperSize(VELLPDF_PAPERTYPE nPaperType)
{
    const Paper* pPaper = FindPaper(nPaperType);
    return pPaper ? CSize(pPaper->nWidth, pPaper->nHeight) : CSize(0, 0);
}

CVellPDFPage1::CVellPDFPage1() : m_nPaperType(VELLPDF_PAPERTYPE_A4Y) {}

CVellPDFPage1::~CVellPDFPage1() = default;

int CVellPDFPage1::Initialize(VELLPDF_PAPERTYPE nPaperType)
{
    // A type without a table row has an empty name and is refused before m_nPaperType changes.
    if (GetPaperName(nPaperType).IsEmpty()) {
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineBadPaperType, VellErrors::kMessageParameter,
                         VellErrors::kCodeParameter);
        return 0;
    }
    m_nPaperType = nPaperType;
    return 1;
}

int CVellPDFPage1::AddLine(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth)
{
    return AddElement<CVellPDFLine1>(m_elements, CIDPDF_LINE, nX1, nY1, nX2, nY2, nLineWidth);
}

int CVellPDFPage1::AddBox(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth, int nFillShade)
{
    return AddElement<CVellPDFBox1>(m_elements, CIDPDF_BOX, nX1, nY1, nX2, nY2, nLineWidth, nFillShade);
}

int CVellPDFPage1::AddText(int nX, int nY, int nFontSize, const char* pszText)
{
    return AddElement<CVellPDFText1>(m_elements, CIDPDF_TEXT, nX, nY, nFontSize, pszText);
}

int CVellPDFPage1::GetElement(int nIndex, CVellPDFElement1** ppElement)
{
    // On an empty page no index is valid. A refused call does not touch *ppElement.
    if (!ppElement || nIndex < 0 || nIndex >= m_elements.GetSize()) {
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineBadIndex, VellErrors::kMessageParameter,
                         VellErrors::kCodeParameter);
        return 0;
    }
    CVellPDFElement1* pElement = m_elements[nIndex];
    // This reference belongs to the caller, who has to release it; the page's list keeps its own.
    pElement->AddRef();
    *ppElement = pElement;
    return 1;
}

int CVellPDFPage1::GetElementCount() const
{
    return static_cast<int>(m_elements.GetSize());
}
