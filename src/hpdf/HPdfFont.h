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

private:
    HPDF_Font m_hFont;
};

#endif
