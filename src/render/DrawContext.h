// DrawContext: what a drawing record draws on and with.
//
// Handed to every item's Draw; an item reaches the page, the colour mode,
// the fonts and the images through it, never through other items, so that
// the writer can draw each record as it reads it. The document's libharu
// objects are borrowed, never owned.
#ifndef VELLPDF_RENDER_DRAWCONTEXT_H
#define VELLPDF_RENDER_DRAWCONTEXT_H

#include <vellpdf/Types.h>

#include "hpdf/HPdfPage.h"

class CFontCache;
class CFontEmbedder;
class CImageStore;
class CWriteObserver;
class HPdfDoc;

struct DrawContext {
    HPdfDoc* pDoc = nullptr;
    CFontCache* pFonts = nullptr;
    CImageStore* pImages = nullptr;
    // Hears the text shown in each font when fonts are embedded, or null.
    CFontEmbedder* pEmbedder = nullptr;
    // Hears each page drawn, or null.
    CWriteObserver* pObserver = nullptr;
    // The number of pages the document will have, for the observer.
    INT_PTR nPages = 0;

    // The page being drawn and its colour mode: 0 for monochrome output,
    // anything else for colour. Set by BeginPage.
    HPdfPage page;
    int nColorMode = 0;

    // The print-data line of the record being drawn; -1 when none is.
    INT_PTR nLineAtWork = -1;

    // Makes page the page drawn on, before its size is set.
    void BeginPage(HPdfPage newPage, int nNewColorMode);
    // True between BeginPage and EndPage.
    bool IsPageOpen() const { return m_bPageOpen; }
    // The page and its drawing records are drawn: ends its content (see
    // HPdfPage::EndContent), then tells the observer, which may stop the
    // write (a WriteStopped is thrown then).
    void EndPage();

    // The height of the page in points as libharu reports it, read once per
    // page (after its size is set: the first record that needs it comes
    // after that), since every drawing record needs it.
    float PageHeight()
    {
        if (!m_bPageHeightKnown) {
            m_fPageHeight = page.GetHeight();
            m_bPageHeightKnown = true;
        }
        return m_fPageHeight;
    }
    // The y of libharu's page (up from the bottom edge) of a record's y, fY
    // points down from the top edge: the one place where records' y is
    // turned over.
    float FromTop(float fY) { return PageHeight() - fY; }

private:
    bool m_bPageOpen = false;
    bool m_bPageHeightKnown = false;
    float m_fPageHeight = 0.0f;
    INT_PTR m_nPagesDrawn = 0;
};

#endif
