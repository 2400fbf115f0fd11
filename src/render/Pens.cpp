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

PenStyle ReadPenStyle(std::string_view keyword)
{
    if (keyword == "PRN_SOLID")
        return PenStyle::Solid;
    if (keyword == "PRN_NULL")
        return PenStyle::Null;
    if (keyword == "PRN_DOUBLE")
        return PenStyle::Double;
    if (keyword == "PRN_DOT_SMALL" || keyword == "PRN_DOT")
        return PenStyle::DotSmall;
    if (keyword == "PRN_DOT_BIG")
        return PenStyle::DotBig;
    return PenStyle::Other;
}

PenWidth ReadPenWidth(std::string_view keyword)
{
    if (keyword == "PRN_MIDDLE")
        return PenWidth::Middle;
    if (keyword == "PRN_THICK")
        return PenWidth::Thick;
    return PenWidth::Thin;
}

void SetPenStyle(CPdfItemPage* pPage, PenStyle nStyle)
{
    HPdfPage page = pPage->GetPage();
    if (nStyle == PenStyle::DotSmall)
        page.SetDash(kDotSmall, 1, 0);
    else if (nStyle == PenStyle::DotBig)
        page.SetDash(kDotBig, 1, 0);
    else
        page.SetDash(nullptr, 0, 0);
}

void SetPenStyle(CPdfItemPage* pPage, const CString& strStyle)
{
    SetPenStyle(pPage, ReadPenStyle(std::string_view(strStyle.GetString(), static_cast<std::size_t>(strStyle.GetLength()))));
}

void SetPenWidth(CPdfItemPage* pPage, PenWidth nWidth)
{
    float fWidth = kWidthThin;
    if (nWidth == PenWidth::Middle)
        fWidth = kWidthMiddle;
    else if (nWidth == PenWidth::Thick)
        fWidth = kWidthThick;
    pPage->GetPage().SetLineWidth(fWidth);
}

void SetPenWidth(CPdfItemPage* pPage, const CString& strWidth)
{
    SetPenWidth(pPage, ReadPenWidth(std::string_view(strWidth.GetString(), static_cast<std::size_t>(strWidth.GetLength()))));
}

void SetPen(CPdfItemPage* pPage, int nColor, PenWidth nWidth, PenStyle nStyle)
{
    SetPenColor(pPage, nColor);
    SetPenWidth(pPage, nWidth);
    SetPenStyle(pPage, nStyle);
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
