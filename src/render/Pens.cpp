/*
 * Turns the colours, styles and widths of records into stroke, dash, width and fill state of the
 * context's page. Keywords are first read into enum values, which the setters then take, so that
 * drawing compares no text. What is set stays until something replaces it, so an item must set its
 * pen or brush before it draws.
 */
#include "render/Pens.h"

#include <cstdint>

#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/RecordKeywords.h"

namespace {

struct Rgb {
    float r, g, b;
};

// The components of a colour value 0x00BBGGRR, each c / 255.
Rgb SplitColor(int nColor)
{
    // Unsigned, so that the shifts bring in zeros even for a negative value. 0x000080FF gives red
    // 255 / 255 = 1, green 128 / 255 = about 0.502 and blue 0.
    uint32_t v = static_cast<uint32_t>(nColor);
    return {static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
            static_cast<float>((v >> 16) & 0xFF) / 255.0f};
}

// A single entry serves as both dash and gap: 1 on, 1 off.
const uint16_t kDotSmall[] = {1};
const uint16_t kDotBig[] = {2};

// Widths of 0.1, 0.2 and 0.4 mm.
constexpr float kWidthThin = MillimetresToPoints(0.1f);
constexpr float kWidthMiddle = MillimetresToPoints(0.2f);
constexpr float kWidthThick = MillimetresToPoints(0.4f);

}  // namespace

void SetPenColor(const DrawContext& context, int nColor)
{
    HPdfPage page = context.page;
    if (context.nColorMode) {
        Rgb c = SplitColor(nColor);
        page.SetRGBStroke(c.r, c.g, c.b);
    } else {
        page.SetRGBStroke(0.0f, 0.0f, 0.0f);
    }
}

PenStyle ReadPenStyle(std::string_view keyword)
{
    if (keyword == RecordKeywords::kSolid)
        return PenStyle::Solid;
    if (keyword == RecordKeywords::kNull)
        return PenStyle::Null;
    if (keyword == RecordKeywords::kDouble)
        return PenStyle::Double;
    if (keyword == RecordKeywords::kDotSmall || keyword == RecordKeywords::kDot)
        return PenStyle::DotSmall;
    if (keyword == RecordKeywords::kDotBig)
        return PenStyle::DotBig;
    return PenStyle::Other;
}

PenWidth ReadPenWidth(std::string_view keyword)
{
    if (keyword == RecordKeywords::kMiddle)
        return PenWidth::Middle;
    if (keyword == RecordKeywords::kThick)
        return PenWidth::Thick;
    // Thin also stands for unknown text, so IsPenWidthKeyword has to compare with kThin itself.
    return PenWidth::Thin;
}

bool IsPenStyleKeyword(std::string_view keyword)
{
    return ReadPenStyle(keyword) != PenStyle::Other;
}

bool IsPenWidthKeyword(std::string_view keyword)
{
    return keyword == RecordKeywords::kThin || ReadPenWidth(keyword) != PenWidth::Thin;
}

void SetPenStyle(const DrawContext& context, PenStyle nStyle)
{
    HPdfPage page = context.page;
    // The last branch clears a dash left by an earlier record; without it a solid line after a
    // dotted one would come out dotted.
    if (nStyle == PenStyle::DotSmall)
        page.SetDash(kDotSmall, 1, 0);
    else if (nStyle == PenStyle::DotBig)
        page.SetDash(kDotBig, 1, 0);
    else
        page.SetDash(nullptr, 0, 0);
}

void SetPenWidth(const DrawContext& context, PenWidth nWidth)
{
    float fWidth = kWidthThin;
    if (nWidth == PenWidth::Middle)
        fWidth = kWidthMiddle;
    else if (nWidth == PenWidth::Thick)
        fWidth = kWidthThick;
    HPdfPage page = context.page;
    page.SetLineWidth(fWidth);
}

void SetPen(const DrawContext& context, int nColor, PenWidth nWidth, PenStyle nStyle)
{
    SetPenColor(context, nColor);
    SetPenWidth(context, nWidth);
    SetPenStyle(context, nStyle);
}

void SetBrush(const DrawContext& context, int nColor, float fShade)
{
    // The previous fill colour stays set, so the caller must skip the fill itself. In colour mode
    // the shade counts only here: 10 and 100 give the same colour.
    if (fShade == 0.0f)
        return;
    if (context.nColorMode)
        SetBrushColor(context, nColor);
    else
        SetBrushShade(context, fShade);
}

void SetBrushColor(const DrawContext& context, int nColor)
{
    Rgb c = SplitColor(nColor);
    HPdfPage page = context.page;
    page.SetRGBFill(c.r, c.g, c.b);
}

void SetBrushShade(const DrawContext& context, float fShade)
{
    HPdfPage page = context.page;
    // 0 is black and 1 is white: shade 30 gives 70 / 100 = 0.7.
    page.SetGrayFill((100.0f - fShade) / 100.0f);
}
