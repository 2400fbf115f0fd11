#include <vellpdf/CVellPDFText1.h>

#include <string_view>

#include "api/VellErrors.h"
#include "render/CPdfItemString.h"

namespace {

const char* const kSource = "VellPDFText";
const long kLineBadText = 27;

}  // namespace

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
    // The text becomes the last field of a ◆String line: a text that line
    // would not carry whole is refused here rather than left out of the PDF.
    if (pszText && !CPdfItemString::IsWholeTextField(pszText)) {
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineBadText, VellErrors::kMessageParameter,
                         VellErrors::kCodeParameter);
        return 0;
    }
    m_nX = nX;
    m_nY = nY;
    m_nFontSize = nFontSize;
    m_strText = pszText;  // a null text gives the empty string
    return 1;
}
