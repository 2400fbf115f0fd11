// HPdfFont: a libharu font, owned by its document.
#ifndef VELLPDF_HPDF_HPDFFONT_H
#define VELLPDF_HPDF_HPDFFONT_H

#include <hpdf.h>

class HPdfFont {
public:
    explicit HPdfFont(HPDF_Font hFont = nullptr) : m_hFont(hFont) {}
    virtual ~HPdfFont() = default;
    HPdfFont(const HPdfFont&) = default;
    HPdfFont& operator=(const HPdfFont&) = default;

    HPDF_Font GetHandle() const { return m_hFont; }

    // Ascent and descent in thousandths of the font size (descent negative).
    int GetAscent() const;
    int GetDescent() const;
    // The advance of the character in horizontal writing, in thousandths of
    // the font size: its width as the font's encoding maps it.
    int GetCharWidth(char ch) const;
    // The y of the glyphs' vertical origin above their horizontal origin, in
    // thousandths of the font size: the first number of the DW2 entry that
    // libharu writes for the font (its x is half each glyph's width). libharu
    // has no call for it, so it is read from the font's definition.
    int GetVerticalOriginY() const;

private:
    HPDF_Font m_hFont;
};

#endif
