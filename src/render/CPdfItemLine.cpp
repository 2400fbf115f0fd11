#include "render/CPdfItemLine.h"

#include "render/CFieldScanner.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/Pens.h"
#include "render/StrictReading.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemLine, CPdfItem)

namespace {

const std::size_t kMaxFieldBytes = 63;
const int kFieldCount = 8;
// The two lines of a double line lie 0.3 mm either side of the given line,
// 0.6 mm apart.
const float kDoubleOffset = 0.8503938f;
const float kDoubleGap = 1.7007875f;

}  // namespace

CPdfItemLine::CPdfItemLine()
    : m_fX1(0.0f), m_fY1(0.0f), m_fX2(0.0f), m_fY2(0.0f), m_nStyle(PenStyle::Other), m_nWidth(PenWidth::Thin),
      m_nColor(0)
{
}

CPdfItemLine::~CPdfItemLine() = default;

int CPdfItemLine::Parse(const CString& strLine)
{
    return ParseRecord(RecordText(strLine));
}

int CPdfItemLine::ParseRecord(std::string_view record)
{
    std::string_view fields[kFieldCount];
    RecordFault fault = ReadTokenFields(record, fields, kFieldCount, kMaxFieldBytes);
    if (fault != RecordFault::None)
        return Refuse(fault);

    float fX1, fY1, fX2, fY2;
    if (!ReadLength(fields[1], fX1) || !ReadLength(fields[2], fY1) || !ReadLength(fields[3], fX2) ||
        !ReadLength(fields[4], fY2))
        return Refuse(RecordFault::NotFinite);

    m_fX1 = fX1;
    m_fY1 = fY1;
    m_fX2 = fX2;
    m_fY2 = fY2;
    m_nStyle = ReadPenStyle(fields[5]);
    m_nWidth = ReadPenWidth(fields[6]);
    m_nColor = ReadInteger(fields[7]);
    return 1;
}

RecordFault CPdfItemLine::StrictFault(std::string_view record)
{
    using F = StrictField;
    static const F kFields[kFieldCount] = {F::Any,    F::Number,    F::Number,    F::Number,
                                           F::Number, F::LineStyle, F::LineWidth, F::Color};
    return StrictRecordFault(record, {kFields, kFieldCount, -1, StrictRecord::Text::None});
}

void CPdfItemLine::Draw(DrawContext& context)
{
    if (m_nStyle == PenStyle::Null)
        return;

    HPdfPage page = context.page;
    const float fHeight = context.PageHeight();

    SetPen(context, m_nColor, m_nWidth, m_nStyle);

    const bool bDouble = m_nStyle == PenStyle::Double;
    if (bDouble && m_fY1 == m_fY2) {
        // Horizontal (or of zero length): the first line towards the top.
        float fD1 = m_fY1 - kDoubleOffset;
        float fD2 = fD1 + kDoubleGap;
        page.MoveTo(m_fX1, fHeight - fD1);
        page.LineTo(m_fX2, fHeight - fD1);
        page.MoveTo(m_fX1, fHeight - fD2);
        page.LineTo(m_fX2, fHeight - fD2);
    } else if (bDouble && m_fX1 == m_fX2) {
        // Vertical: the first line to the left.
        float fC1 = m_fX1 - kDoubleOffset;
        float fC2 = fC1 + kDoubleGap;
        page.MoveTo(fC1, fHeight - m_fY1);
        page.LineTo(fC1, fHeight - m_fY2);
        page.MoveTo(fC2, fHeight - m_fY1);
        page.LineTo(fC2, fHeight - m_fY2);
    } else {
        // Every other style, and a slanted double line, is one line.
        page.MoveTo(m_fX1, fHeight - m_fY1);
        page.LineTo(m_fX2, fHeight - m_fY2);
    }
    page.Stroke();
}
