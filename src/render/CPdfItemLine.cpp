#include "render/CPdfItemLine.h"

#include "render/CFieldScanner.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/Pens.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemLine, CPdfItem)

namespace {

// The two lines of a double line lie 0.3 mm either side of the given line,
// 0.6 mm apart.
constexpr float kDoubleOffset = MillimetresToPoints(0.3f);
constexpr float kDoubleGap = MillimetresToPoints(0.6f);

}  // namespace

CPdfItemLine::CPdfItemLine()
    : m_fX1(0.0f), m_fY1(0.0f), m_fX2(0.0f), m_fY2(0.0f), m_nStyle(PenStyle::Other), m_nWidth(PenWidth::Thin),
      m_nColor(0)
{
}

CPdfItemLine::~CPdfItemLine() = default;

int CPdfItemLine::Parse(std::string_view record)
{
    using namespace RecordSchemas::LineField;
    std::string_view fields[kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return Refuse(fault);

    float fX1, fY1, fX2, fY2;
    if (!ReadLength(fields[kX1], fX1) || !ReadLength(fields[kY1], fY1) || !ReadLength(fields[kX2], fX2) ||
        !ReadLength(fields[kY2], fY2))
        return Refuse(RecordFault::NotFinite);

    m_fX1 = fX1;
    m_fY1 = fY1;
    m_fX2 = fX2;
    m_fY2 = fY2;
    m_nStyle = ReadPenStyle(fields[kStyle]);
    m_nWidth = ReadPenWidth(fields[kWidth]);
    m_nColor = ReadInteger(fields[kColor]);
    return 1;
}

void CPdfItemLine::Draw(DrawContext& context)
{
    if (m_nStyle == PenStyle::Null)
        return;

    HPdfPage page = context.page;

    SetPen(context, m_nColor, m_nWidth, m_nStyle);

    const bool bDouble = m_nStyle == PenStyle::Double;
    if (bDouble && m_fY1 == m_fY2) {
        // Horizontal (or of zero length): the first line towards the top.
        float fD1 = m_fY1 - kDoubleOffset;
        float fD2 = fD1 + kDoubleGap;
        page.MoveTo(m_fX1, context.FromTop(fD1));
        page.LineTo(m_fX2, context.FromTop(fD1));
        page.MoveTo(m_fX1, context.FromTop(fD2));
        page.LineTo(m_fX2, context.FromTop(fD2));
    } else if (bDouble && m_fX1 == m_fX2) {
        // Vertical: the first line to the left.
        float fC1 = m_fX1 - kDoubleOffset;
        float fC2 = fC1 + kDoubleGap;
        page.MoveTo(fC1, context.FromTop(m_fY1));
        page.LineTo(fC1, context.FromTop(m_fY2));
        page.MoveTo(fC2, context.FromTop(m_fY1));
        page.LineTo(fC2, context.FromTop(m_fY2));
    } else {
        // Every other style, and a slanted double line, is one line.
        page.MoveTo(m_fX1, context.FromTop(m_fY1));
        page.LineTo(m_fX2, context.FromTop(m_fY2));
    }
    page.Stroke();
}
