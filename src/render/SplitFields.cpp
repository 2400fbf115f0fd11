/*
 * Hands each field that ForEachField cuts to a counter or to an array.
 */
#include "render/SplitFields.h"

#include "render/CFieldScanner.h"

int CountTabFields(std::string_view text, std::string_view& lastField)
{
    int nCount = 0;
    ForEachField(text, '\t', [&](std::string_view field) {
        ++nCount;
        // Each field overwrites the one before, so the last stays, as a view into text.
        lastField = field;
    });
    return nCount;
}

void SplitFields(const CString& strSource, CStringArray& result, const CString& strDelimiter)
{
    result.RemoveAll();
    if (strDelimiter.GetLength() != 1)
        return;
    ForEachField(RecordText(strSource), strDelimiter.GetAt(0),
                 [&](std::string_view field) { result.Add(CString(field.data(), static_cast<int>(field.size()))); });
}
