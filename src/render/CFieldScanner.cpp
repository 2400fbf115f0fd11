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

namespace {

// The first byte from p on that is no white space, or pEnd.
inline const char* SkipSpaceFrom(const char* p, const char* pEnd)
{
    while (p < pEnd && IsFieldSpace(*p))
        ++p;
    return p;
}

// The end of the token from p: its first white space byte, a NUL when
// bStopAtNul, or pEnd.
template <bool bStopAtNul>
inline const char* TokenEnd(const char* p, const char* pEnd)
{
    while (p < pEnd) {
#if VELLPDF_BYTE_WORDS
        // White space and NUL lie below 0x21: eight bytes above it are
        // stepped over at once; otherwise on at the first byte below.
        if (pEnd - p >= 8) {
            uint64_t nMarks = bytewords::Below(bytewords::Load(p), 0x21);
            if (!nMarks) {
                p += 8;
                continue;
            }
            p += bytewords::First(nMarks);
        }
#endif
        if (IsFieldSpace(*p) || (bStopAtNul && *p == '\0'))
            break;
        ++p;
    }
    return p;
}

}  // namespace

std::string_view LeadingToken(const CString& strLine)
{
    const char* p = strLine.GetString();
    const char* pEnd = p + strLine.GetLength();
    // A NUL is no white space: one before the token ends the record there,
    // and the token is empty.
    p = SkipSpaceFrom(p, pEnd);
    return std::string_view(p, static_cast<std::size_t>(TokenEnd<true>(p, pEnd) - p));
}

// The scans walk local pointers: bytes read through m_p could otherwise
// alias m_p itself, and the compiler would store it after every byte.
void CFieldScanner::SkipSpace()
{
    m_p = SkipSpaceFrom(m_p, m_end);
}

RecordFault CFieldScanner::Token(std::string_view& field, std::size_t nMaxBytes)
{
    const char* pStart = SkipSpaceFrom(m_p, m_end);
    m_p = TokenEnd<false>(pStart, m_end);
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
    // Token's steps, with the position kept in a register across the fields.
    const char* p = m_p;
    const char* const pEnd = m_end;
    RecordFault fault = RecordFault::None;
    for (int i = 0; i < nCount; ++i) {
        const char* pStart = SkipSpaceFrom(p, pEnd);
        p = TokenEnd<false>(pStart, pEnd);
        if (p == pStart) {
            fault = RecordFault::TooFewFields;
            break;
        }
        pFields[i] = std::string_view(pStart, static_cast<std::size_t>(p - pStart));
        if (pFields[i].size() > nMaxBytes) {
            fault = RecordFault::FieldTooLong;
            break;
        }
    }
    m_p = p;
    return fault;
}
