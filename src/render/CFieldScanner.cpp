#include "render/CFieldScanner.h"

#include <cstring>

#include "render/ByteWords.h"
#include "render/FieldSpace.h"

std::string_view RecordText(const CString& strLine)
{
    const char* p = strLine.GetString();
    std::size_t n = static_cast<std::size_t>(strLine.GetLength());
    const void* pNul = std::memchr(p, '\0', n);
    if (pNul)
        n = static_cast<std::size_t>(static_cast<const char*>(pNul) - p);
    return std::string_view(p, n);
}

// The loops walk a local pointer: bytes read through m_p could otherwise
// alias m_p itself, and the compiler would store it after every byte.
void CFieldScanner::SkipSpace()
{
    const char* p = m_p;
    while (p < m_end && IsFieldSpace(*p))
        ++p;
    m_p = p;
}

RecordFault CFieldScanner::Token(std::string_view& field, std::size_t nMaxBytes)
{
    SkipSpace();
    const char* pStart = m_p;
    const char* p = m_p;
    while (p < m_end) {
#if VELLPDF_BYTE_WORDS
        // White space lies below 0x21: eight bytes above it are stepped over
        // at once; otherwise on at the first byte below.
        if (m_end - p >= 8) {
            uint64_t nMarks = bytewords::Below(bytewords::Load(p), 0x21);
            if (!nMarks) {
                p += 8;
                continue;
            }
            p += bytewords::First(nMarks);
        }
#endif
        if (IsFieldSpace(*p))
            break;
        ++p;
    }
    m_p = p;
    if (m_p == pStart)
        return RecordFault::TooFewFields;
    field = std::string_view(pStart, static_cast<std::size_t>(m_p - pStart));
    return field.size() > nMaxBytes ? RecordFault::FieldTooLong : RecordFault::None;
}

RecordFault CFieldScanner::UpToTab(std::string_view& field, std::size_t nMaxBytes)
{
    SkipSpace();
    const char* pStart = m_p;
    const void* pTab = std::memchr(m_p, '\t', static_cast<std::size_t>(m_end - m_p));
    m_p = pTab ? static_cast<const char*>(pTab) : m_end;
    if (m_p == pStart)
        return RecordFault::TooFewFields;
    field = std::string_view(pStart, static_cast<std::size_t>(m_p - pStart));
    return field.size() > nMaxBytes ? RecordFault::FieldTooLong : RecordFault::None;
}

RecordFault CFieldScanner::Tokens(std::string_view* pFields, int nCount, std::size_t nMaxBytes)
{
    for (int i = 0; i < nCount; ++i) {
        RecordFault fault = Token(pFields[i], nMaxBytes);
        if (fault != RecordFault::None)
            return fault;
    }
    return RecordFault::None;
}
