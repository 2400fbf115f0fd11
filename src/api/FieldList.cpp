#include "api/FieldList.h"

#include <cstdarg>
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
    strField.FormatV(pszFormat, args);
    va_end(args);
    fields.Add(std::move(strField));
}

CString JoinFields(const CStringArray& fields)
{
    CString strLine;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
        if (i > 0)
            strLine += '\t';
        strLine += fields[i];
    }
    return strLine;
}
