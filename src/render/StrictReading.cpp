/*
 * Checks a record against its schema row in two passes. StrictRecordFault first has the record cut
 * into token fields and a rest, and judges the rest by the row's text rule; only then does
 * FieldFault test each field against its FieldValue. The first fault ends the check, so a layout
 * fault hides any fault inside a field.
 */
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

// Compares whole fields byte for byte, so a different case or an added blank is no match.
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

// For numbers the form is tested before the range, so "12x" reports its trailing bytes or missing
// number and never a range fault.
RecordFault FieldFault(FieldValue kind, std::string_view field)
{
    using namespace RecordKeywords;
    switch (kind) {
    case FieldValue::Any:
        return RecordFault::None;
    case FieldValue::Number:
        return FormFault(DecimalForm(field));
    case FieldValue::Color: {
        const RecordFault fault = FormFault(IntegerForm(field));
        if (fault != RecordFault::None)
            return fault;
        const int32_t nColor = ReadInteger(field);
        // Both ends count: 16777215 passes, while 16777216 and -1 give ColorRange.
        return nColor >= 0 && nColor <= 0xFFFFFF ? RecordFault::None : RecordFault::ColorRange;
    }
    case FieldValue::Shade: {
        const RecordFault fault = FormFault(DecimalForm(field));
        if (fault != RecordFault::None)
            return fault;
        float fShade = 0.0f;
        // 0 and 100 pass and 100.5 does not; a NaN fails both comparisons, and a number that
        // ReadFloat refuses is a ShadeRange fault too.
        return ReadFloat(field, fShade) && fShade >= 0.0f && fShade <= 100.0f ? RecordFault::None
                                                                              : RecordFault::ShadeRange;
    }
    case FieldValue::LineStyle:
        return IsPenStyleKeyword(field) ? RecordFault::None : RecordFault::UnknownLineStyle;
    case FieldValue::LineWidth:
        return IsPenWidthKeyword(field) ? RecordFault::None : RecordFault::UnknownLineWidth;
    case FieldValue::CircleKind:
        return IsOneOf(field, {kCircleWhole, kCircleChord, kCircleArc}) ? RecordFault::None
                                                                        : RecordFault::UnknownCircleKind;
    case FieldValue::Face:
        return IsOneOf(field, {kFaceGothic, kFaceGothicAt, kFaceMincho, kFaceMinchoAt}) ? RecordFault::None
                                                                                        : RecordFault::UnknownFace;
    case FieldValue::CharSet:
        return field == kCharSetShiftJis ? RecordFault::None : RecordFault::UnknownCharSet;
    case FieldValue::Pitch:
        return field == kFixedPitch ? RecordFault::None : RecordFault::UnknownPitch;
    case FieldValue::Quality:
        return field == kHighQuality ? RecordFault::None : RecordFault::UnknownQuality;
    case FieldValue::Direction:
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

RecordFault StrictRecordFault(std::string_view record, const RecordSchema& schema)
{
    // The item has checked the lengths of the fields already: here any
    // field that is not empty will do.
    const int nFields = schema.nTokenFields;
    // The array is fixed, so nTokenFields must not exceed kMostFields.
    std::string_view fields[kMostFields];
    std::string_view rest;
    const bool bTextRequired = schema.text == RecordSchema::Text::Required;
    if (!ReadPlainRecord(record, fields, nFields, std::numeric_limits<std::size_t>::max(), schema.nUpToTabField,
                         bTextRequired, rest))
        return RecordFault::FieldLayout;
    switch (schema.text) {
    case RecordSchema::Text::None:
        // Without a text in the row, even a lone tab after the last field counts as an extra
        // field.
        if (!IsTrailingSpace(rest))
            return RecordFault::ExtraFields;
        break;
    case RecordSchema::Text::Optional: {
        std::string_view text;
        if (!rest.empty() && rest[0] == '\t') {
            // The tab at rest[0] only separates, so counting starts behind it: "\tabc" gives 1 and
            // passes, "\t" gives one empty field and passes, "\tabc\t" gives 2 and is ExtraFields.
            // Only the count matters here; text is not used.
            if (CountTabFields(rest.substr(1), text) != 1)
                return RecordFault::ExtraFields;
        } else if (!IsTrailingSpace(rest)) {
            // No tab follows the last field directly: an empty rest or plain blanks pass, but a
            // blank before a tab is a layout fault.
            return RecordFault::FieldLayout;
        }
        break;
    }
    case RecordSchema::Text::Required:
        // The item has counted the tab fields of the text already.
        break;
    }
    // Goes in field order, so with two bad fields the earlier one is reported.
    for (int i = 0; i < nFields; ++i) {
        const RecordFault fault = FieldFault(schema.pFields[i].value, fields[i]);
        if (fault != RecordFault::None)
            return fault;
    }
    return RecordFault::None;
}
