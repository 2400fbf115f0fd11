// Strict reading: whether a record that its item accepts is read as it is
// written, or only leniently: with fields that blanks or several tabs
// separate, fields beyond the record's, a number with bytes after it, a
// keyword the item takes for its default. The writer asks this only in a
// strict write, after the item has read the record; a write that is not
// strict never comes here.
#ifndef VELLPDF_RENDER_STRICTREADING_H
#define VELLPDF_RENDER_STRICTREADING_H

#include <cstdint>
#include <string_view>

#include "render/RecordFault.h"

// What a field of a record must hold to be read as written.
enum class StrictField : uint8_t {
    Any,         // anything the item accepts: the keyword, a paper name, a file name
    Number,      // a decimal number alone (ReadFloat and the lengths)
    Color,       // an integer alone (ReadInteger) from 0 to 0xFFFFFF
    Shade,       // a decimal number alone from 0 to 100
    LineStyle,   // a keyword of ReadPenStyle
    LineWidth,   // a keyword of ReadPenWidth
    CircleKind,  // PRN_CIRCLE, PRN_CHORD or PRN_ARC
    Face,        // one of the four face names of ◆String
    CharSet,     // 128
    Pitch,       // PRN_FIX_FONT
    Quality,     // PRN_HIGH
    Direction,   // PRN_HORIZONTAL or PRN_VERTICAL
};

// The fields of a record as it is written: each followed by one tab, the
// last by none (or by white space that is no tab).
struct StrictRecord {
    const StrictField* pFields;
    int nFields;
    // The field that may hold blanks (read up to its tab), or -1.
    int nBlanksField;
    // After the fields: nothing, one more tab field read as it is (the text
    // of ◆String), or optionally one (the bookmark title of ■Page).
    enum class Text : uint8_t { None, Required, Optional } text;
};

// RecordFault::None when record is written as layout says, else the first
// fault found: FieldLayout, ExtraFields, then the fault of the first field
// that does not hold what it must.
RecordFault StrictRecordFault(std::string_view record, const StrictRecord& layout);

#endif
