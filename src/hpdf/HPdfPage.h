// HPdfPage: a libharu page, owned by its document.
//
// Each operation makes the libharu call of the same name; coordinates are
// PDF points with the origin at the lower left corner of the page. A failing
// call throws an HPdfException pointer.
#ifndef VELLPDF_HPDF_HPDFPAGE_H
#define VELLPDF_HPDF_HPDFPAGE_H

#include <cstdint>

#include <hpdf.h>

#include "hpdf/HPdfDestination.h"
#include "hpdf/HPdfFont.h"
#include "hpdf/HPdfHandle.h"
#include "hpdf/HPdfImage.h"

class HPdfPage : public HPdfHandle<HPDF_Page> {
public:
    using HPdfHandle::HPdfHandle;

    // Arc clockwise from the smaller to the greater angle (degrees, 0 straight
    // up). Equal angles add nothing. A sweep of 360 degrees or more, or an
    // angle too large for libharu's single-precision stepping to make
    // progress, is refused with HPDF_PAGE_OUT_OF_RANGE before libharu is
    // called (libharu would report the sweep and draw on, or never return).
    // An arc of radius 0, or one whose angles coincide once libharu has moved
    // them up by 360 in single precision, adds nothing either: libharu would
    // divide 0 by 0 and write what is not a number into the page. Returns
    // whether the arc was added to the path.
    bool Arc(float x, float y, float fRadius, float fAngle1, float fAngle2);
    void BeginText();
    void Circle(float x, float y, float fRadius);
    HPdfDestination CreateDestination();
    void DrawImage(HPdfImage image, float x, float y, float fWidth, float fHeight);
    void Ellipse(float x, float y, float fRadiusX, float fRadiusY);
    // The page is drawn: a content stream that holds nothing loses its
    // filter. libharu writes no bytes for an empty stream, and a Flate
    // filter over no bytes is no valid Flate data (viewers report the page
    // as broken); a stream with content keeps its filter.
    void EndContent();
    void EndText();
    void Fill();
    void FillStroke();
    float GetHeight() const;
    void LineTo(float x, float y);
    // Moves the start of the text line by (x, y) in text space: the units of
    // the current text matrix, relative to the start of the current line.
    // Held to the writable range and refused when not a number, as TextOut.
    void MoveTextPos(float x, float y);
    void MoveTo(float x, float y);
    void Rectangle(float x, float y, float fWidth, float fHeight);
    void SetCharSpace(float fSpace);
    // A null pattern sets a solid line, whatever nCount and nPhase say.
    void SetDash(const uint16_t* pPattern, unsigned nCount, unsigned nPhase);
    void SetFontAndSize(HPdfFont font, float fSize);
    void SetGrayFill(float fGray);
    void SetHeight(float fHeight);
    void SetLineWidth(float fWidth);
    void SetRGBFill(float r, float g, float b);
    void SetRGBStroke(float r, float g, float b);
    // libharu writes each entry with five decimals, so an entry below
    // 0.000005 in magnitude is written as 0. A matrix that is singular as
    // written (or has an entry that is not finite) is refused with
    // HPDF_INVALID_PARAMETER, as libharu refuses an exactly singular one:
    // its later conversions of text positions would divide by such entries.
    void SetTextMatrix(float a, float b, float c, float d, float x, float y);
    void SetWidth(float fWidth);
    // NUL-terminated CP932 bytes.
    void ShowText(const char* pszText);
    void Stroke();
    // Shows the text from (x, y) on the page, whatever the text matrix.
    // libharu cannot write a number beyond +-32767 (HPDF_LIMIT_MAX_REAL), so
    // the point is first held to that range (keeping libharu's idea of the
    // text position equal to what it writes); a point that is not a number
    // is refused with HPDF_PAGE_OUT_OF_RANGE, since libharu would write
    // characters that are no number at all. The text is NUL-terminated
    // CP932 bytes.
    void TextOut(float x, float y, const char* pszText);
};

#endif
