// CFieldScanner: reads the fields of one print-data line.
//
// Fields are read front to back in one of two ways:
//  - Token: white space (blank, tab, LF, VT, FF, CR) is skipped, then the
//    field is the longest run of other bytes. Empty fields between two tabs
//    are therefore not seen, and a blank separates fields as a tab does.
//  - UpToTab: white space is skipped, then the field runs to the next tab or
//    the end of the line, blanks included; it is never empty.
// Each read names the field's byte limit; a longer field is refused, never
// cut. Fields are views into the line: nothing is copied.
#ifndef VELLPDF_RENDER_CFIELDSCANNER_H
#define VELLPDF_RENDER_CFIELDSCANNER_H

#include <cstddef>
#include <string_view>

#include <vellpdf/CString.h>

#include "render/RecordFault.h"
#include "render/RecordSchema.h"

// The bytes of a line up to its first NUL: a record never reaches past it.
std::string_view RecordText(const CString& strLine);

// The first token of RecordText(strLine), found without looking for the
// record's end: white space is skipped, and the token ends at white space,
// a NUL or the end of the line. Empty when the record has no token.
std::string_view LeadingToken(const CString& strLine);

// The fields of a record written the plain way, as the object interface
// writes them, read in one pass: the first nFields fields, each a token of 1
// to nMaxBytes bytes (the field nBlanksField, when 0 or more, may also hold
// blanks and other white space but tabs, as UpToTab reads it), the first at
// the start of the record, each followed by one tab that is no character's
// second byte, and the next right after it. The last one needs no tab after
// it unless bTabAfterLast. Then the fields are those Token and UpToTab read,
// in order, and also the record's first tab fields (ForEachField); rest is
// what follows the last field (and its tab, when bTabAfterLast). False for
// any other record, which the scanner then reads field by field: every
// fault is found there.
bool ReadPlainRecord(std::string_view record, std::string_view* pFields, int nFields, std::size_t nMaxBytes,
                     int nBlanksField, bool bTabAfterLast, std::string_view& rest);

// Reads the fields of a record as its schema row declares them, into
// pFields (schema.nFields of them): each token or field up to its tab, then
// the text when the row has one (empty when an optional text is not there).
// Records written the plain way are read in one pass (ReadPlainRecord); any
// other is read field by field, which finds every fault: TooFewFields,
// FieldTooLong, and for a required text WrongFieldCount and EmptyText.
RecordFault ReadRecord(std::string_view record, const RecordSchema& schema, std::string_view* pFields);

class CFieldScanner {
public:
    explicit CFieldScanner(std::string_view line) : m_p(line.data()), m_end(line.data() + line.size()) {}
    explicit CFieldScanner(const CString& strLine) : CFieldScanner(RecordText(strLine)) {}

    // Each returns RecordFault::None and the field, TooFewFields when the
    // line has no further field, or FieldTooLong when the field exceeds
    // nMaxBytes.
    RecordFault Token(std::string_view& field, std::size_t nMaxBytes);
    RecordFault UpToTab(std::string_view& field, std::size_t nMaxBytes);
    // nCount tokens in a row, each limited to nMaxBytes.
    RecordFault Tokens(std::string_view* pFields, int nCount, std::size_t nMaxBytes);

private:
    void SkipSpace();

    const char* m_p;
    const char* m_end;
};

#endif
