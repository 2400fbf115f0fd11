/*
 * Gives each reason for refusing or questioning a print-data line a fixed English text for
 * diagnostics. The texts are string literals, so the pointer stays valid for the whole run and the
 * caller must not free it.
 */
#include "render/RecordFault.h"

const char* RecordFaultText(RecordFault fault)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // fault added without a text. Such a value falls through to the "unknown" at the end, so the
    // result is never null.
    switch (fault) {
    case RecordFault::None:
        return "accepted";
    case RecordFault::UnknownRecord:
        return "unknown record";
    case RecordFault::BlankLine:
        return "blank line";
    case RecordFault::TooFewFields:
        return "too few fields";
    case RecordFault::FieldTooLong:
        return "field too long";
    case RecordFault::NotFinite:
        return "number out of range";
    case RecordFault::BadKeyword:
        return "unknown keyword";
    case RecordFault::WrongFieldCount:
        return "wrong number of tab-separated fields";
    case RecordFault::EmptyText:
        return "empty text";
    case RecordFault::NoPage:
        return "drawing record before any page";
    // The figure repeats kMaxTextBytes of RecordSchema.h by hand; a change to that limit has to be
    // made here too.
    case RecordFault::TitleTooLong:
        return "bookmark title longer than 65535 bytes: the page is kept, without its bookmark";
    case RecordFault::FieldLayout:
        return "fields not separated by single tabs";
    case RecordFault::ExtraFields:
        return "more fields than the record has";
    case RecordFault::TrailingBytes:
        return "characters after a number";
    case RecordFault::NoNumber:
        return "no number in a number field";
    // 16777215 is 0xFFFFFF, the largest value with an empty top byte in 0x00BBGGRR.
    case RecordFault::ColorRange:
        return "colour outside 0 to 16777215";
    case RecordFault::ShadeRange:
        return "shade outside 0 to 100";
    case RecordFault::UnknownLineStyle:
        return "unknown line style, drawn solid";
    case RecordFault::UnknownLineWidth:
        return "unknown line width, drawn thin";
    case RecordFault::UnknownCircleKind:
        return "unknown circle kind, nothing drawn";
    case RecordFault::UnknownFace:
        return "unknown face, drawn in Mincho";
    // This text and the next two spell out the values of kCharSetShiftJis, kFixedPitch and
    // kHighQuality, and must follow them.
    case RecordFault::UnknownCharSet:
        return "character set other than 128";
    case RecordFault::UnknownPitch:
        return "pitch other than PRN_FIX_FONT";
    case RecordFault::UnknownQuality:
        return "quality other than PRN_HIGH";
    case RecordFault::UnknownDirection:
        return "unknown direction, written vertically";
    case RecordFault::NulByte:
        return "NUL byte in the line, which ends its record";
    case RecordFault::DocumentAfterRecords:
        return "document record after other records, which it discards";
    }
    return "unknown";
}
