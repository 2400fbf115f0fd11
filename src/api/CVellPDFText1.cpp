#include <vellpdf/CVellPDFText1.h>

CVellPDFText1::CVellPDFText1() : m_nX(0), m_nY(0), m_nFontSize(0) {}

CVellPDFText1::CVellPDFText1(const CVellPDFText1& other) = default;

CVellPDFText1& CVellPDFText1::operator=(const CVellPDFText1& other) = default;

CVellPDFText1::~CVellPDFText1() = default;

VELLPDF_ELEMENTTYPE CVellPDFText1::GetElementType() const
{
    return VELLPDF_ELEMENTTYPE_TEXT;
}

int CVellPDFText1::Initialize(int nX, int nY, int nFontSize, const char* pszText)
{
    m_nX = nX;
    m_nY = nY;
    m_nFontSize = nFontSize;
    m_strText = pszText;  // a null text gives the empty string
    return 1;
}
