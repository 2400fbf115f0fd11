// CVellPDFPage1: one page of a document, with its paper type and its drawing
// elements in the order they were added; and the paper table.
//
// A "(line N)" after an error code is the fixed report id that
// VellErrorInfo::line carries for that report, not a line of any source file.
#ifndef VELLPDF_CVELLPDFPAGE1_H
#define VELLPDF_CVELLPDFPAGE1_H

#include "CArray.h"
#include "CIDPDF.h"
#include "CLPVell.h"
#include "CSize.h"
#include "CString.h"
#include "CVellBaseClass.h"
#include "CVellPDFElement1.h"
#include "Export.h"

class VELLPDF_API CVellPDFPage1 : public CVellBaseClass {
public:
    // An A4 portrait page without elements. Pages are added to a document
    // with CVellPDFDocument1::AddPage; a page made by the factory cannot be
    // put into one.
    CVellPDFPage1();
    CVellPDFPage1(const CVellPDFPage1&) = delete;
    CVellPDFPage1& operator=(const CVellPDFPage1&) = delete;
    // Gives up the page's reference to each element, first to last.
    ~CVellPDFPage1() override;

    // Sets the paper type; returns 1. A type that is none of the four is
    // reported as "EVP030" (line 26) and changes nothing; returns 0.
    virtual int Initialize(VELLPDF_PAPERTYPE nPaperType);
    // Each adds a new element made from the arguments of its Initialize and
    // returns 1; arguments that the element refuses add nothing and return
    // 0 (the report went to the refused element, which is gone). The new
    // element is reached through GetElement.
    virtual int AddLine(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth);
    virtual int AddBox(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth, int nFillShade);
    virtual int AddText(int nX, int nY, int nFontSize, const char* pszText);
    // Stores the element at nIndex in *ppElement with a reference of the
    // caller's own (given up with Release) and returns 1. An index outside
    // 0..GetElementCount()-1, or a null ppElement, is reported as "EVP030"
    // (line 79) and returns 0; *ppElement is left as it was.
    virtual int GetElement(int nIndex, CVellPDFElement1** ppElement);
    virtual int GetElementCount() const;

    VELLPDF_PAPERTYPE GetPaperType() const { return m_nPaperType; }

private:
    CArray<CLPVell<CVellPDFElement1>, CVellPDFElement1*> m_elements;
    VELLPDF_PAPERTYPE m_nPaperType;
};

// "A4Y", "A4X", "A3Y" or "A3X"; the empty string for any other value, which
// is thereby no paper type.
VELLPDF_API CString GetPaperName(VELLPDF_PAPERTYPE nPaperType);
// Width (cx) and height (cy) of the paper in tenths of a millimetre; 0 and 0
// for a value that is no paper type.
VELLPDF_API CSize GetPaperSize(VELLPDF_PAPERTYPE nPaperType);

#endif
