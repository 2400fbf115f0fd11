// The vertical layout of ◆String: a column, character by character.
#include "render/CPdfItemString.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "hpdf/HPdfPage.h"
#include "platform/Mbcs.h"
#include "render/CFontCache.h"
#include "render/CFontEmbedder.h"
#include "render/DrawContext.h"
#include "render/Pens.h"
#include "render/StringFonts.h"
#include "render/TextRuns.h"

namespace {

// Single-byte characters in a column are turned by -89.9 degrees (not -90),
// held as this single-precision radian value.
const float kTurnRadians = -1.5690510f;

}  // namespace

void CPdfItemString::DrawVertical(DrawContext& context, HPdfFont font)
{
    HPdfPage page = context.page;
    const float fSize = m_fSize;
    const float fPitch = m_fCharPitch;
    const float fHeightPercent = m_fHeight;
    const float fWidthPercent = m_fWidth;
    // The room a character leaves after itself, unscaled: a single-byte one
    // the pitch less the size, a double-byte one twice the pitch less half
    // the size.
    const float fSingleGap = fPitch - fSize;
    const float fDoubleGap = (fPitch - fSize * 0.5f) * 2.0f;
    const std::string_view text = View(kText);
    if (!HasRuns(text))
        return;
    const bool bScaled = fWidthPercent != 100.0f || fHeightPercent != 100.0f;

    // Turned characters are shown in the same face with the horizontal
    // encoding: their advance then runs down the column, in reading order,
    // where that of the vertical encoding would run up it. Asked of the
    // document when the text has one.
    HPdfFont turnedFont;
    auto TurnedFont = [&]() {
        if (!turnedFont.GetHandle())
            turnedFont = context.pFonts->Get(FontName(), kEncodingHorizontal);
        return turnedFont;
    };

    SetBrush(context, m_nColor, kTextShade);
    page.BeginText();
    // The font of the first run; a later run of the other kind sets its own.
    bool bDoubleFont = IsLeadByte(static_cast<unsigned char>(text[0]));
    page.SetFontAndSize(bDoubleFont ? font : TurnedFont(), fSize);

    // Along the column the width percentage scales, across it the height:
    // a character's extent down the column and across it.
    const float fAlong = fSize * (fWidthPercent / 100.0f);
    const float fAcross = (fHeightPercent / 100.0f) * fSize;
    if (bScaled)
        page.SetTextMatrix(fHeightPercent / 100.0f, 0.0f, 0.0f, fWidthPercent / 100.0f, 0.0f, 0.0f);

    // The column's left edge, and the top of the character to come.
    const float fLeft = m_fX - fAcross * 0.5f;
    float fTop = context.FromTop(m_fY);
    const float fSingleStep = fAlong + (fWidthPercent / 100.0f) * fSingleGap;
    const float fDoubleStep = fAlong + (fWidthPercent / 100.0f) * fDoubleGap;
    // cos and sin in double precision, then narrowed.
    const float fCos = static_cast<float>(std::cos(static_cast<double>(kTurnRadians)));
    const float fSin = static_cast<float>(std::sin(static_cast<double>(kTurnRadians)));
    // In the vertical encoding a glyph hangs from its vertical origin, which
    // lies half the glyph's width right of its horizontal origin and this
    // far above it, in thousandths of the size.
    const float fVerticalOriginY = static_cast<float>(font.GetVerticalOriginY());

    ForEachRun(text, [&](bool bDouble, std::string_view run) {
        const char* pch = run.data();
        const std::size_t nLength = run.size();
        if (bDouble != bDoubleFont) {
            page.SetFontAndSize(bDouble ? font : TurnedFont(), fSize);
            bDoubleFont = bDouble;
        }
        if (context.pEmbedder)
            context.pEmbedder->NoteText(bDouble ? font : TurnedFont(), run);
        if (bDouble) {
            for (std::size_t j = 0; j + 1 < nLength; j += 2) {
                const char sz[3] = {pch[j], pch[j + 1], '\0'};
                page.TextOut(fLeft, fTop, sz);
                fTop = fTop - fDoubleStep;
            }
        } else {
            for (std::size_t j = 0; j < nLength; ++j) {
                const char sz[2] = {pch[j], '\0'};
                // Turned a quarter clockwise, its baseline running down the
                // column; the identity afterwards, not the scaling matrix.
                // The point is where the vertical encoding had the glyph's
                // vertical origin; the glyph keeps its place when its
                // horizontal origin is reached from there in the turned
                // frame itself.
                const float fHalfWidth = static_cast<float>(TurnedFont().GetCharWidth(pch[j])) * 0.5f;
                page.SetTextMatrix(fCos, fSin, -fSin, fCos, 0.0f, 0.0f);
                page.TextOut(fLeft + fAlong * 0.5f, fTop - fAcross * 0.25f, "");
                page.MoveTextPos(-fHalfWidth * fSize / 1000.0f, -fVerticalOriginY * fSize / 1000.0f);
                page.ShowText(sz);
                page.SetTextMatrix(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
                fTop = fTop - fSingleStep;
            }
        }
    });
    page.EndText();
}
