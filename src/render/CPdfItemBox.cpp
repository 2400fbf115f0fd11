#include "render/CPdfItemBox.h"

#include <cmath>
#include <limits>

#include "render/CFieldScanner.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/Pens.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemBox, CPdfItem)

namespace {

// Stands for a shade too large to hold in single precision, of either sign:
// not 0, so that colour output fills as for any other shade, and finite and
// outside 0 to 100, so that monochrome output fails the write as for any
// shade out of range (libharu refuses its grey).
const float kShadeTooLarge = std::numeric_limits<float>::max();

}  // namespace

CPdfItemBox::CPdfItemBox()
    : m_fX1(0.0f), m_fY1(0.0f), m_fX2(0.0f), m_fY2(0.0f), m_nStyle(PenStyle::Other), m_nWidth(PenWidth::Thin),
      m_nFrameColor(0), m_nFillColor(0), m_fShade(0.0f)
{
}

CPdfItemBox::~CPdfItemBox() = default;

int CPdfItemBox::Parse(std::string_view record)
{
    using namespace RecordSchemas::BoxField;
    std::string_view fields[kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return Refuse(fault);

    float fX1, fY1, fX2, fY2, fShade;
    if (!ReadLength(fields[kX1], fX1) || !ReadLength(fields[kY1], fY1) || !ReadLength(fields[kX2], fX2) ||
        !ReadLength(fields[kY2], fY2))
        return Refuse(RecordFault::NotFinite);
    if (!ReadFloat(fields[kShade], fShade))
        fShade = kShadeTooLarge;

    m_fX1 = fX1;
    m_fY1 = fY1;
    m_fX2 = fX2;
    m_fY2 = fY2;
    m_nStyle = ReadPenStyle(fields[kStyle]);
    m_nWidth = ReadPenWidth(fields[kWidth]);
    m_nFrameColor = ReadInteger(fields[kFrameColor]);
    m_nFillColor = ReadInteger(fields[kFillColor]);
    m_fShade = fShade;
    return 1;
}

void CPdfItemBox::Draw(DrawContext& context)
{
    HPdfPage page = context.page;
    const bool bFilled = m_fShade != 0.0f;
    const bool bFramed = m_nStyle != PenStyle::Null;
    if (!bFilled && !bFramed)
        return;

    SetPenWidth(context, m_nWidth);
    SetPenColor(context, m_nFrameColor);
    SetBrush(context, m_nFillColor, m_fShade);
    SetPenStyle(context, m_nStyle);

    // The box extends to the right and downwards from the first corner,
    // whichever way the second corner lies.
    float fW = std::fabs(m_fX2 - m_fX1);
    float fH = std::fabs(m_fY2 - m_fY1);
    page.Rectangle(m_fX1, context.FromTop(m_fY1) - fH, fW, fH);

    if (bFilled && bFramed)
        page.FillStroke();
    else if (bFilled)
        page.Fill();
    else
        page.Stroke();
}
