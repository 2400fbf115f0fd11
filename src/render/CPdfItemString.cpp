#include "render/CPdfItemString.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "hpdf/HPdfDoc.h"
#include "hpdf/HPdfPage.h"
#include "platform/Mbcs.h"
#include "render/CFieldScanner.h"
#include "render/CFontCache.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/FieldSpace.h"
#include "render/Pens.h"
#include "render/RecordKeywords.h"
#include "render/SplitFields.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemString, CPdfItem)

namespace {

const std::size_t kMaxFieldBytes = 63;
const int kRecordFields = 14;
// Fields 3 to 13, read as tokens after the keyword and the face name.
const int kTokenFields = 11;
// The longest text libharu takes: 65,535 bytes.
const std::size_t kMaxTextBytes = HPDF_LIMIT_MAX_STRING_LEN;

const char* const kGothic = "MS-Gothic";
const char* const kMincho = "MS-Mincho";

struct FaceFont {
    const char* pszFaceName;  // CP932
    const char* pszFont;
};

// Face names and their libharu fonts; any other face name draws in Mincho.
const FaceFont kFaceFonts[] = {
    {RecordKeywords::kFaceGothic, kGothic},
    {RecordKeywords::kFaceGothicAt, kGothic},
    {RecordKeywords::kFaceMincho, kMincho},
    {RecordKeywords::kFaceMinchoAt, kMincho},
};

const char* const kEncodingH = "90ms-RKSJ-H";
const char* const kEncodingV = "90ms-RKSJ-V";

// Single-byte characters in a column are turned by -89.9 degrees (not -90),
// held as this single-precision radian value.
const float kTurnRadians = -1.5690510f;

// Text is filled in its colour (black in monochrome mode) at full shade.
const float kTextShade = 100.0f;

// True when the field holds nothing but white space.
bool IsBlankField(std::string_view field)
{
    for (char c : field) {
        if (!IsFieldSpace(c))
            return false;
    }
    return true;
}

const char* FontForFace(std::string_view faceName)
{
    for (const FaceFont& face : kFaceFonts) {
        if (faceName == face.pszFaceName)
            return face.pszFont;
    }
    return kMincho;
}

// What the keyword fields usually hold (the object interface writes the
// first face name, "128", "PRN_FIX_FONT", "PRN_HIGH" and "PRN_HORIZONTAL"):
// such a field is kept as its place in this table, not as bytes. The texts
// of each field lie together, from kFirstCommon[field] up to the next.
const std::string_view kCommonTexts[] = {
    kFaceFonts[0].pszFaceName, kFaceFonts[1].pszFaceName, kFaceFonts[2].pszFaceName, kFaceFonts[3].pszFaceName,
    RecordKeywords::kCharSetShiftJis, RecordKeywords::kFixedPitch, RecordKeywords::kHighQuality,
    RecordKeywords::kHorizontal, RecordKeywords::kVertical,
};
// Face name, character set, pitch, quality, direction, end.
const uint8_t kFirstCommon[] = {0, 4, 5, 6, 7, 9};

// 1 + the place in kCommonTexts of the text of keyword field nField, or 0.
uint8_t CommonTextOf(int nField, std::string_view field)
{
    for (uint8_t i = kFirstCommon[nField]; i < kFirstCommon[nField + 1]; ++i) {
        if (field == kCommonTexts[i])
            return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

// Calls fnRun(bool bDouble, std::string_view run) for each run of the text in
// order, as SplitText cuts them: the byte after a lead byte belongs to its
// character, and a lead byte that ends the text is left out.
template <class Fn>
void ForEachRun(std::string_view text, Fn&& fnRun)
{
    const char* p = text.data();
    const char* pEnd = p + text.size();
    while (p < pEnd) {
        const char* pStart = p;
        bool bDouble = IsLeadByte(static_cast<unsigned char>(*p));
        while (p < pEnd && IsLeadByte(static_cast<unsigned char>(*p)) == bDouble) {
            if (bDouble && pEnd - p < 2) {
                // A lead byte without its second byte ends the text: it is
                // dropped, and with it a run that would hold nothing else.
                pEnd = p;
                break;
            }
            p += bDouble ? 2 : 1;
        }
        if (p == pStart)
            break;
        fnRun(bDouble, std::string_view(pStart, static_cast<std::size_t>(p - pStart)));
    }
}

// True when the text has at least one run: it is not empty and not a lone
// lead byte (any other first byte starts a run).
bool HasRuns(std::string_view text)
{
    return !text.empty() && !(text.size() == 1 && IsLeadByte(static_cast<unsigned char>(text[0])));
}

// A NUL-terminated copy of one run for libharu, which reads texts up to
// their NUL; short runs stay on the stack.
class RunText {
public:
    const char* Set(std::string_view run)
    {
        if (run.size() < sizeof m_sz) {
            std::memcpy(m_sz, run.data(), run.size());
            m_sz[run.size()] = '\0';
            return m_sz;
        }
        m_str.assign(run.data(), run.size());
        return m_str.c_str();
    }

private:
    char m_sz[256];
    std::string m_str;
};

std::string_view TextOf(const CString& str)
{
    return std::string_view(str.GetString(), static_cast<std::size_t>(str.GetLength()));
}

}  // namespace

CPdfItemString::CPdfItemString()
    : m_fSize(0.0f), m_fHeight(0.0f), m_fWidth(0.0f), m_fCharPitch(0.0f), m_nColor(0), m_fX(0.0f), m_fY(0.0f)
{
}

CPdfItemString::~CPdfItemString() = default;

int CPdfItemString::Parse(const CString& strLine)
{
    std::string_view line = RecordText(strLine);
    CFieldScanner scanner(line);
    std::string_view fields[2 + kTokenFields];
    RecordFault fault = scanner.Token(fields[0], kMaxFieldBytes);
    if (fault == RecordFault::None)
        fault = scanner.UpToTab(fields[1], kMaxFieldBytes);
    if (fault == RecordFault::None)
        fault = scanner.Tokens(fields + 2, kTokenFields, kMaxFieldBytes);
    if (fault != RecordFault::None)
        return Refuse(fault);

    int nCount = 0;
    std::string_view faceField;
    std::string_view text;
    ForEachField(line, '\t', [&](std::string_view field) {
        if (nCount == 1)
            faceField = field;
        text = field;
        ++nCount;
    });
    // An empty face name is not seen by the scan, which then takes the
    // following fields one place early: the record is refused instead.
    if (nCount >= 2 && IsBlankField(faceField))
        return Refuse(RecordFault::TooFewFields);
    if (nCount != kRecordFields)
        return Refuse(RecordFault::WrongFieldCount);
    if (text.empty())
        return Refuse(RecordFault::EmptyText);
    // libharu refuses a longer text, failing the whole document.
    if (text.size() > kMaxTextBytes)
        return Refuse(RecordFault::FieldTooLong);

    float fSize, fHeight, fWidth, fCharPitch, fX, fY;
    if (!ReadLength(fields[4], fSize) || !ReadFloat(fields[6], fHeight) || !ReadFloat(fields[7], fWidth) ||
        !ReadLength(fields[9], fCharPitch) || !ReadLength(fields[11], fX) || !ReadLength(fields[12], fY))
        return Refuse(RecordFault::NotFinite);

    // The keyword fields that hold a common text are kept as its number;
    // the others, then the text, go into the buffer.
    std::string_view texts[kTextFields] = {fields[1], fields[2], fields[3], fields[5], fields[8], text};
    uint8_t nCommon[kText];
    std::size_t nTotal = 0;
    for (int i = 0; i < kTextFields; ++i) {
        if (i < kText) {
            nCommon[i] = CommonTextOf(i, texts[i]);
            if (nCommon[i])
                texts[i] = std::string_view();
        }
        nTotal += texts[i].size();
    }
    CString strTexts;
    if (nTotal == text.size()) {
        // Every keyword field is a common one: the buffer is the text.
        strTexts = CString(text.data(), static_cast<int>(text.size()));
    } else {
        strTexts.Preallocate(static_cast<int>(nTotal));
        for (std::string_view t : texts)
            strTexts.Append(t.data(), static_cast<int>(t.size()));
    }

    m_strTexts = std::move(strTexts);
    for (int i = 0; i < kText; ++i) {
        m_nCommon[i] = nCommon[i];
        m_nLengths[i] = static_cast<uint8_t>(texts[i].size());
    }
    m_fSize = fSize;
    m_fHeight = fHeight;
    m_fWidth = fWidth;
    m_fCharPitch = fCharPitch;
    m_nColor = ReadInteger(fields[10]);
    m_fX = fX;
    m_fY = fY;
    return 1;
}

std::string_view CPdfItemString::View(TextField nField) const
{
    if (nField < kText && m_nCommon[nField])
        return kCommonTexts[m_nCommon[nField] - 1];
    std::size_t nStart = 0;
    for (int i = 0; i < nField; ++i)
        nStart += m_nLengths[i];
    std::size_t nSize = static_cast<std::size_t>(m_strTexts.GetLength());
    if (nStart > nSize)
        nStart = nSize;
    std::size_t nLength = nField == kText ? nSize - nStart : m_nLengths[nField];
    return std::string_view(m_strTexts.GetString() + nStart, nLength);
}

CString CPdfItemString::Field(TextField nField) const
{
    std::string_view field = View(nField);
    return CString(field.data(), static_cast<int>(field.size()));
}

void CPdfItemString::Draw(DrawContext& context)
{
    if (View(kText).empty())
        return;
    bool bHorizontal = View(kDirection) == RecordKeywords::kHorizontal;
    HPdfFont font = context.pFonts->Get(FontForFace(View(kFaceName)), bHorizontal ? kEncodingH : kEncodingV);
    if (bHorizontal)
        DrawHorizontal(context, font);
    else
        DrawVertical(context, font);
}

void CPdfItemString::SplitText(const CString& strText, CStrPartArray& parts)
{
    parts.RemoveAll();
    ForEachRun(TextOf(strText), [&](bool bDouble, std::string_view run) {
        CStrPart part;
        part.m_bDoubleByte = bDouble ? 1 : 0;
        part.m_strText = CString(run.data(), static_cast<int>(run.size()));
        parts.Add(part);
    });
}

void CPdfItemString::DrawHorizontal(DrawContext& context, HPdfFont font)
{
    HPdfPage page = context.page;
    const float s = m_fSize;
    const float p = m_fCharPitch;
    const float h = m_fHeight;
    const float w = m_fWidth;
    const float fHalf = p - s * 0.5f;
    const float fFull = fHalf * 2.0f;
    // The runs are walked in place (SplitText cuts the same runs).
    const std::string_view text = View(kText);
    if (!HasRuns(text))
        return;
    const bool bScaled = h != 100.0f || w != 100.0f;

    SetBrush(context, m_nColor, kTextShade);
    page.BeginText();
    page.SetFontAndSize(font, s);
    if (bScaled)
        page.SetTextMatrix(w / 100.0f, 0.0f, 0.0f, h / 100.0f, 0.0f, 0.0f);

    // The line is (h / 100) x s high with its top at y; the baseline lies
    // the font's share below the baseline above its bottom, unscaled.
    const float d = static_cast<float>(font.GetDescent());
    const float a = static_cast<float>(font.GetAscent());
    const float fBelow = s * (-d / (a - d));
    const float fBaseline = ((context.PageHeight() - m_fY) - (h / 100.0f) * s) + fBelow;
    page.TextOut(m_fX, fBaseline, "");

    RunText runText;
    ForEachRun(text, [&](bool bDouble, std::string_view run) {
        page.SetCharSpace(bDouble ? fFull : fHalf);
        page.ShowText(runText.Set(run));
    });
    page.EndText();
}

void CPdfItemString::DrawVertical(DrawContext& context, HPdfFont font)
{
    HPdfPage page = context.page;
    const float s = m_fSize;
    const float p = m_fCharPitch;
    const float h = m_fHeight;
    const float w = m_fWidth;
    const float A = p - s;
    const float B = (p - s * 0.5f) * 2.0f;
    const std::string_view text = View(kText);
    if (!HasRuns(text))
        return;
    const bool bScaled = w != 100.0f || h != 100.0f;

    // Turned characters are shown in the same face with the horizontal
    // encoding: their advance then runs down the column, in reading order,
    // where that of the vertical encoding would run up it. Asked of the
    // document when the text has one.
    HPdfFont turnedFont;
    auto TurnedFont = [&]() {
        if (!turnedFont.GetHandle()) {
            turnedFont = context.pFonts->Get(FontForFace(View(kFaceName)), kEncodingH);
        }
        return turnedFont;
    };

    SetBrush(context, m_nColor, kTextShade);
    page.BeginText();
    // The font of the first run; a later run of the other kind sets its own.
    bool bDoubleFont = IsLeadByte(static_cast<unsigned char>(text[0]));
    page.SetFontAndSize(bDoubleFont ? font : TurnedFont(), s);

    // Along the column the width percentage scales, across it the height.
    const float ca = s * (w / 100.0f);
    const float cb = (h / 100.0f) * s;
    if (bScaled)
        page.SetTextMatrix(h / 100.0f, 0.0f, 0.0f, w / 100.0f, 0.0f, 0.0f);

    const float x0 = m_fX - cb * 0.5f;
    float y = context.PageHeight() - m_fY;
    const float fSingleStep = ca + (w / 100.0f) * A;
    const float fDoubleStep = ca + (w / 100.0f) * B;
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
            page.SetFontAndSize(bDouble ? font : TurnedFont(), s);
            bDoubleFont = bDouble;
        }
        if (bDouble) {
            for (std::size_t j = 0; j + 1 < nLength; j += 2) {
                const char sz[3] = {pch[j], pch[j + 1], '\0'};
                page.TextOut(x0, y, sz);
                y = y - fDoubleStep;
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
                page.TextOut(x0 + ca * 0.5f, y - cb * 0.25f, "");
                page.MoveTextPos(-fHalfWidth * s / 1000.0f, -fVerticalOriginY * s / 1000.0f);
                page.ShowText(sz);
                page.SetTextMatrix(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
                y = y - fSingleStep;
            }
        }
    });
    page.EndText();
}
