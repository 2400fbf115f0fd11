#include "render/CPdfItemCircle.h"

#include <cmath>

#include "hpdf/HPdfException.h"
#include "render/CFieldScanner.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/Pens.h"
#include "render/RecordKeywords.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemCircle, CPdfItem)

namespace {

// The largest angle of an arc either way, in degrees, as the record gives it
// (in single precision).
const float kMaxAngle = 1.0e6f;

}  // namespace

CPdfItemCircle::CPdfItemCircle()
    : m_fStartAngle(0.0f), m_fEndAngle(0.0f), m_nKind(Kind::Other), m_fRadiusX(0.0f), m_fRadiusY(0.0f),
      m_fCenterX(0.0f), m_fCenterY(0.0f), m_nStyle(PenStyle::Other), m_nWidth(PenWidth::Thin), m_nColor(0),
      m_fPoint1X(0.0f), m_fPoint1Y(0.0f), m_fPoint2X(0.0f), m_fPoint2Y(0.0f)
{
}

CPdfItemCircle::~CPdfItemCircle() = default;

int CPdfItemCircle::Parse(std::string_view record)
{
    using namespace RecordSchemas::CircleField;
    std::string_view fields[kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return Refuse(fault);

    float fStart, fEnd, fRadiusX, fRadiusY, fCenterX, fCenterY, fP1X, fP1Y, fP2X, fP2Y;
    if (!ReadFloat(fields[kStart], fStart) || !ReadFloat(fields[kEnd], fEnd) ||
        !ReadLength(fields[kRadiusX], fRadiusX) || !ReadLength(fields[kRadiusY], fRadiusY) ||
        !ReadLength(fields[kCenterX], fCenterX) || !ReadLength(fields[kCenterY], fCenterY) ||
        !ReadLength(fields[kPoint1X], fP1X) || !ReadLength(fields[kPoint1Y], fP1Y) ||
        !ReadLength(fields[kPoint2X], fP2X) || !ReadLength(fields[kPoint2Y], fP2Y))
        return Refuse(RecordFault::NotFinite);

    m_fStartAngle = fStart;
    m_fEndAngle = fEnd;
    m_nKind = ReadKind(fields[kKind]);
    m_fRadiusX = fRadiusX;
    m_fRadiusY = fRadiusY;
    m_fCenterX = fCenterX;
    m_fCenterY = fCenterY;
    m_nStyle = ReadPenStyle(fields[kStyle]);
    m_nWidth = ReadPenWidth(fields[kWidth]);
    m_nColor = ReadInteger(fields[kColor]);
    m_fPoint1X = fP1X;
    m_fPoint1Y = fP1Y;
    m_fPoint2X = fP2X;
    m_fPoint2Y = fP2Y;
    return 1;
}

CPdfItemCircle::Kind CPdfItemCircle::ReadKind(std::string_view keyword)
{
    if (keyword == RecordKeywords::kCircleWhole)
        return Kind::Circle;
    if (keyword == RecordKeywords::kCircleChord)
        return Kind::Chord;
    if (keyword == RecordKeywords::kCircleArc)
        return Kind::Arc;
    return Kind::Other;
}

void CPdfItemCircle::ConvertAngles(float& fStart, float& fEnd)
{
    if (fStart > fEnd)
        fStart = fStart - 360.0f;
    fStart = 360.0f - fStart;
    fEnd = 360.0f - fEnd;
}

bool CPdfItemCircle::AddArc(HPdfPage page, float x, float y) const
{
    float fStart = m_fStartAngle;
    float fEnd = m_fEndAngle;
    ConvertAngles(fStart, fEnd);
    // The record's angles are held to the limit before they are converted,
    // so that it is the same either way; an arc whose converted angles
    // coincide adds nothing and fails nothing, as HPdfPage::Arc has it.
    if (fStart != fEnd && !(std::fabs(m_fStartAngle) <= kMaxAngle && std::fabs(m_fEndAngle) <= kMaxAngle))
        throw new HPdfException(HPDF_PAGE_OUT_OF_RANGE, 0);
    return page.Arc(x, y, m_fRadiusX, fStart, fEnd);
}

void CPdfItemCircle::Draw(DrawContext& context)
{
    if (m_nStyle == PenStyle::Null)
        return;

    HPdfPage page = context.page;

    SetPen(context, m_nColor, m_nWidth, m_nStyle);

    const float fCenterY = context.FromTop(m_fCenterY);

    if (m_nKind == Kind::Circle) {
        if (m_fRadiusX != m_fRadiusY) {
            // An ellipse is always whole; the angles do not count.
            page.Ellipse(m_fCenterX, fCenterY, m_fRadiusX, m_fRadiusY);
        } else {
            float fSpan = std::fabs(m_fEndAngle - m_fStartAngle);
            if (fSpan == 0.0f || fSpan == 360.0f) {
                page.Circle(m_fCenterX, fCenterY, m_fRadiusX);
            } else {
                // An arc that adds nothing to the path (its converted angles
                // coincide, or its radius is 0) leaves nothing to stroke, and
                // libharu refuses a stroke without a path.
                if (!AddArc(page, m_fCenterX, fCenterY))
                    return;
            }
        }
        page.Stroke();
    } else if (m_nKind == Kind::Chord) {
        AddArc(page, m_fCenterX, fCenterY);
        page.MoveTo(m_fPoint1X, context.FromTop(m_fPoint1Y));
        page.LineTo(m_fPoint2X, context.FromTop(m_fPoint2Y));
        page.Stroke();
    } else if (m_nKind == Kind::Arc) {
        AddArc(page, m_fCenterX, fCenterY);
        page.MoveTo(m_fPoint1X, context.FromTop(m_fPoint1Y));
        page.LineTo(m_fCenterX, fCenterY);
        page.LineTo(m_fPoint2X, context.FromTop(m_fPoint2Y));
        page.Stroke();
    }
    // Any other kind: the pen settings stand, no path follows.
}
