// CVellPDFElement1: the abstract drawing element of a page (line, box or
// text), and the line-width keywords the elements are written with.
#ifndef VELLPDF_CVELLPDFELEMENT1_H
#define VELLPDF_CVELLPDFELEMENT1_H

#include "CIDPDF.h"
#include "CString.h"
#include "CVellBaseClass.h"
#include "Export.h"

class VELLPDF_API CVellPDFElement1 : public CVellBaseClass {
public:
    CVellPDFElement1();
    CVellPDFElement1(const CVellPDFElement1& other);
    CVellPDFElement1& operator=(const CVellPDFElement1& other);
    ~CVellPDFElement1() override;

    // Which kind of element this is; the same answer before and after
    // Initialize.
    virtual VELLPDF_ELEMENTTYPE GetElementType() const = 0;
};

// "PRN_THIN", "PRN_MIDDLE" or "PRN_THICK" for the three line widths; the
// empty string for any other value, which is thereby no line width.
VELLPDF_API CString GetLineWidthKeyword(VELLPDF_LINEWIDTH nLineWidth);

#endif
