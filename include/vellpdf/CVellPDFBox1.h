// CVellPDFBox1: a rectangle of a page with a solid black frame and a grey
// fill.
//
// A "(line N)" after an error code is the fixed report id that
// VellErrorInfo::line carries for that report, not a line of any source file.
#ifndef VELLPDF_CVELLPDFBOX1_H
#define VELLPDF_CVELLPDFBOX1_H

#include "CIDPDF.h"
#include "CVellPDFElement1.h"
#include "Export.h"

class VELLPDF_API CVellPDFBox1 : public CVellPDFElement1 {
public:
    // A box with every member 0 (line width VELLPDF_LINEWIDTH_THIN, no fill).
    CVellPDFBox1();
    CVellPDFBox1(const CVellPDFBox1& other);
    CVellPDFBox1& operator=(const CVellPDFBox1& other);
    ~CVellPDFBox1() override;

    // VELLPDF_ELEMENTTYPE_BOX.
    VELLPDF_ELEMENTTYPE GetElementType() const override;
    // Stores two opposite corners (hundredths of a millimetre, in any order
    // and sign), the frame's line width and the fill shade (percent grey:
    // 0 no fill, 100 black); returns 1. An invalid line width is reported as
    // "EVP030" (line 25), otherwise a shade outside 0..100 as "EVP030"
    // (line 29); either changes nothing and returns 0.
    virtual int Initialize(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth, int nFillShade);

    int GetPosX1() const { return m_nX1; }
    int GetPosY1() const { return m_nY1; }
    int GetPosX2() const { return m_nX2; }
    int GetPosY2() const { return m_nY2; }
    VELLPDF_LINEWIDTH GetLineWidth() const { return m_nLineWidth; }
    int GetFillShade() const { return m_nFillShade; }

private:
    int m_nX1;
    int m_nY1;
    int m_nX2;
    int m_nY2;
    VELLPDF_LINEWIDTH m_nLineWidth;
    int m_nFillShade;
};

#endif
