#include "render/RecordFault.h"

const char* RecordFaultText(RecordFault fault)
{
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
    case RecordFault::TitleTooLong:
        return "bookmark title longer than 65535 bytes: the page is kept, without its bookmark";
    }
    return "unknown";
}
