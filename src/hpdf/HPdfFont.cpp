#include "hpdf/HPdfFont.h"

#include "hpdf/HPdfErrorHandler.h"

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
