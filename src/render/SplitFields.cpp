#include "render/SplitFields.h"

#include "render/CFieldScanner.h"

int CountTabFields(std::string_view text, std::string_view& lastField)
{
    int nCount = 0;
    ForEachField(text, '\t', [&](std::string_view field) {
        ++nCount;
        lastField = field;
    });
    return nCount;
}

bool CountTabFieldsAfter(std::string_view text, const std::string_view* pFields, int nFields, int& nCount,
                         std::string_view& lastField)
{
    const char* p = text.data();
    const char* const pEnd = p + text.size();
    for (int i = 0; i < nFields; ++i) {
        const std::string_view field = pFields[i];
        if (field.data() != p)
            return false;
        const char* const pTab = p + field.size();
        if (pTab >= pEnd || *pTab != '\t')
            return false;
        // p starts a character: the tab does too when an even number of
        // lead bytes (counted back no further than p) comes before it, as in
        // ForEachField.
        const char* q = pTab;
        while (q > p && IsLeadByte(static_cast<unsigned char>(q[-1])))
            --q;
        if ((pTab - q) & 1)
            return false;
        p = pTab + 1;
    }
    nCount = nFields + CountTabFields(std::string_view(p, static_cast<std::size_t>(pEnd - p)), lastField);
    return true;
}

void SplitFields(const CString& strSource, CStringArray& result, const CString& strDelimiter)
{
    result.RemoveAll();
    if (strDelimiter.GetLength() != 1)
        return;
    ForEachField(RecordText(strSource), strDelimiter.GetAt(0),
                 [&](std::string_view field) { result.Add(CString(field.data(), static_cast<int>(field.size()))); });
}
