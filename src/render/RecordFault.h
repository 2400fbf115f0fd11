// Why the renderer dropped a print-data line.
#ifndef VELLPDF_RENDER_RECORDFAULT_H
#define VELLPDF_RENDER_RECORDFAULT_H

enum class RecordFault {
    None,
    UnknownRecord,    // the first token names no record
    BlankLine,        // the line holds no token at all
    TooFewFields,     // the record's scan found fewer fields than it needs
    FieldTooLong,     // a field is longer than its byte limit
    NotFinite,        // a number is not finite in single precision
    BadKeyword,       // a keyword field holds none of its keywords
    WrongFieldCount,  // splitting at tabs gave another number of fields
    EmptyText,        // the text field is empty
    NoPage,           // a drawing record before any page of the document
    TitleTooLong,     // a ■Page bookmark title over 65,535 bytes: only the bookmark is dropped
};

// A short English description, for diagnostics.
const char* RecordFaultText(RecordFault fault);

#endif
