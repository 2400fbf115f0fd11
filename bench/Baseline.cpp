/*
 * Turns a workload into libharu calls with little work left for the drawing itself. The
 * constructor does the conversions and checks once: each record becomes an Item of floats, and
 * texts are cut into runs that Items name by index into the shared m_runs and m_text. Write then
 * makes a new document, adds the pages, and walks the Items in order, handing each drawing one to
 * its code with the current page and height. Record coordinates run down from the top edge and PDF
 * ones up from the bottom, so y is subtracted from that height. libharu errors set a flag that
 * decides the result.
 */
#include "Baseline.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "hpdf/HPdfFastWidths.h"

namespace bench {

namespace {

// The renderer's constants, repeated so that the baseline computes the very
// same single-precision values.
const float kPointsPerMillimetre = 2.8346457f;
// The widths are 0.1, 0.2 and 0.4 mm in points. On the same scale kDoubleOffset is 0.3 mm and
// kDoubleGap 0.6 mm, so both strokes of a double line lie evenly about its position.
const float kWidthThin = 0.28346458f;
const float kWidthMiddle = 0.56692916f;
const float kWidthThick = 1.1338583f;
const float kDoubleOffset = 0.8503938f;
const float kDoubleGap = 1.7007875f;
// Just short of a quarter turn clockwise, about -89.9 degrees, so its cosine is near 0.0017 and
// not zero.
const float kTurnRadians = -1.5690510f;
// The y of the vertical origin of libharu's CID fonts (their DW2), in
// thousandths of the size.
const float kVerticalOriginY = 880.0f;
const HPDF_UINT16 kDotSmall[] = {1};
const HPDF_UINT16 kDotBig[] = {2};
const char* const kCreator = "K4718 Application";

// Takes hundredths of a millimetre: 1500 is 15 mm and gives about 42.52 points. The multiplication
// comes before the division; folding both into one factor could round to another last digit.
float Hundredths(int32_t n)
{
    return static_cast<float>(static_cast<double>(n)) * kPointsPerMillimetre / 100.0f;
}

float Tenths(int32_t n)
{
    return static_cast<float>(static_cast<double>(n)) * kPointsPerMillimetre / 10.0f;
}

float Plain(int32_t n)
{
    return static_cast<float>(static_cast<double>(n));
}

float WidthPoints(PenWidth n)
{
    switch (n) {
    case PenWidth::Middle:
        return kWidthMiddle;
    case PenWidth::Thick:
        return kWidthThick;
    case PenWidth::Thin:
        break;
    }
    return kWidthThin;
}

// Tells the first byte of a two-byte CP932 character. It is valid only at a character boundary,
// since second bytes overlap these ranges. Half-width katakana, 0xA1 to 0xDF, fall in the gap and
// count as single bytes.
inline bool IsLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The dash stays in the page's graphics state, so the other styles must clear it, or a solid line
// after a dotted one would be dotted too.
void SetDash(HPDF_Page hPage, PenStyle nStyle)
{
    if (nStyle == PenStyle::Dot)
        HPDF_Page_SetDash(hPage, kDotSmall, 1, 0);
    else if (nStyle == PenStyle::DotBig)
        HPDF_Page_SetDash(hPage, kDotBig, 1, 0);
    else
        HPDF_Page_SetDash(hPage, nullptr, 0, 0);
}

// Circle drawing modes, decided while converting.
enum : uint8_t { kWholeCircle, kEllipse, kArc, kNothing };

// Only records the failure and returns, so drawing goes on after an error; Write looks at the flag
// after saving.
void ErrorHandler(HPDF_STATUS, HPDF_STATUS, void* pUserData)
{
    *static_cast<bool*>(pUserData) = true;
}

}  // namespace

// Font handles belong to one document, so each Write starts with an empty set that DrawString
// fills. Face index 0 is Gothic, and the second index is 1 for vertical.
struct Baseline::Fonts {
    HPdfFastWidths* pWidths = nullptr;
    HPDF_Font h[2][2] = {};  // [face][vertical]
    float fAscent[2][2] = {};
    float fDescent[2][2] = {};
};

// Keeps the pointer to the logo and no copy, so with images in the workload the logo must outlive
// this object. Records refused here throw, because Write does not repeat these checks.
Baseline::Baseline(const Workload& workload, const Logo* pLogo) : m_pLogo(pLogo)
{
    m_items.reserve(workload.records.size());
    for (const Record& r : workload.records) {
        Item item{};
        item.nRun = 0;
        item.nKind = r.nKind;
        item.nStyle = r.nStyle;
        item.nCircleKind = r.nCircleKind;
        item.nFace = r.nFace;
        item.bVertical = r.bVertical;
        item.fWidth = WidthPoints(r.nWidth);
        const int32_t* v = r.v;
        switch (r.nKind) {
        case Record::Page:
            item.f[0] = Tenths(v[0]);
            item.f[1] = Tenths(v[1]);
            break;
        case Record::Line:
            for (int i = 0; i < 4; ++i)
                item.f[i] = Hundredths(v[i]);
            break;
        case Record::Box:
            for (int i = 0; i < 4; ++i)
                item.f[i] = Hundredths(v[i]);
            item.f[4] = Plain(v[6]);
            break;
        case Record::Circle: {
            float fStart = Plain(v[0]);
            float fEnd = Plain(v[1]);
            for (int i = 2; i < 6; ++i)
                item.f[i] = Hundredths(v[i]);
            for (int i = 7; i < 11; ++i)
                item.f[i - 1] = Hundredths(v[i]);
            uint8_t nMode = kArc;
            // Unequal radii make a whole ellipse whatever the angles say. With equal radii a span
            // of 0 or 360 degrees is a full circle, and other spans stay arcs.
            if (r.nCircleKind == CircleKind::Circle && item.f[2] != item.f[3]) {
                nMode = kEllipse;
            } else if (r.nCircleKind == CircleKind::Circle) {
                float fSpan = std::fabs(fEnd - fStart);
                if (fSpan == 0.0f || fSpan == 360.0f)
                    nMode = kWholeCircle;
            }
            if (nMode == kArc) {
                // The record's angles run counterclockwise from the top and libharu's clockwise,
                // hence 360 minus the angle. 0 to 90 becomes 360 and 270, stored below as 270 to
                // 360, the upper left quarter. A start beyond the end first moves back a turn: 350
                // to 10 becomes -10 to 10, then 370 and 350.
                if (fStart > fEnd)
                    fStart = fStart - 360.0f;
                fStart = 360.0f - fStart;
                fEnd = 360.0f - fEnd;
                if (fStart == fEnd || item.f[2] == 0.0f)
                    nMode = kNothing;
            }
            item.f[0] = fStart < fEnd ? fStart : fEnd;
            item.f[1] = fStart < fEnd ? fEnd : fStart;
            // A circle has no runs, so nRuns carries its drawing mode to DrawCircle.
            item.nRuns = nMode;
            // DrawCircle ignores the mode for these two kinds and would draw them regardless.
            if (r.nCircleKind != CircleKind::Circle && nMode == kNothing)
                throw std::runtime_error("the baseline draws no degenerate chord or arc");
            break;
        }
        case Record::Image:
            if (!pLogo || r.strText != pLogo->strPath)
                throw std::runtime_error("the baseline draws the logo only");
            for (int i = 0; i < 4; ++i)
                item.f[i] = Hundredths(v[i]);
            break;
        case Record::String: {
            item.f[0] = Hundredths(v[0]);
            item.f[1] = Plain(v[1]);
            item.f[2] = Plain(v[2]);
            item.f[3] = Hundredths(v[3]);
            item.f[5] = Hundredths(v[5]);
            item.f[6] = Hundredths(v[6]);
            // An index and not a pointer, since m_runs still grows and may move.
            item.nRun = static_cast<uint32_t>(m_runs.size());
            const std::string& s = r.strText;
            for (std::size_t i = 0; i < s.size();) {
                Run run{IsLead(static_cast<unsigned char>(s[i])), static_cast<uint32_t>(m_text.size()), 0};
                std::size_t nStart = i;
                // Extends the run while the byte width stays the same. "No." followed by three
                // kanji gives a run of 3 bytes and one of 6, each stored with its own NUL, which
                // nLength leaves out.
                while (i < s.size() && IsLead(static_cast<unsigned char>(s[i])) == run.bDouble)
                    i += run.bDouble ? 2 : 1;
                // A lead byte at the very end steps past the text: 5 bytes ending in one leave i
                // at 6, and the copy below would read beyond the string.
                if (i > s.size())
                    throw std::runtime_error("the baseline needs whole characters");
                m_text.insert(m_text.end(), s.begin() + static_cast<std::ptrdiff_t>(nStart),
                              s.begin() + static_cast<std::ptrdiff_t>(i));
                m_text.push_back('\0');
                run.nLength = static_cast<uint32_t>(i - nStart);
                m_runs.push_back(run);
            }
            item.nRuns = static_cast<uint32_t>(m_runs.size()) - item.nRun;
            break;
        }
        }
        // Write starts without a current page, so an earlier drawing item would reach libharu with
        // a null handle.
        if (item.nKind != Record::Page && m_items.empty())
            throw std::runtime_error("the baseline needs a page first");
        m_items.push_back(item);
    }
}

void Baseline::DrawLine(HPDF_Page hPage, float fHeight, const Item& item) const
{
    if (item.nStyle == PenStyle::Null)
        return;
    const float* f = item.f;
    HPDF_Page_SetRGBStroke(hPage, 0.0f, 0.0f, 0.0f);
    HPDF_Page_SetLineWidth(hPage, item.fWidth);
    SetDash(hPage, item.nStyle);
    const bool bDouble = item.nStyle == PenStyle::Double;
    // Equal record values convert to equal floats, so the exact comparison works. With y at 100
    // the strokes lie at about 99.15 and 100.85. A slanted double line gets one stroke.
    if (bDouble && f[1] == f[3]) {
        float fD1 = f[1] - kDoubleOffset;
        float fD2 = fD1 + kDoubleGap;
        HPDF_Page_MoveTo(hPage, f[0], fHeight - fD1);
        HPDF_Page_LineTo(hPage, f[2], fHeight - fD1);
        HPDF_Page_MoveTo(hPage, f[0], fHeight - fD2);
        HPDF_Page_LineTo(hPage, f[2], fHeight - fD2);
    } else if (bDouble && f[0] == f[2]) {
        float fC1 = f[0] - kDoubleOffset;
        float fC2 = fC1 + kDoubleGap;
        HPDF_Page_MoveTo(hPage, fC1, fHeight - f[1]);
        HPDF_Page_LineTo(hPage, fC1, fHeight - f[3]);
        HPDF_Page_MoveTo(hPage, fC2, fHeight - f[1]);
        HPDF_Page_LineTo(hPage, fC2, fHeight - f[3]);
    } else {
        HPDF_Page_MoveTo(hPage, f[0], fHeight - f[1]);
        HPDF_Page_LineTo(hPage, f[2], fHeight - f[3]);
    }
    HPDF_Page_Stroke(hPage);
}

void Baseline::DrawBox(HPDF_Page hPage, float fHeight, const Item& item) const
{
    const float* f = item.f;
    const bool bFilled = f[4] != 0.0f;
    const bool bFramed = item.nStyle != PenStyle::Null;
    if (!bFilled && !bFramed)
        return;
    HPDF_Page_SetLineWidth(hPage, item.fWidth);
    HPDF_Page_SetRGBStroke(hPage, 0.0f, 0.0f, 0.0f);
    if (bFilled)
        HPDF_Page_SetGrayFill(hPage, (100.0f - f[4]) / 100.0f);
    SetDash(hPage, item.nStyle);
    float fW = std::fabs(f[2] - f[0]);
    float fH = std::fabs(f[3] - f[1]);
    // libharu wants the lower left corner, while f[1] is the top edge: on a page 842 high, a box
    // 28 high with its top at 57 starts at 757.
    HPDF_Page_Rectangle(hPage, f[0], fHeight - f[1] - fH, fW, fH);
    if (bFilled && bFramed)
        HPDF_Page_FillStroke(hPage);
    else if (bFilled)
        HPDF_Page_Fill(hPage);
    else
        HPDF_Page_Stroke(hPage);
}

void Baseline::DrawCircle(HPDF_Page hPage, float fHeight, const Item& item) const
{
    if (item.nStyle == PenStyle::Null)
        return;
    const float* f = item.f;
    HPDF_Page_SetRGBStroke(hPage, 0.0f, 0.0f, 0.0f);
    HPDF_Page_SetLineWidth(hPage, item.fWidth);
    SetDash(hPage, item.nStyle);
    const float fCenterY = fHeight - f[5];
    switch (item.nCircleKind) {
    case CircleKind::Circle:
        // The angles are used only in the arc mode. With nothing to draw it returns before the
        // Stroke below, which libharu accepts only once a path has been started.
        if (item.nRuns == kEllipse)
            HPDF_Page_Ellipse(hPage, f[4], fCenterY, f[2], f[3]);
        else if (item.nRuns == kWholeCircle)
            HPDF_Page_Circle(hPage, f[4], fCenterY, f[2]);
        else if (item.nRuns == kArc)
            HPDF_Page_Arc(hPage, f[4], fCenterY, f[2], f[0], f[1]);
        else
            return;
        break;
    case CircleKind::Chord:
        HPDF_Page_Arc(hPage, f[4], fCenterY, f[2], f[0], f[1]);
        HPDF_Page_MoveTo(hPage, f[6], fHeight - f[7]);
        HPDF_Page_LineTo(hPage, f[8], fHeight - f[9]);
        break;
    case CircleKind::Arc:
        HPDF_Page_Arc(hPage, f[4], fCenterY, f[2], f[0], f[1]);
        HPDF_Page_MoveTo(hPage, f[6], fHeight - f[7]);
        HPDF_Page_LineTo(hPage, f[4], fCenterY);
        HPDF_Page_LineTo(hPage, f[8], fHeight - f[9]);
        break;
    }
    HPDF_Page_Stroke(hPage);
}

void Baseline::DrawString(HPDF_Doc hDoc, HPDF_Page hPage, float fPageHeight, const Item& item, Fonts& fonts) const
{
    const int nFace = item.nFace == Face::Gothic ? 0 : 1;
    const int nDir = item.bVertical ? 1 : 0;
    // Fonts are asked of libharu when first needed, as the renderer asks.
    auto Font = [&](int nFontDir) {
        HPDF_Font& hFont = fonts.h[nFace][nFontDir];
        if (!hFont) {
            hFont =
                HPDF_GetFont(hDoc, nFace == 0 ? "MS-Gothic" : "MS-Mincho", nFontDir ? "90ms-RKSJ-V" : "90ms-RKSJ-H");
            if (fonts.pWidths)
                fonts.pWidths->Install(hFont);
            fonts.fAscent[nFace][nFontDir] = static_cast<float>(HPDF_Font_GetAscent(hFont));
            fonts.fDescent[nFace][nFontDir] = static_cast<float>(HPDF_Font_GetDescent(hFont));
        }
        return hFont;
    };
    HPDF_Font hFont = Font(nDir);
    const float s = item.f[0];
    const float h = item.f[1];
    const float w = item.f[2];
    const float p = item.f[3];
    const Run* pRuns = m_runs.data() + item.nRun;
    const Run* pRunsEnd = pRuns + item.nRuns;

    HPDF_Page_SetGrayFill(hPage, 0.0f);
    HPDF_Page_BeginText(hPage);
    // A column starts in the font of its first run: turned characters are
    // shown in the horizontal encoding.
    bool bDoubleFont = !item.bVertical || pRuns == pRunsEnd || pRuns->bDouble;
    HPDF_Page_SetFontAndSize(hPage, bDoubleFont ? hFont : Font(0), s);
    if (!item.bVertical) {
        // Counts on half-width characters of s/2 and full ones of s. With s 12 and p 7, fHalf is 1
        // and fFull 2, so unscaled characters advance by 7 and 14, once and twice the pitch.
        const float fHalf = p - s * 0.5f;
        const float fFull = fHalf * 2.0f;
        if (h != 100.0f || w != 100.0f)
            HPDF_Page_SetTextMatrix(hPage, w / 100.0f, 0.0f, 0.0f, h / 100.0f, 0.0f, 0.0f);
        const float d = fonts.fDescent[nFace][nDir];
        const float a = fonts.fAscent[nFace][nDir];
        const float fBelow = s * (-d / (a - d));
        // f[6] is the top edge of the text: the scaled height leads down to the bottom edge, and
        // fBelow back up to the baseline.
        const float fBaseline = ((fPageHeight - item.f[6]) - (h / 100.0f) * s) + fBelow;
        // The empty string shows nothing but moves the text position, given in page coordinates
        // even under a scaled matrix. The runs then follow on from there.
        HPDF_Page_TextOut(hPage, item.f[5], fBaseline, "");
        for (const Run* pRun = pRuns; pRun < pRunsEnd; ++pRun) {
            HPDF_Page_SetCharSpace(hPage, pRun->bDouble ? fFull : fHalf);
            HPDF_Page_ShowText(hPage, m_text.data() + pRun->nOffset);
        }
    } else {
        // Makes the steps below come to p for a single and 2p for a double character when
        // unscaled: with s 10 and p 5, A is -5 and B is 0, so they are 5 and 10.
        const float A = p - s;
        const float B = (p - s * 0.5f) * 2.0f;
        const float ca = s * (w / 100.0f);
        const float cb = (h / 100.0f) * s;
        // Height and width change places, because in a column the width factor works along the
        // writing direction and the height factor across it.
        if (w != 100.0f || h != 100.0f)
            HPDF_Page_SetTextMatrix(hPage, h / 100.0f, 0.0f, 0.0f, w / 100.0f, 0.0f, 0.0f);
        const float x0 = item.f[5] - cb * 0.5f;
        float y = fPageHeight - item.f[6];
        const float fSingleStep = ca + (w / 100.0f) * A;
        const float fDoubleStep = ca + (w / 100.0f) * B;
        const float fCos = static_cast<float>(std::cos(static_cast<double>(kTurnRadians)));
        const float fSin = static_cast<float>(std::sin(static_cast<double>(kTurnRadians)));
        for (const Run* pRun = pRuns; pRun < pRunsEnd; ++pRun) {
            const char* pch = m_text.data() + pRun->nOffset;
            if (pRun->bDouble != bDoubleFont) {
                HPDF_Page_SetFontAndSize(hPage, pRun->bDouble ? hFont : Font(0), s);
                bDoubleFont = pRun->bDouble;
            }
            if (pRun->bDouble) {
                for (uint32_t j = 0; j + 1 < pRun->nLength; j += 2) {
                    const char sz[3] = {pch[j], pch[j + 1], '\0'};
                    HPDF_Page_TextOut(hPage, x0, y, sz);
                    y = y - fDoubleStep;
                }
            } else {
                for (uint32_t j = 0; j < pRun->nLength; ++j) {
                    const char sz[2] = {pch[j], '\0'};
                    // From the vertical origin back to the horizontal one.
                    const HPDF_BYTE byte = static_cast<HPDF_BYTE>(pch[j]);
                    const float fHalfWidth = static_cast<float>(HPDF_Font_TextWidth(Font(0), &byte, 1).width) * 0.5f;
                    // Under this matrix the text x axis points down the page and the y axis to the
                    // right. With s 10 and a character width of 500, the MoveTextPos below is -2.5
                    // and -8.8, on the page about 2.5 up and 8.8 left.
                    HPDF_Page_SetTextMatrix(hPage, fCos, fSin, -fSin, fCos, 0.0f, 0.0f);
                    HPDF_Page_TextOut(hPage, x0 + ca * 0.5f, y - cb * 0.25f, "");
                    HPDF_Page_MoveTextPos(hPage, -fHalfWidth * s / 1000.0f, -kVerticalOriginY * s / 1000.0f);
                    HPDF_Page_ShowText(hPage, sz);
                    HPDF_Page_SetTextMatrix(hPage, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
                    y = y - fSingleStep;
                }
            }
        }
    }
    HPDF_Page_EndText(hPage);
}

bool Baseline::Write(const std::string& strPath, bool bWidthTables) const
{
    bool bFailed = false;
    HPDF_Doc hDoc = HPDF_New(ErrorHandler, &bFailed);
    if (!hDoc)
        return false;

    // Pages are added as the records are read, before anything is drawn. A
    // document of more pages than libharu's page tree holds in one array
    // gets a level of nodes first, as VellPDF does.
    std::size_t nPages = 0;
    for (const Item& item : m_items)
        nPages += item.nKind == Record::Page ? 1 : 0;
    // libharu accepts this setting only before the first page exists, hence the separate count.
    if (nPages > 32767)
        HPDF_SetPagesConfiguration(hDoc, 1024);
    std::vector<HPDF_Page> pages;
    for (const Item& item : m_items) {
        if (item.nKind == Record::Page) {
            HPDF_Page hPage = HPDF_AddPage(hDoc);
            if (!hPage) {
                HPDF_Free(hDoc);
                return false;
            }
            pages.push_back(hPage);
        }
    }

    HPDF_UseJPEncodings(hDoc);
    HPDF_UseJPFonts(hDoc);
    HPDF_SetPageMode(hDoc, HPDF_PAGE_MODE_USE_NONE);
    HPDF_SetInfoAttr(hDoc, HPDF_INFO_CREATOR, kCreator);
    HPDF_SetInfoAttr(hDoc, HPDF_INFO_PRODUCER, kCreator);

    // Given back to libharu before the document is freed.
    std::unique_ptr<HPdfFastWidths> pWidths(bWidthTables ? new HPdfFastWidths() : nullptr);
    Fonts fonts;
    fonts.pWidths = pWidths.get();
    HPDF_Image hLogo = nullptr;
    std::size_t nPage = 0;
    HPDF_Page hPage = nullptr;
    float fHeight = 0.0f;
    for (const Item& item : m_items) {
        switch (item.nKind) {
        case Record::Page:
            hPage = pages[nPage++];
            HPDF_Page_SetHeight(hPage, item.f[0]);
            HPDF_Page_SetWidth(hPage, item.f[1]);
            fHeight = HPDF_Page_GetHeight(hPage);
            break;
        case Record::Line:
            DrawLine(hPage, fHeight, item);
            break;
        case Record::Box:
            DrawBox(hPage, fHeight, item);
            break;
        case Record::Circle:
            DrawCircle(hPage, fHeight, item);
            break;
        case Record::String:
            DrawString(hDoc, hPage, fHeight, item, fonts);
            break;
        case Record::Image:
            // Loaded where the first record draws it, compressed, with its
            // soft mask, as the renderer loads a PNG file.
            if (!hLogo) {
                // libharu looks at the mode when it loads an image, so it is on just for the logo
                // and its mask.
                HPDF_SetCompressionMode(hDoc, HPDF_COMP_IMAGE);
                hLogo = HPDF_LoadRawImageFromMem(hDoc, m_pLogo->rgb.data(), m_pLogo->nWidth, m_pLogo->nHeight,
                                                 HPDF_CS_DEVICE_RGB, 8);
                HPDF_Image hMask = HPDF_LoadRawImageFromMem(hDoc, m_pLogo->alpha.data(), m_pLogo->nWidth,
                                                            m_pLogo->nHeight, HPDF_CS_DEVICE_GRAY, 8);
                HPDF_Image_AddSMask(hLogo, hMask);
                HPDF_SetCompressionMode(hDoc, HPDF_COMP_NONE);
            }
            HPDF_Page_DrawImage(hPage, hLogo, item.f[0], fHeight - item.f[1] - item.f[3], item.f[2], item.f[3]);
            break;
        }
    }

    // Saved as the renderer saves: into a new temporary file next to the
    // target, then renamed over it.
    std::string::size_type nSlash = strPath.find_last_of('/');
    // For out/a.pdf and process 42 this gives out/.a.pdf.42.tmp. Staying in the target's directory
    // keeps the rename within one directory, where it replaces the old file in one step.
    std::string strTemp = (nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1)) + "." +
                          strPath.substr(nSlash == std::string::npos ? 0 : nSlash + 1) + "." +
                          std::to_string(::getpid()) + ".tmp";
    // O_EXCL fails if the name already exists, so no other file is overwritten. The descriptor
    // only claims the name; libharu opens it again by path.
    int fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool bOk = fd >= 0;
    if (bOk) {
        ::close(fd);
        // The drawing calls are not checked one by one, so their errors show only in bFailed and
        // must stop the rename.
        bOk = HPDF_SaveToFile(hDoc, strTemp.c_str()) == HPDF_OK && !bFailed;
        bOk = bOk && ::rename(strTemp.c_str(), strPath.c_str()) == 0;
        if (!bOk)
            ::unlink(strTemp.c_str());
    }
    pWidths.reset();
    HPDF_Free(hDoc);
    return bOk && !bFailed;
}

}  // namespace bench
