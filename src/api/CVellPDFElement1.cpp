/*
 * Defaulted special members of the element base class, and the mapping from a line width to the
 * keyword that a record carries for it.
 */
#include <vellpdf/CVellPDFElement1.h>

#include "render/RecordKeywords.h"

CVellPDFElement1::CVellPDFElement1() = default;

CVellPDFElement1::CVellPDFElement1(const CVellPDFElement1& other) = default;

CVellPDFElement1& CVellPDFElement1::operator=(const CVellPDFElement1& other) = default;

CVellPDFElement1::~CVellPDFElement1() = default;

CString GetLineWidthKeyword(VELLPDF_LINEWIDTH nLineWidth)
{
    switch (nLineWidth) {
    case VELLPDF_LINEWIDTH_THIN:
        return RecordKeywords::kThin;
    case VELLPDF_LINEWIDTH_MIDDLE:
        return RecordKeywords::kMiddle;
    case VELLPDF_LINEWIDTH_THICK:
        return RecordKeywords::kThick;
    }
    // A value outside the three cases gives the empty string, which CVellPDFLine1::Initialize
    // takes as the sign of a bad width.
    return CString();
}
