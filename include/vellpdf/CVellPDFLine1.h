// CVellPDFLine1: a straight, solid, black line between two points of a page.
//
// A "(line N)" after an error code is the fixed report id that
// VellErrorInfo::line carries for that report, not a line of any source file.
#ifndef VELLPDF_CVELLPDFLINE1_H
#define VELLPDF_CVELLPDFLINE1_H

#include "CIDPDF.h"
#include "CVellPDFElement1.h"
#include "Export.h"

class VELLPDF_API CVellPDFLine1 : public CVellPDFElement1 {
public:
    // A line with every member 0 (line width VELLPDF_LINEWIDTH_THIN).
    CVellPDFLine1();
    CVellPDFLine1(const CVellPDFLine1& other);
    CVellPDFLine1& operator=(const CVellPDFLine1& other);
    ~CVellPDFLine1() override;

    // VELLPDF_ELEMENTTYPE_LINE.
    VELLPDF_ELEMENTTYPE GetElementType() const override;
    // Stores the end points (hundredths of a millimetre from the top left of
    // the page, in any order and sign) and the line width; returns 1. An
    // invalid line width is reported as "EVP030" (line 24) and changes
    // nothing; returns 0.
    virtual int Initialize(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth);

    int GetPosX1() const { return m_nX1; }
    int GetPosY1() const { return m_nY1; }
    int GetPosX2() const { return m_nX2; }
    int GetPosY2() const { return m_nY2; }
    VELLPDF_LINEWIDTH GetLineWidth() const { return m_nLineWidth; }

private:
    int m_nX1;
    int m_nY1;
    int m_nX2;
    int m_nY2;
    VELLPDF_LINEWIDTH m_nLineWidth;
};

#endif
