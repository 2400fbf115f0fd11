#include "hpdf/HPdfFont.h"

#include "hpdf/HPdfErrorHandler.h"

const char* HPdfFont::GetFontName() const
{
    return HPDF_Font_GetFontName(m_h);
}

int HPdfFont::GetAscent() const
{
    HPDF_INT n = HPDF_Font_GetAscent(m_h);
    HPdfCheck();
    return n;
}

int HPdfFont::GetDescent() const
{
    HPDF_INT n = HPDF_Font_GetDescent(m_h);
    HPdfCheck();
    return n;
}

int HPdfFont::GetCharWidth(char ch) const
{
    const HPDF_BYTE byte = static_cast<HPDF_BYTE>(ch);
    HPDF_TextWidth tw = HPDF_Font_TextWidth(m_h, &byte, 1);
    HPdfCheck();
    return static_cast<int>(tw.width);
}

int HPdfFont::GetVerticalOriginY() const
{
    // A font is a dictionary whose attributes hold its definition
    // (hpdf_font.h, hpdf_fontdef.h). A CID font's definition carries DW2;
    // for a TrueType font libharu writes the bottom of the bounding box.
    HPDF_FontDef pDef = static_cast<HPDF_FontAttr>(m_h->attr)->fontdef;
    if (pDef->type == HPDF_FONTDEF_TYPE_CID)
        return static_cast<HPDF_CIDFontDefAttr>(pDef->attr)->DW2[0];
    return static_cast<int>(pDef->font_bbox.bottom);
}
