// HPdfFont: a libharu font, owned by its document.
#ifndef VELLPDF_HPDF_HPDFFONT_H
#define VELLPDF_HPDF_HPDFFONT_H

#include <hpdf.h>

#include "hpdf/HPdfHandle.h"

class HPdfFont : public HPdfHandle<HPDF_Font> {
public:
    using HPdfHandle::HPdfHandle;

    // Ascent and descent in thousandths of the font size (descent negative).
    int GetAscent() const;
    int GetDescent() const;
};

#endif
