// HPdfFont: a libharu font, owned by its document.
#ifndef VELLPDF_HPDF_HPDFFONT_H
#define VELLPDF_HPDF_HPDFFONT_H

#include <hpdf.h>

#include "hpdf/HPdfHandle.h"

class HPdfFont : public HPdfHandle<HPDF_Font> {
public:
    using HPdfHandle::HPdfHandle;

    // The name the font was asked for by (HPdfDoc::GetFont); null when
    // libharu has none.
    const char* GetFontName() const;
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
};

#endif
