#include "render/StrictReading.h"

#include <cstddef>
#include <initializer_list>
#include <limits>

#include "render/CFieldScanner.h"
#include "render/FieldNumbers.h"
#include "render/FieldSpace.h"
#include "render/Pens.h"
#include "render/RecordKeywords.h"
#include "render/SplitFields.h"

namespace {

// The most fields a record has before its text: ◆Circle's fifteen.
const int kMostFields = 15;

bool IsOneOf(std::string_view field, std::initializer_list<const char*> keywords)
{
    for (const char* pszKeyword : keywords) {
        if (field == pszKeyword)
            return true;
    }
    return false;
}

// The fault of a number that is not alone in its field.
RecordFault FormFault(NumberForm form)
{
    switch (form) {
    case NumberForm::Whole:
        return RecordFault::None;
    case NumberForm::Trailing:
        return RecordFault::TrailingBytes;
    case NumberForm::None:
        break;
    }
    return RecordFault::NoNumber;
}

RecordFault FieldFault(StrictField kind, std::string_view field)
{
    using namespace RecordKeywords;
    switch (kind) {
    case StrictField::Any:
        return RecordFault::None;
    case StrictField::Number:
        return FormFault(DecimalForm(field));
    case StrictField::Color: {
        const RecordFault fault = FormFault(IntegerForm(field));
        if (fault != RecordFault::None)
            return fault;
        const int32_t nColor = ReadInteger(field);
        return nColor >= 0 && nColor <= 0xFFFFFF ? RecordFault::None : RecordFault::ColorRange;
    }
    case StrictField::Shade: {
        const RecordFault fault = FormFault(DecimalForm(field));
        if (fault != RecordFault::None)
            return fault;
        float fShade = 0.0f;
        return ReadFloat(field, fShade) && fShade >= 0.0f && fShade <= 100.0f ? RecordFault::None
                                                                              : RecordFault::ShadeRange;
    }
    case StrictField::LineStyle:
        return IsPenStyleKeyword(field) ? RecordFault::None : RecordFault::UnknownLineStyle;
    case StrictField::LineWidth:
        return IsPenWidthKeyword(field) ? RecordFault::None : RecordFault::UnknownLineWidth;
    case StrictField::CircleKind:
        return IsOneOf(field, {kCircleWhole, kCircleChord, kCircleArc}) ? RecordFault::None
                                                                        : RecordFault::UnknownCircleKind;
    case StrictField::Face:
        return IsOneOf(field, {kFaceGothic, kFaceGothicAt, kFaceMincho, kFaceMinchoAt}) ? RecordFault::None
                                                                                        : RecordFault::UnknownFace;
    case StrictField::CharSet:
        return field == kCharSetShiftJis ? RecordFault::None : RecordFault::UnknownCharSet;
    case StrictField::Pitch:
        return field == kFixedPitch ? RecordFault::None : RecordFault::UnknownPitch;
    case StrictField::Quality:
        return field == kHighQuality ? RecordFault::None : RecordFault::UnknownQuality;
    case StrictField::Direction:
        return IsOneOf(field, {kHorizontal, kVertical}) ? RecordFault::None : RecordFault::UnknownDirection;
    }
    return RecordFault::None;
}

// True when text holds nothing but white space other than tabs.
bool IsTrailingSpace(std::string_view text)
{
    for (char c : text) {
        if (c == '\t' || !IsFieldSpace(c))
            return false;
    }
    return true;
}

}  // namespace

RecordFault StrictRecordFault(std::string_view record, const StrictRecord& layout)
{
    if (layout.nFields < 1 || layout.nFields > kMostFields)
        return RecordFault::None;
    // The item has checked the lengths of the fields already: here any
    // field that is not empty will do.
    std::string_view fields[kMostFields];
    std::string_view rest;
    const bool bTextRequired = layout.text == StrictRecord::Text::Required;
    if (!ReadPlainRecord(record, fields, layout.nFields, std::numeric_limits<std::size_t>::max(), layout.nBlanksField,
                         bTextRequired, rest))
        return RecordFault::FieldLayout;
    switch (layout.text) {
    case StrictRecord::Text::None:
        if (!IsTrailingSpace(rest))
            return RecordFault::ExtraFields;
        break;
    case StrictRecord::Text::Optional: {
        std::string_view text;
        if (!rest.empty() && rest[0] == '\t') {
            if (CountTabFields(rest.substr(1), text) != 1)
                return RecordFault::ExtraFields;
        } else if (!IsTrailingSpace(rest)) {
            return RecordFault::FieldLayout;
        }
        break;
    }
    case StrictRecord::Text::Required:
        // The item has counted the tab fields of the text already.
        break;
    }
    for (int i = 0; i < layout.nFields; ++i) {
        const RecordFault fault = FieldFault(layout.pFields[i], fields[i]);
        if (fault != RecordFault::None)
            return fault;
    }
    return RecordFault::None;
}
