// Pens and brushes: the one place where colour values, shades, line styles
// and line widths of the records become drawing state of a page.
//
// Each draws on the page of the context and, where it matters, honours the
// context's colour mode. Colour values are 0x00BBGGRR (the top byte is
// ignored). In monochrome mode (colour mode 0) strokes are black and fills are grey by
// their shade, 0 meaning no fill and 100 black.
#ifndef VELLPDF_RENDER_PENS_H
#define VELLPDF_RENDER_PENS_H

#include <cstdint>
#include <string_view>

struct DrawContext;

// Line-style keywords as the pens and items tell them apart. Items read the
// keyword once, when the record is parsed.
enum class PenStyle : uint8_t {
    Other,     // any keyword not named below: drawn solid
    Solid,     // "PRN_SOLID"
    Null,      // "PRN_NULL": items draw nothing with it
    Double,    // "PRN_DOUBLE": lines draw two strokes, solid
    DotSmall,  // "PRN_DOT_SMALL" and "PRN_DOT"
    DotBig,    // "PRN_DOT_BIG"
};

// Line-width keywords: "PRN_MIDDLE", "PRN_THICK", and "PRN_THIN" for every
// other text.
enum class PenWidth : uint8_t { Thin, Middle, Thick };

PenStyle ReadPenStyle(std::string_view keyword);
PenWidth ReadPenWidth(std::string_view keyword);
// Whether the reading above knows the keyword, rather than taking it for
// the default (solid, thin).
bool IsPenStyleKeyword(std::string_view keyword);
bool IsPenWidthKeyword(std::string_view keyword);

// Stroke colour: the colour value in colour mode, black otherwise.
void SetPenColor(const DrawContext& context, int nColor);
// Dash pattern: 1 point dashes for "PRN_DOT_SMALL" and "PRN_DOT", 2 points
// for "PRN_DOT_BIG", solid for anything else ("PRN_NULL", "PRN_SOLID" and
// "PRN_DOUBLE" included).
void SetPenStyle(const DrawContext& context, PenStyle nStyle);
// Line width: 0.1 mm for "PRN_THIN" and any unknown text, 0.2 mm for
// "PRN_MIDDLE", 0.4 mm for "PRN_THICK".
void SetPenWidth(const DrawContext& context, PenWidth nWidth);
// The pen of a line or an outline, in its order: colour, width, dash.
void SetPen(const DrawContext& context, int nColor, PenWidth nWidth, PenStyle nStyle);
// Fill: nothing at all for shade 0; otherwise the colour value in colour
// mode, the grey of the shade in monochrome mode.
void SetBrush(const DrawContext& context, int nColor, float fShade);
// RGB fill of the colour value, whatever the colour mode.
void SetBrushColor(const DrawContext& context, int nColor);
// Grey fill (100 - shade) / 100, whatever the colour mode; libharu refuses a
// shade outside 0 to 100.
void SetBrushShade(const DrawContext& context, float fShade);

#endif
