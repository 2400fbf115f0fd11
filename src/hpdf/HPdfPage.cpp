/*
 * Forwards page drawing to libharu and turns failures into exceptions through HPdfCheck. Arc,
 * MoveTextPos, SetTextMatrix and TextOut test their numbers first and throw before libharu is
 * reached. Path, text and graphics state live in libharu's page, so call order matters: a path is
 * built before Stroke or Fill, text is shown between BeginText and EndText, and EndContent comes
 * after all drawing.
 */
#include "hpdf/HPdfPage.h"

#include <cmath>

#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include "hpdf/HPdfErrorHandler.h"
#include "hpdf/HPdfException.h"

namespace {

// libharu moves negative angles up by 360 and walks an arc in quarter turns,
// in single precision. Up to this magnitude both steps stay exact enough to
// end after a few thousand rounds at most. (The ◆Circle record holds its own
// angles to 1,000,000 degrees, which it turns into at most 1,000,720.)
const float kMaxArcAngle = 2.0e6f;

// The smallest magnitude that libharu's number writer (five decimals) does
// not write as 0.
const float kMinWrittenReal = 0.000005f;

inline bool IsZeroAsWritten(float v)
{
    // NaN compares false and so counts as not zero; SetTextMatrix therefore tests for finite
    // entries first.
    return std::fabs(v) < kMinWrittenReal;
}

// A coordinate held to the range of numbers libharu writes.
inline float ClampToWritable(float v)
{
    const float kMax = static_cast<float>(HPDF_LIMIT_MAX_REAL);
    const float kMin = static_cast<float>(HPDF_LIMIT_MIN_REAL);
    // 40000 becomes 32767 and an infinity the nearest limit, but NaN fails both comparisons and
    // comes back unchanged, so callers must refuse it beforehand.
    return v > kMax ? kMax : (v < kMin ? kMin : v);
}

}  // namespace

bool HPdfPage::Arc(float x, float y, float fRadius, float fAngle1, float fAngle2)
{
    if (fAngle1 == fAngle2)
        return false;
    float fLow = fAngle1 < fAngle2 ? fAngle1 : fAngle2;
    float fHigh = fAngle1 < fAngle2 ? fAngle2 : fAngle1;
    // The negated comparisons also catch NaN. The magnitude limit keeps the loop below finite:
    // near -1e10 adjacent floats are 1024 apart, so adding 360 would change nothing.
    if (!(fHigh - fLow < 360.0f) || !(std::fabs(fLow) <= kMaxArcAngle) || !(std::fabs(fHigh) <= kMaxArcAngle))
        throw new HPdfException(HPDF_PAGE_OUT_OF_RANGE, 0);
    if (fRadius == 0.0f)
        return false;
    // The angles as libharu's arc will use them.
    float fFrom = fLow;
    float fTo = fHigh;
    // Both angles move together, as in libharu: -90 and 90 become 270 and 450. Rounding can merge
    // close ones: -0.000001 and 0 both become 360.
    while (fFrom < 0.0f || fTo < 0.0f) {
        fFrom = fFrom + 360.0f;
        fTo = fTo + 360.0f;
    }
    if (fFrom == fTo)
        return false;
    // libharu gets the ordered but unshifted angles, since it does the shifting itself; fFrom and
    // fTo only predict the outcome.
    HPdfCheck(HPDF_Page_Arc(m_h, x, y, fRadius, fLow, fHigh));
    return true;
}

void HPdfPage::BeginText()
{
    HPdfCheck(HPDF_Page_BeginText(m_h));
}

void HPdfPage::Circle(float x, float y, float fRadius)
{
    HPdfCheck(HPDF_Page_Circle(m_h, x, y, fRadius));
}

HPdfDestination HPdfPage::CreateDestination()
{
    HPDF_Destination h = HPDF_Page_CreateDestination(m_h);
    // This call returns a handle rather than a status, so a null one is reported as
    // HPDF_INVALID_OBJECT.
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_OBJECT);
    return HPdfDestination(h);
}

void HPdfPage::DrawImage(HPdfImage image, float x, float y, float fWidth, float fHeight)
{
    HPdfCheck(HPDF_Page_DrawImage(m_h, image.GetHandle(), x, y, fWidth, fHeight));
}

void HPdfPage::Ellipse(float x, float y, float fRadiusX, float fRadiusY)
{
    HPdfCheck(HPDF_Page_Ellipse(m_h, x, y, fRadiusX, fRadiusY));
}

