/*
 * Looks a font up by both names in a short linear scan; a miss fetches it, installs its widths and
 * stores it.
 */
#include "render/CFontCache.h"

#include <cstring>

HPdfFont CFontCache::Get(const char* pszFontName, const char* pszEncodingName)
{
    for (int i = 0; i < m_nFonts; ++i) {
        const FontEntry& entry = m_fonts[i];
        if (std::strcmp(entry.strFontName.GetString(), pszFontName) == 0 &&
            std::strcmp(entry.strEncodingName.GetString(), pszEncodingName) == 0)
            return entry.font;
    }
    HPdfFont font = m_doc.GetFont(pszFontName, pszEncodingName);
    m_fastWidths.Install(font.GetHandle());
    // Once the array is full, a new font is still returned but not stored, so each later request
    // repeats the fetch and Install.
    if (m_nFonts < static_cast<int>(sizeof m_fonts / sizeof m_fonts[0])) {
        FontEntry& entry = m_fonts[m_nFonts];
        entry.strFontName = pszFontName;
        entry.strEncodingName = pszEncodingName;
        entry.font = font;
        ++m_nFonts;
    }
    return font;
}
