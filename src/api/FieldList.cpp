#include "api/FieldList.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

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
    const INT_PTR nFields = fields.GetSize();
    std::size_t nLength = nFields > 0 ? static_cast<std::size_t>(nFields - 1) : 0;
    for (INT_PTR i = 0; i < nFields; ++i)
        nLength += static_cast<std::size_t>(fields[i].GetLength());
    // The line is put together in one buffer (on the stack for the lines the
    // object interface makes) and becomes a string in one step.
    char szLine[512];
    std::vector<char> large;
    char* pLine = szLine;
    if (nLength > sizeof szLine) {
        large.resize(nLength);
        pLine = large.data();
    }
    char* p = pLine;
    for (INT_PTR i = 0; i < nFields; ++i) {
        if (i > 0)
            *p++ = '\t';
        const CString& strField = fields[i];
        const std::size_t n = static_cast<std::size_t>(strField.GetLength());
        std::memcpy(p, strField.GetString(), n);
        p += n;
    }
    return CString(pLine, static_cast<int>(nLength));
}
