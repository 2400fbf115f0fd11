// Building a print-data line field by field: the fields are collected in a
// CStringArray, then joined with one tab between neighbours.
#ifndef VELLPDF_API_FIELDLIST_H
#define VELLPDF_API_FIELDLIST_H

#include <vellpdf/CString.h>
#include <vellpdf/CStringArray.h>

// Appends pszField unchanged as the next field (a null text as an empty one).
void AddField(CStringArray& fields, const char* pszField);
// Appends the printf-style formatting of the arguments as the next field
// ("%d" writes an int in plain decimal digits, with a minus sign when
// negative).
void AddFieldFormat(CStringArray& fields, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
// The fields in order with one tab between neighbours and none around them;
// no quoting, no line break. No fields give the empty string.
CString JoinFields(const CStringArray& fields);

#endif
