/*
 * Collects views of the fields of one line, then joins them in a buffer measured beforehand. Text
 * fields view the caller's bytes, while number fields view digits kept in the object itself, so a
 * copy's views would point into the first object.
 */
#include "api/RecordLine.h"

#include <charconv>
#include <cstring>
#include <vector>

RecordLine::RecordLine(const RecordSchema& schema) : m_schema(schema)
{
    m_fields[0] = schema.keyword;
}

void RecordLine::Set(int nField, const char* pszText)
{
    m_fields[nField] = pszText ? std::string_view(pszText) : std::string_view();
    // Place nTokenFields is the text. Setting it, even to null, marks it as present, so Join then
    // writes an empty last field.
    if (nField == m_schema.nTokenFields)
        m_bTextSet = true;
}

void RecordLine::Set(int nField, const CString& strText)
{
    m_fields[nField] = std::string_view(strText.GetString(), static_cast<std::size_t>(strText.GetLength()));
    if (nField == m_schema.nTokenFields)
        m_bTextSet = true;
}

void RecordLine::SetNumber(int nField, int n)
{
    // Each place has its own digits, so a later number does not overwrite what an earlier view
    // shows.
    char* const pDigits = m_digits[nField];
    const std::to_chars_result r = std::to_chars(pDigits, pDigits + sizeof m_digits[nField], n);
    m_fields[nField] = std::string_view(pDigits, static_cast<std::size_t>(r.ptr - pDigits));
    if (nField == m_schema.nTokenFields)
        m_bTextSet = true;
}

CString RecordLine::Join() const
{
    int nFields = m_schema.nFields;
    if (m_schema.text == RecordSchema::Text::Optional && !m_bTextSet)
        --nFields;
    // One tab fewer than fields: three fields of 7, 1 and 2 bytes need 2 + 10 = 12 bytes.
    std::size_t nLength = static_cast<std::size_t>(nFields - 1);
    for (int i = 0; i < nFields; ++i)
        nLength += m_fields[i].size();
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
    for (int i = 0; i < nFields; ++i) {
        if (i > 0)
            *p++ = '\t';
        const std::string_view field = m_fields[i];
        // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
        if (!field.empty())
            std::memcpy(p, field.data(), field.size());
        p += field.size();
    }
    return CString(pLine, static_cast<int>(nLength));
}
