#include <vellpdf/CVellPDFElement1.h>

CVellPDFElement1::CVellPDFElement1() = default;

CVellPDFElement1::CVellPDFElement1(const CVellPDFElement1& other) = default;

CVellPDFElement1& CVellPDFElement1::operator=(const CVellPDFElement1& other) = default;

CVellPDFElement1::~CVellPDFElement1() = default;

CString GetLineWidthKeyword(VELLPDF_LINEWIDTH nLineWidth)
{
    switch (nLineWidth) {
    case VELLPDF_LINEWIDTH_THIN:
        return "PRN_THIN";
    case VELLPDF_LINEWIDTH_MIDDLE:
        return "PRN_MIDDLE";
    case VELLPDF_LINEWIDTH_THICK:
        return "PRN_THICK";
    }
    return CString();
}
