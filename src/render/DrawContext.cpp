/*
 * Opens and closes the page that records draw on, reporting each closed page to the observer.
 */
#include "render/DrawContext.h"

#include "render/CWriteObserver.h"

void DrawContext::BeginPage(HPdfPage newPage, int nNewColorMode)
{
    page = newPage;
    nColorMode = nNewColorMode;
    m_bPageOpen = true;
    // The cached height belongs to the page before; PageHeight reads the new one on first use.
    m_bPageHeightKnown = false;
}

void DrawContext::EndPage()
{
    m_bPageOpen = false;
    page.EndContent();
    ++m_nPagesDrawn;
    if (pObserver) {
        pObserver->OnPageDrawn(m_nPagesDrawn, nPages);
        if (pObserver->ShouldStop())
            throw WriteStopped();
    }
}
