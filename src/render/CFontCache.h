// CFontCache: the fonts of one document, asked of libharu once per font and
// encoding name. libharu looks fonts up by name, and every string record
// needs one; each font fetched also gets its table of text widths
// (HPdfFastWidths).
#ifndef VELLPDF_RENDER_CFONTCACHE_H
#define VELLPDF_RENDER_CFONTCACHE_H

#include <vellpdf/CString.h>

#include "hpdf/HPdfDoc.h"
#include "hpdf/HPdfFastWidths.h"
#include "hpdf/HPdfFont.h"

class CFontCache {
public:
    // doc must outlive the cache, which only borrows libharu's fonts.
    explicit CFontCache(HPdfDoc& doc) : m_doc(doc) {}
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    // HPdfDoc::GetFont, asked once per font and encoding name.
    HPdfFont Get(const char* pszFontName, const char* pszEncodingName);

private:
    struct FontEntry {
        CString strFontName;
        CString strEncodingName;
        HPdfFont font;
    };

    HPdfDoc& m_doc;
    // The fonts fetched so far; the renderer uses at most four.
    FontEntry m_fonts[4];
    int m_nFonts = 0;
    // The fonts' width tables; destroyed first, while the fonts still live.
    HPdfFastWidths m_fastWidths;
};

#endif
