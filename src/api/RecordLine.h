// RecordLine: a print-data line made field by field in the order its
// record's schema row declares (RecordSchema.h), the row the writer reads
// it by. The keyword comes from the row; each other field is set by its
// place, in any order, and the line joins them with one tab between
// neighbours: no quoting, no line break. A field left unset is empty, and
// an optional text left unset is not written at all.
#ifndef VELLPDF_API_RECORDLINE_H
#define VELLPDF_API_RECORDLINE_H

#include <string_view>

#include <vellpdf/CString.h>

#include "render/RecordSchema.h"

class RecordLine {
public:
    explicit RecordLine(const RecordSchema& schema);
    RecordLine(const RecordLine&) = delete;
    RecordLine& operator=(const RecordLine&) = delete;

    // The bytes of text as field nField; they must outlive Join. A null
    // text is an empty field.
    void Set(int nField, const char* pszText);
    void Set(int nField, const CString& strText);
    void Set(int nField, CString&& strText) = delete;  // it would not outlive Join
    // n in plain decimal digits, with a minus sign when negative.
    void SetNumber(int nField, int n);

    CString Join() const;

private:
    const RecordSchema& m_schema;
    std::string_view m_fields[kMostFields];
    bool m_bTextSet = false;
    // Room for the digits of the number fields: "-2147483648" at most.
    char m_digits[kMostFields][12] = {};
};

#endif