void HPdfPage::EndContent()
{
    const HPDF_PageAttr pAttr = static_cast<HPDF_PageAttr>(m_h->attr);
    // Run before anything is drawn, this would also strip the filter from content added later.
    if (HPDF_Stream_Size(pAttr->stream) == 0)
        HPDF_Page_SetFilter(m_h, HPDF_STREAM_FILTER_NONE);
}

void HPdfPage::EndText()
{
    HPdfCheck(HPDF_Page_EndText(m_h));
}

void HPdfPage::Fill()
{
    HPdfCheck(HPDF_Page_Fill(m_h));
}

void HPdfPage::FillStroke()
{
    HPdfCheck(HPDF_Page_FillStroke(m_h));
}

float HPdfPage::GetHeight() const
{
    HPDF_REAL f = HPDF_Page_GetHeight(m_h);
    HPdfCheck();
    return f;
}

void HPdfPage::LineTo(float x, float y)
{
    HPdfCheck(HPDF_Page_LineTo(m_h, x, y));
}

void HPdfPage::MoveTextPos(float x, float y)
{
    if (std::isnan(x) || std::isnan(y))
        throw new HPdfException(HPDF_PAGE_OUT_OF_RANGE, 0);
    HPdfCheck(HPDF_Page_MoveTextPos(m_h, ClampToWritable(x), ClampToWritable(y)));
}

void HPdfPage::MoveTo(float x, float y)
{
    HPdfCheck(HPDF_Page_MoveTo(m_h, x, y));
}

void HPdfPage::Rectangle(float x, float y, float fWidth, float fHeight)
{
    HPdfCheck(HPDF_Page_Rectangle(m_h, x, y, fWidth, fHeight));
}

void HPdfPage::SetCharSpace(float fSpace)
{
    HPdfCheck(HPDF_Page_SetCharSpace(m_h, fSpace));
}

void HPdfPage::SetDash(const uint16_t* pPattern, unsigned nCount, unsigned nPhase)
{
    // libharu accepts a null pattern only with count and phase both 0.
    if (!pPattern) {
        nCount = 0;
        nPhase = 0;
    }
    HPdfCheck(HPDF_Page_SetDash(m_h, pPattern, nCount, nPhase));
}

void HPdfPage::SetFontAndSize(HPdfFont font, float fSize)
{
    HPdfCheck(HPDF_Page_SetFontAndSize(m_h, font.GetHandle(), fSize));
}

void HPdfPage::SetGrayFill(float fGray)
{
    HPdfCheck(HPDF_Page_SetGrayFill(m_h, fGray));
}

void HPdfPage::SetHeight(float fHeight)
{
    HPdfCheck(HPDF_Page_SetHeight(m_h, fHeight));
}

void HPdfPage::SetLineWidth(float fWidth)
{
    HPdfCheck(HPDF_Page_SetLineWidth(m_h, fWidth));
}

void HPdfPage::SetRGBFill(float r, float g, float b)
{
    HPdfCheck(HPDF_Page_SetRGBFill(m_h, r, g, b));
}

void HPdfPage::SetRGBStroke(float r, float g, float b)
{
    HPdfCheck(HPDF_Page_SetRGBStroke(m_h, r, g, b));
}

void HPdfPage::SetTextMatrix(float a, float b, float c, float d, float x, float y)
{
    bool bFinite = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(x) &&
                   std::isfinite(y);
    // Each diagonal is tested for a zero entry, and the matrix is refused when both have one. A
    // quarter turn (0, 1, -1, 0) passes because b and c are nonzero; (0.000001, 0, 0, 1) is
    // refused because a is written as 0.
    if (!bFinite || ((IsZeroAsWritten(a) || IsZeroAsWritten(d)) && (IsZeroAsWritten(b) || IsZeroAsWritten(c))))
        throw new HPdfException(HPDF_INVALID_PARAMETER, 0);
    HPdfCheck(HPDF_Page_SetTextMatrix(m_h, a, b, c, d, x, y));
}

void HPdfPage::SetWidth(float fWidth)
{
    HPdfCheck(HPDF_Page_SetWidth(m_h, fWidth));
}

void HPdfPage::ShowText(const char* pszText)
{
    HPdfCheck(HPDF_Page_ShowText(m_h, pszText));
}

void HPdfPage::Stroke()
{
    HPdfCheck(HPDF_Page_Stroke(m_h));
}

void HPdfPage::TextOut(float x, float y, const char* pszText)
{
    // NaN must be caught here because ClampToWritable would let it through.
    if (std::isnan(x) || std::isnan(y))
        throw new HPdfException(HPDF_PAGE_OUT_OF_RANGE, 0);
    HPdfCheck(HPDF_Page_TextOut(m_h, ClampToWritable(x), ClampToWritable(y), pszText));
}
