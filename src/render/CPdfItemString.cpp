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
#include "render/StrictReading.h"
#include "render/StringFonts.h"
#include "render/TextRuns.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemString, CPdfItem)

namespace {

const std::size_t kMaxFieldBytes = 63;
const int kRecordFields = 14;
// Fields 3 to 13, read as tokens after the keyword and the face name.
const int kTokenFields = 11;
// The longest text libharu takes: 65,535 bytes, in each call that shows a
// text, and so in each run of a horizontal line.
const std::size_t kMaxRunBytes = HPDF_LIMIT_MAX_STRING_LEN;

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

int CPdfItemString::Parse(const CString& strLine)
{
    return ParseRecord(RecordText(strLine));
}

int CPdfItemString::ParseRecord(std::string_view record)
{
    std::string_view fields[2 + kTokenFields];
    int nCount = 0;
    std::string_view faceField;
    std::string_view text;
    std::string_view rest;
    if (ReadPlainRecord(record, fields, 2 + kTokenFields, kMaxFieldBytes, 1, true, rest)) {
        // The fields read are the first tab fields: the face name is the
        // second, never blank, and the rest holds the others.
        faceField = fields[1];
        nCount = 2 + kTokenFields + CountTabFields(rest, text);
    } else {
        CFieldScanner scanner(record);
        RecordFault fault = scanner.Token(fields[0], kMaxFieldBytes);
        if (fault == RecordFault::None)
            fault = scanner.UpToTab(fields[1], kMaxFieldBytes);
        if (fault == RecordFault::None)
            fault = scanner.Tokens(fields + 2, kTokenFields, kMaxFieldBytes);
        if (fault != RecordFault::None)
            return Refuse(fault);
        ForEachField(record, '\t', [&](std::string_view field) {
            if (nCount == 1)
                faceField = field;
            text = field;
            ++nCount;
        });
    }
    // An empty face name is not seen by the scan, which then takes the
    // following fields one place early: the record is refused instead.
    if (nCount >= 2 && IsBlankField(faceField))
        return Refuse(RecordFault::TooFewFields);
    if (nCount != kRecordFields)
        return Refuse(RecordFault::WrongFieldCount);
    if (text.empty())
        return Refuse(RecordFault::EmptyText);
    // libharu refuses a longer run, failing the whole document. The line
    // bounds the text; a text of many runs is drawn whatever its length.
    if (!RunsFit(text))
        return Refuse(RecordFault::FieldTooLong);

    float fSize, fHeight, fWidth, fCharPitch, fX, fY;
    if (!ReadLength(fields[4], fSize) || !ReadFloat(fields[6], fHeight) || !ReadFloat(fields[7], fWidth) ||
        !ReadLength(fields[9], fCharPitch) || !ReadLength(fields[11], fX) || !ReadLength(fields[12], fY))
        return Refuse(RecordFault::NotFinite);

    // The keyword fields that hold a common text are kept as its number;
    // the others, then the text, go into the buffer the item already has:
    // an item read anew for every record of a kind keeps its room.
    const std::string_view keywords[kText] = {fields[1], fields[2], fields[3], fields[5], fields[8]};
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
    m_nColor = ReadInteger(fields[10]);
    m_fX = fX;
    m_fY = fY;
    return 1;
}

RecordFault CPdfItemString::StrictFault(std::string_view record)
{
    using F = StrictField;
    static const F kFields[2 + kTokenFields] = {F::Any,     F::Face,   F::CharSet, F::Pitch,     F::Number,
                                                F::Quality, F::Number, F::Number,  F::Direction, F::Number,
                                                F::Color,   F::Number, F::Number};
    return StrictRecordFault(record, {kFields, 2 + kTokenFields, 1, StrictRecord::Text::Required});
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
