#include "render/CFieldScanner.h"

#include <cstring>

#include "platform/Mbcs.h"
#include "render/ByteWords.h"
#include "render/FieldSpace.h"
#include "render/SplitFields.h"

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

// The first byte from p on below 0x21 (white space, and control bytes that
// are none), or pEnd.
inline const char* LowByteFrom(const char* p, const char* pEnd)
{
#if VELLPDF_BYTE_WORDS
    while (pEnd - p >= 8) {
        uint64_t nMarks = bytewords::Below(bytewords::Load(p), 0x21);
        if (nMarks)
            return p + bytewords::First(nMarks);
        p += 8;
    }
#endif
    while (p < pEnd && static_cast<unsigned char>(*p) >= 0x21)
        ++p;
    return p;
}

// ReadPlainRecord's pass, with the byte limit of field i from nMaxBytes(i).
template <class MaxBytes>
inline bool ReadPlainFields(std::string_view record, std::string_view* pFields, int nFields, MaxBytes nMaxBytes,
                            int nBlanksField, bool bTabAfterLast, std::string_view& rest)
{
    const char* p = record.data();
    const char* const pEnd = p + record.size();
    for (int i = 0; i < nFields;) {
        const char* const pStart = p;
        const bool bBlanks = i == nBlanksField;
        // A token ends at white space, the blanks field at a tab; control
        // bytes that are no white space belong to either.
        p = LowByteFrom(p, pEnd);
        while (p < pEnd && *p != '\t' && (bBlanks || !IsFieldSpace(*p)))
            p = LowByteFrom(p + 1, pEnd);
        // Empty or too long (as unsigned, 0 - 1 is above any limit); the
        // scanner would also skip white space before the blanks field.
        const std::size_t nBytes = static_cast<std::size_t>(p - pStart);
        if (nBytes - 1 >= nMaxBytes(i) || (bBlanks && IsFieldSpace(*pStart)))
            return false;
        pFields[i] = std::string_view(pStart, nBytes);
        if (++i == nFields && !bTabAfterLast)
            break;
        if (p == pEnd || *p != '\t')
            return false;
        // pStart starts a character (the record's start, or after a tab that
        // does): the tab does too unless an odd number of lead bytes comes
        // right before it, as ForEachField counts them. Bytes below 0x81
        // lead none.
        if (static_cast<unsigned char>(p[-1]) >= 0x81) {
            const char* q = p;
            while (q > pStart && IsLeadByte(static_cast<unsigned char>(q[-1])))
                --q;
            if ((p - q) & 1)
                return false;
        }
        ++p;
    }
    rest = std::string_view(p, static_cast<std::size_t>(pEnd - p));
    return true;
}

// True when the field holds nothing but white space.
bool IsBlankField(std::string_view field)
{
    for (char c : field) {
        if (!IsFieldSpace(c))
            return false;
    }
    return true;
}

}  // namespace

bool ReadPlainRecord(std::string_view record, std::string_view* pFields, int nFields, std::size_t nMaxBytes,
                     int nBlanksField, bool bTabAfterLast, std::string_view& rest)
{
    return ReadPlainFields(
        record, pFields, nFields, [nMaxBytes](int) { return nMaxBytes; }, nBlanksField, bTabAfterLast, rest);
}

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

RecordFault ReadRecord(std::string_view record, const RecordSchema& schema, std::string_view* pFields)
{
    const int nTokens = schema.nTokenFields;
    const bool bTextRequired = schema.text == RecordSchema::Text::Required;
    const FieldSchema* const pSchemaFields = schema.pFields;
    std::string_view rest;
    const bool bPlain = ReadPlainFields(
        record, pFields, nTokens, [pSchemaFields](int i) { return pSchemaFields[i].nMaxBytes; }, schema.nUpToTabField,
        bTextRequired, rest);
    if (!bPlain) {
        CFieldScanner scanner(record);
        for (int i = 0; i < nTokens; ++i) {
            const FieldSchema& field = pSchemaFields[i];
            const RecordFault fault = field.read == FieldRead::UpToTab ? scanner.UpToTab(pFields[i], field.nMaxBytes)
                                                                       : scanner.Token(pFields[i], field.nMaxBytes);
            if (fault != RecordFault::None)
                return fault;
        }
    }
    if (schema.text == RecordSchema::Text::None)
        return RecordFault::None;

    std::string_view& text = pFields[nTokens];
    if (!bTextRequired) {
        // An optional text counts only when the record splits into exactly
        // its fields.
        if (CountTabFields(record, text) != schema.nFields)
            text = std::string_view();
        return RecordFault::None;
    }
    // A required text: the record splits into exactly its fields at tabs.
    // The fields read are the first tab fields of a plain record, and the
    // rest holds the others.
    const int nUpToTab = schema.nUpToTabField;
    int nCount = 0;
    std::string_view upToTabField;
    if (bPlain) {
        if (nUpToTab >= 0)
            upToTabField = pFields[nUpToTab];
        nCount = nTokens + CountTabFields(rest, text);
    } else {
        ForEachField(record, '\t', [&](std::string_view field) {
            if (nCount == nUpToTab)
                upToTabField = field;
            text = field;
            ++nCount;
        });
    }
    // An empty field where the field read up to its tab stands is not seen
    // by the scan, which then takes the following fields one place early:
    // the record is refused instead.
    if (nUpToTab >= 0 && nCount > nUpToTab && IsBlankField(upToTabField))
        return RecordFault::TooFewFields;
    if (nCount != schema.nFields)
        return RecordFault::WrongFieldCount;
    if (text.empty())
        return RecordFault::EmptyText;
    return RecordFault::None;
}
