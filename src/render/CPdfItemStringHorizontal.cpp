// The horizontal layout of ◆String: one line of text, run by run.
#include "render/CPdfItemString.h"

#include <string_view>

#include "hpdf/HPdfPage.h"
#include "render/CFontEmbedder.h"
#include "render/DrawContext.h"
#include "render/Pens.h"
#include "render/StringFonts.h"
#include "render/TextRuns.h"

void CPdfItemString::DrawHorizontal(DrawContext& context, HPdfFont font)
{
    HPdfPage page = context.page;
    const float fSize = m_fSize;
    const float fPitch = m_fCharPitch;
    const float fHeightPercent = m_fHeight;
    const float fWidthPercent = m_fWidth;
    // The character spacing of single-byte runs: the pitch less half the
    // size; double-byte runs take twice as much.
    const float fSingleSpace = fPitch - fSize * 0.5f;
    const float fDoubleSpace = fSingleSpace * 2.0f;
    // The runs are walked in place (SplitText cuts the same runs).
    const std::string_view text = View(kText);
    if (!HasRuns(text))
        return;
    const bool bScaled = fHeightPercent != 100.0f || fWidthPercent != 100.0f;

    SetBrush(context, m_nColor, kTextShade);
    page.BeginText();
    page.SetFontAndSize(font, fSize);
    if (bScaled)
        page.SetTextMatrix(fWidthPercent / 100.0f, 0.0f, 0.0f, fHeightPercent / 100.0f, 0.0f, 0.0f);

    // The line is (height % / 100) x size high with its top at y; the
    // baseline lies above the line's bottom by the descent's share of the
    // unscaled size: size x -descent / (ascent - descent).
    const float fDescent = static_cast<float>(font.GetDescent());
    const float fAscent = static_cast<float>(font.GetAscent());
    const float fBelow = fSize * (-fDescent / (fAscent - fDescent));
    const float fBaseline = (context.FromTop(m_fY) - (fHeightPercent / 100.0f) * fSize) + fBelow;
    page.TextOut(m_fX, fBaseline, "");

    RunText runText;
    ForEachRun(text, [&](bool bDouble, std::string_view run) {
        page.SetCharSpace(bDouble ? fDoubleSpace : fSingleSpace);
        if (context.pEmbedder)
            context.pEmbedder->NoteText(font, run);
        page.ShowText(runText.Set(run));
    });
    page.EndText();
}
