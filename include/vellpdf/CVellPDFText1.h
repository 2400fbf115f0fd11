// CVellPDFText1: one run of CP932 text on a page, set horizontally in the
// fixed-pitch Gothic font.
#ifndef VELLPDF_CVELLPDFTEXT1_H
#define VELLPDF_CVELLPDFTEXT1_H

#include "CIDPDF.h"
#include "CString.h"
#include "CVellPDFElement1.h"
#include "Export.h"

class VELLPDF_API CVellPDFText1 : public CVellPDFElement1 {
public:
    // A text at (0, 0) with font size 0 and no characters.
    CVellPDFText1();
    // Copies keep a text of their own.
    CVellPDFText1(const CVellPDFText1& other);
    CVellPDFText1& operator=(const CVellPDFText1& other);
    ~CVellPDFText1() override;

    // VELLPDF_ELEMENTTYPE_TEXT.
    VELLPDF_ELEMENTTYPE GetElementType() const override;
    // Stores the position and the font size (hundredths of a millimetre,
    // unchecked) and a copy of the zero-terminated CP932 text; a null text
    // stores the empty text. Returns 1. A text that its ◆String line would
    // not carry whole, one with a tab that starts a character or with more
    // than 65,535 bytes of only single-byte or only double-byte characters
    // in a row, is reported as "EVP030" (line 27) and changes
    // nothing; returns 0. (A tab right after a lead byte is that
    // character's second byte and is kept.)
    virtual int Initialize(int nX, int nY, int nFontSize, const char* pszText);

    int GetPosX() const { return m_nX; }
    int GetPosY() const { return m_nY; }
    int GetFontSize() const { return m_nFontSize; }
    // The element's own text, valid while the element lives.
    const CString& GetText() const { return m_strText; }

private:
    int m_nX;
    int m_nY;
    int m_nFontSize;
    CString m_strText;
};

#endif
