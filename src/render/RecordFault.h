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

    // Lines that are drawn, but not as written: only a strict write reports
    // them (CPDFWriter::SetStrict), and fails.
    FieldLayout,           // the fields are not separated by single tabs
    ExtraFields,           // more fields than the record has, which are not read
    TrailingBytes,         // a number field holds bytes after its number, which are not read
    NoNumber,              // a number field holds no number, and reads as 0
    ColorRange,            // a colour outside 0 to 0xFFFFFF
    ShadeRange,            // a shade outside 0 to 100
    UnknownLineStyle,      // drawn solid
    UnknownLineWidth,      // drawn thin
    UnknownCircleKind,     // draws nothing
    UnknownFace,           // drawn in Mincho
    UnknownCharSet,        // not "128"
    UnknownPitch,          // not "PRN_FIX_FONT"
    UnknownQuality,        // not "PRN_HIGH"
    UnknownDirection,      // written vertically
    NulByte,               // the line holds a NUL byte, where its record ends
    DocumentAfterRecords,  // a ■Document record after records, which it discards
};

// A short English description, for diagnostics.
const char* RecordFaultText(RecordFault fault);

#endif
