/*
 * Checks and keeps the corners, line width and fill shade of one box. Initialize makes both checks
 * before it stores anything, so a refused call leaves the earlier values whole.
 */
#include <vellpdf/CVellPDFBox1.h>

#include <cstdint>

#include "api/VellErrors.h"

namespace {

const char* const kSource = "VellPDFBox";
const long kLineBadWidth = 25;
const long kLineBadShade = 29;
// Unsigned to match the cast in Initialize: -1 becomes 4294967295 and is refused, while 0 and 100
// both pass.
const uint32_t kMaxShade = 100;

}  // namespace

CVellPDFBox1::CVellPDFBox1()
    : m_nX1(0), m_nY1(0), m_nX2(0), m_nY2(0), m_nLineWidth(VELLPDF_LINEWIDTH_THIN), m_nFillShade(0)
{
}

CVellPDFBox1::CVellPDFBox1(const CVellPDFBox1& other) = default;

CVellPDFBox1& CVellPDFBox1::operator=(const CVellPDFBox1& other) = default;

CVellPDFBox1::~CVellPDFBox1() = default;

VELLPDF_ELEMENTTYPE CVellPDFBox1::GetElementType() const
{
    return VELLPDF_ELEMENTTYPE_BOX;
}

int CVellPDFBox1::Initialize(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth, int nFillShade)
{
    // The keyword lookup doubles as the range check: a width without a keyword could not be
    // written into the box's record.
    if (GetLineWidthKeyword(nLineWidth).IsEmpty()) {
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineBadWidth, VellErrors::kMessageParameter,
                         VellErrors::kCodeParameter);
        return 0;
    }
    // Compared unsigned, so that a negative shade is out of range too.
    if (static_cast<uint32_t>(nFillShade) > kMaxShade) {
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineBadShade, VellErrors::kMessageParameter,
                         VellErrors::kCodeParameter);
        return 0;
    }
    m_nX1 = nX1;
    m_nY1 = nY1;
    m_nX2 = nX2;
    m_nY2 = nY2;
    m_nLineWidth = nLineWidth;
    m_nFillShade = nFillShade;
    return 1;
}
