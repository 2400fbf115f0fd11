#include "api/FieldList.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <utility>

void AddField(CStringArray& fields, const char* pszField)
{
    fields.Add(CString(pszField));
}

void AddFieldFormat(CStringArray& fields, const char* pszFormat, ...)
{
    CString strField;
    va_list args;
    va_start(args, pszFormat);
    if (pszFormat && std::strcmp(pszFormat, "%d") == 0) {
        // The one format the object interface writes, for every number of
        // every line: the same digits without the printf machinery.
        char sz[16];
        std::to_chars_result r = std::to_chars(sz, sz + sizeof sz, va_arg(args, int));
        strField = CString(sz, static_cast<int>(r.ptr - sz));
    } else {
        strField.FormatV(pszFormat, args);
    }
    va_end(args);
    fields.Add(std::move(strField));
}

CString JoinFields(const CStringArray& fields)
{
    // One allocation for the whole line.
    INT_PTR nLength = fields.GetSize() > 0 ? fields.GetSize() - 1 : 0;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i)
        nLength += fields[i].GetLength();
    CString strLine;
    strLine.Preallocate(static_cast<int>(nLength));
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
        if (i > 0)
            strLine += '\t';
        const CString& strField = fields[i];
        strLine.Append(strField.GetString(), strField.GetLength());
    }
    return strLine;
}
