/*
 * A line element: two end points and a width, which stay at zero and thin until Initialize accepts
 * a set of values.
 */
#include <vellpdf/CVellPDFLine1.h>

#include "api/VellErrors.h"

namespace {

const char* const kSource = "VellPDFLine";
const long kLineBadWidth = 24;

}  // namespace

CVellPDFLine1::CVellPDFLine1() : m_nX1(0), m_nY1(0), m_nX2(0), m_nY2(0), m_nLineWidth(VELLPDF_LINEWIDTH_THIN) {}

CVellPDFLine1::CVellPDFLine1(const CVellPDFLine1& other) = default;

CVellPDFLine1& CVellPDFLine1::operator=(const CVellPDFLine1& other) = default;

CVellPDFLine1::~CVellPDFLine1() = default;

VELLPDF_ELEMENTTYPE CVellPDFLine1::GetElementType() const
{
    return VELLPDF_ELEMENTTYPE_LINE;
}

int CVellPDFLine1::Initialize(int nX1, int nY1, int nX2, int nY2, VELLPDF_LINEWIDTH nLineWidth)
{
    // The width is checked before any member is assigned, so a refused call leaves the earlier
    // values in place. The coordinates are taken as they come, without a range check.
    if (GetLineWidthKeyword(nLineWidth).IsEmpty()) {
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineBadWidth, VellErrors::kMessageParameter,
                         VellErrors::kCodeParameter);
        return 0;
    }
    m_nX1 = nX1;
    m_nY1 = nY1;
    m_nX2 = nX2;
    m_nY2 = nY2;
    m_nLineWidth = nLineWidth;
    return 1;
}
