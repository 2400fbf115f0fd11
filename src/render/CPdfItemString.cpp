#include "render/CPdfItemString.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "render/CFieldScanner.h"
#include "render/CFontCache.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/FieldSpace.h"
#include "render/RecordKeywords.h"
#include "render/SplitFields.h"
#include "render/StringFonts.h"
#include "render/TextRuns.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemString, CPdfItem)

namespace {

namespace SF = RecordSchemas::StringField;

// The longest text libharu takes in each call that shows a text, and so in
// each run of a horizontal line.
const std::size_t kMaxRunBytes = RecordSchemas::kStringFields[SF::kText].nMaxBytes;
static_assert(kMaxRunBytes == HPDF_LIMIT_MAX_STRING_LEN, "runs as long as libharu takes");

constexpr bool KeywordFieldsFitTheirLengths()
{
    for (int i = 0; i < SF::kText; ++i) {
        if (RecordSchemas::kStringFields[i].nMaxBytes > UINT8_MAX)
            return false;
    }
    return true;
}
static_assert(KeywordFieldsFitTheirLengths(), "m_nLengths holds the length of each field before the text");

// True when no run of the text is longer than libharu takes. A text within
// the limit has no longer run; only a longer text has its runs measured.
bool RunsFit(std::string_view text)
{
    return text.size() <= kMaxRunBytes || LongestRun(text) <= kMaxRunBytes;
}

struct FaceFont {
    const char* pszFaceName;  // CP932
    const char* pszFont;
};

// Face names and their libharu fonts; any other face name draws in Mincho.
const FaceFont kFaceFonts[] = {
    {RecordKeywords::kFaceGothic, kFontGothic},
    {RecordKeywords::kFaceGothicAt, kFontGothic},
    {RecordKeywords::kFaceMincho, kFontMincho},
    {RecordKeywords::kFaceMinchoAt, kFontMincho},
};

const char* FontForFace(std::string_view faceName)
{
    for (const FaceFont& face : kFaceFonts) {
        if (faceName == face.pszFaceName)
            return face.pszFont;
    }
    return kFontMincho;
}

std::string_view TextOf(const CString& str)
{
    return std::string_view(str.GetString(), static_cast<std::size_t>(str.GetLength()));
}

// What the keyword fields usually hold (the object interface writes the
// first face name, "128", "PRN_FIX_FONT", "PRN_HIGH" and "PRN_HORIZONTAL"):
// such a field is kept as its place in this table, not as bytes. The texts
// of each field lie together, from kFirstCommon[field] up to the next.
const std::string_view kCommonTexts[] = {
    RecordKeywords::kFaceGothic,   RecordKeywords::kFaceGothicAt,    RecordKeywords::kFaceMincho,
    RecordKeywords::kFaceMinchoAt, RecordKeywords::kCharSetShiftJis, RecordKeywords::kFixedPitch,
    RecordKeywords::kHighQuality,  RecordKeywords::kHorizontal,      RecordKeywords::kVertical,
};
// Face name, character set, pitch, quality, direction, end.
const uint8_t kFirstCommon[] = {0, 4, 5, 6, 7, 9};

// 1 + the place in kCommonTexts of the text of keyword field nField, or 0.
uint8_t CommonTextOf(int nField, std::string_view field)
{
    for (uint8_t i = kFirstCommon[nField]; i < kFirstCommon[nField + 1]; ++i) {
        // The length and the first byte rule out most texts without a call.
        const std::string_view common = kCommonTexts[i];
        if (field.size() == common.size() && field[0] == common[0] && field == common)
            return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

}  // namespace

CPdfItemString::CPdfItemString()
    : m_fSize(0.0f), m_fHeight(0.0f), m_fWidth(0.0f), m_fCharPitch(0.0f), m_nColor(0), m_fX(0.0f), m_fY(0.0f)
{
}

CPdfItemString::~CPdfItemString() = default;

bool CPdfItemString::IsWholeTextField(std::string_view text)
{
    std::string_view lastField;
    return CountTabFields(text, lastField) == 1 && RunsFit(text);
}

int CPdfItemString::Parse(std::string_view record)
{
    std::string_view fields[SF::kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return Refuse(fault);
    const std::string_view text = fields[SF::kText];
    // libharu refuses a longer run, failing the whole document. The line
    // bounds the text; a text of many runs is drawn whatever its length.
    if (!RunsFit(text))
        return Refuse(RecordFault::FieldTooLong);

    float fSize, fHeight, fWidth, fCharPitch, fX, fY;
    if (!ReadLength(fields[SF::kSize], fSize) || !ReadFloat(fields[SF::kHeight], fHeight) ||
        !ReadFloat(fields[SF::kWidth], fWidth) || !ReadLength(fields[SF::kCharPitch], fCharPitch) ||
        !ReadLength(fields[SF::kX], fX) || !ReadLength(fields[SF::kY], fY))
        return Refuse(RecordFault::NotFinite);

    // The keyword fields that hold a common text are kept as its number;
    // the others, then the text, go into the buffer the item already has:
    // an item read anew for every record of a kind keeps its room.
    const std::string_view keywords[kText] = {fields[SF::kFace], fields[SF::kCharSet], fields[SF::kPitch],
                                              fields[SF::kQuality], fields[SF::kDirection]};
    uint8_t nCommon[kText];
    std::size_t nTotal = text.size();
    for (int i = 0; i < kText; ++i) {
        nCommon[i] = CommonTextOf(i, keywords[i]);
        if (!nCommon[i])
            nTotal += keywords[i].size();
    }
    m_strTexts.Empty();
    if (nTotal != text.size()) {
        m_strTexts.Preallocate(static_cast<int>(nTotal));
        for (int i = 0; i < kText; ++i) {
            if (!nCommon[i])
                m_strTexts.Append(keywords[i].data(), static_cast<int>(keywords[i].size()));
        }
    }
    m_strTexts.Append(text.data(), static_cast<int>(text.size()));
    for (int i = 0; i < kText; ++i) {
        m_nCommon[i] = nCommon[i];
        m_nLengths[i] = nCommon[i] ? 0 : static_cast<uint8_t>(keywords[i].size());
    }
    m_fSize = fSize;
    m_fHeight = fHeight;
    m_fWidth = fWidth;
    m_fCharPitch = fCharPitch;
    m_nColor = ReadInteger(fields[SF::kColor]);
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

const char* CPdfItemString::FontName() const
{
    return FontForFace(View(kFaceName));
}

void CPdfItemString::Draw(DrawContext& context)
{
    if (View(kText).empty())
        return;
    bool bHorizontal = View(kDirection) == RecordKeywords::kHorizontal;
    HPdfFont font = context.pFonts->Get(FontName(), bHorizontal ? kEncodingHorizontal : kEncodingVertical);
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
