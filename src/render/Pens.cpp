#include "render/Pens.h"

#include <cstdint>

#include "render/CPdfItemPage.h"

namespace {

struct Rgb {
    float r, g, b;
};

// The components of a colour value 0x00BBGGRR, each c / 255.
Rgb SplitColor(int nColor)
{
    uint32_t v = static_cast<uint32_t>(nColor);
    return {static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
            static_cast<float>((v >> 16) & 0xFF) / 255.0f};
}

const uint16_t kDotSmall[] = {1};
const uint16_t kDotBig[] = {2};

// Widths of 0.1, 0.2 and 0.4 mm in points.
const float kWidthThin = 0.28346458f;
const float kWidthMiddle = 0.56692916f;
const float kWidthThick = 1.1338583f;

}  // namespace

void SetPenColor(CPdfItemPage* pPage, int nColor)
{
    HPdfPage page = pPage->GetPage();
    if (pPage->m_nColorMode) {
        Rgb c = SplitColor(nColor);
        page.SetRGBStroke(c.r, c.g, c.b);
    } else {
        page.SetRGBStroke(0.0f, 0.0f, 0.0f);
    }
}

void SetPenStyle(CPdfItemPage* pPage, const CString& strStyle)
{
    HPdfPage page = pPage->GetPage();
    if (strStyle == "PRN_NULL" || strStyle == "PRN_SOLID" || strStyle == "PRN_DOUBLE")
        page.SetDash(nullptr, 0, 0);
    else if (strStyle == "PRN_DOT_SMALL" || strStyle == "PRN_DOT")
        page.SetDash(kDotSmall, 1, 0);
    else if (strStyle == "PRN_DOT_BIG")
        page.SetDash(kDotBig, 1, 0);
    else
        page.SetDash(nullptr, 0, 0);
}

void SetPenWidth(CPdfItemPage* pPage, const CString& strWidth)
{
    float fWidth = kWidthThin;
    if (strWidth == "PRN_MIDDLE")
        fWidth = kWidthMiddle;
    else if (strWidth == "PRN_THICK")
        fWidth = kWidthThick;
    pPage->GetPage().SetLineWidth(fWidth);
}

void SetBrush(CPdfItemPage* pPage, int nColor, float fShade)
{
    if (fShade == 0.0f)
        return;
    if (pPage->m_nColorMode)
        SetBrushColor(pPage, nColor);
    else
        SetBrushShade(pPage, fShade);
}

void SetBrushColor(CPdfItemPage* pPage, int nColor)
{
    Rgb c = SplitColor(nColor);
    pPage->GetPage().SetRGBFill(c.r, c.g, c.b);
}

void SetBrushShade(CPdfItemPage* pPage, float fShade)
{
    pPage->GetPage().SetGrayFill((100.0f - fShade) / 100.0f);
}
