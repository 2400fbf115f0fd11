#include "render/CPdfItemBox.h"

#include <cmath>
#include <limits>

#include "render/CFieldScanner.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/Pens.h"
#include "render/StrictReading.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemBox, CPdfItem)

namespace {

const std::size_t kMaxFieldBytes = 63;
const int kFieldCount = 10;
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

int CPdfItemBox::Parse(const CString& strLine)
{
    return ParseRecord(RecordText(strLine));
}

int CPdfItemBox::ParseRecord(std::string_view record)
{
    std::string_view fields[kFieldCount];
    RecordFault fault = ReadTokenFields(record, fields, kFieldCount, kMaxFieldBytes);
    if (fault != RecordFault::None)
        return Refuse(fault);

    float fX1, fY1, fX2, fY2, fShade;
    if (!ReadLength(fields[1], fX1) || !ReadLength(fields[2], fY1) || !ReadLength(fields[3], fX2) ||
        !ReadLength(fields[4], fY2))
        return Refuse(RecordFault::NotFinite);
    if (!ReadFloat(fields[9], fShade))
        fShade = kShadeTooLarge;

    m_fX1 = fX1;
    m_fY1 = fY1;
    m_fX2 = fX2;
    m_fY2 = fY2;
    m_nStyle = ReadPenStyle(fields[5]);
    m_nWidth = ReadPenWidth(fields[6]);
    m_nFrameColor = ReadInteger(fields[7]);
    m_nFillColor = ReadInteger(fields[8]);
    m_fShade = fShade;
    return 1;
}

RecordFault CPdfItemBox::StrictFault(std::string_view record)
{
    using F = StrictField;
    static const F kFields[kFieldCount] = {F::Any,       F::Number,    F::Number, F::Number, F::Number,
                                           F::LineStyle, F::LineWidth, F::Color,  F::Color,  F::Shade};
    return StrictRecordFault(record, {kFields, kFieldCount, -1, StrictRecord::Text::None});
}

void CPdfItemBox::Draw(DrawContext& context)
{
    HPdfPage page = context.page;
    const bool bFilled = m_fShade != 0.0f;
    const bool bFramed = m_nStyle != PenStyle::Null;
    if (!bFilled && !bFramed)
        return;
    const float fHeight = context.PageHeight();

    SetPenWidth(context, m_nWidth);
    SetPenColor(context, m_nFrameColor);
    SetBrush(context, m_nFillColor, m_fShade);
    SetPenStyle(context, m_nStyle);

    // The box extends to the right and downwards from the first corner,
    // whichever way the second corner lies.
    float fW = std::fabs(m_fX2 - m_fX1);
    float fH = std::fabs(m_fY2 - m_fY1);
    page.Rectangle(m_fX1, fHeight - m_fY1 - fH, fW, fH);

    if (bFilled && bFramed)
        page.FillStroke();
    else if (bFilled)
        page.Fill();
    else
        page.Stroke();
}
