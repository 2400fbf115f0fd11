/*
 * Implements a byte string on top of a standard string member. A null pointer counts as empty text
 * and a length of zero or less as no bytes, so neither is handed on to that member.
 */
#include <vellpdf/CString.h>

#include <cstdio>
#include <string.h>
#include <vector>

#include <vellpdf/CException.h>

// The members are constructed from the bytes directly: cheaper than
// assigning to an empty string, and record fields make many of these.
CString::CString(const char* psz) : m_str(psz ? psz : "") {}

// pch needs no terminator, and zero bytes within nLength are kept.
CString::CString(const char* pch, int nLength)
    : m_str(pch && nLength > 0 ? pch : "", pch && nLength > 0 ? static_cast<std::size_t>(nLength) : 0)
{
}

CString& CString::operator=(const char* psz)
{
    if (psz)
        m_str.assign(psz);
    else
        m_str.clear();
    return *this;
}

// Growing to the capacity does not reallocate, so the wipe covers the very buffer that held the
// text. explicit_bzero is not optimized away, even though the string is cleared right after.
void CString::SecureEmpty()
{
    // Over the whole capacity: a longer value held earlier may linger
    // beyond the current end.
    m_str.resize(m_str.capacity());
    ::explicit_bzero(&m_str[0], m_str.size());
    m_str.clear();
}

char CString::GetAt(int nIndex) const
{
    // An index equal to the length is refused too, so the terminator cannot be read through here.
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_str.size())
        throw new CInvalidArgException();
    return m_str[static_cast<std::size_t>(nIndex)];
}

CString& CString::operator+=(const CString& str)
{
    m_str += str.m_str;
    return *this;
}

CString& CString::operator+=(const char* psz)
{
    if (psz)
        m_str += psz;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}

void CString::Append(const char* pch, int nLength)
{
    if (pch && nLength > 0)
        m_str.append(pch, static_cast<std::size_t>(nLength));
}

void CString::Preallocate(int nLength)
{
    if (nLength > 0)
        m_str.reserve(static_cast<std::size_t>(nLength));
}

// Null or a length below 1 empties the string, whereas Append leaves it unchanged in that case.
void CString::SetString(const char* pch, int nLength)
{
    if (pch && nLength > 0)
        m_str.assign(pch, static_cast<std::size_t>(nLength));
    else
        m_str.clear();
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args)
{
    m_str.clear();
    if (!pszFormat)
        return;
    char buf[256];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it runs on a copy and args stays fresh
    // for a second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, pszFormat, copy);
    va_end(copy);
    if (n < 0)
        return;
    // n leaves out the terminator: 255 characters still fit buf, while 256 take the second pass
    // into 257 bytes.
    if (static_cast<std::size_t>(n) < sizeof buf) {
        m_str.assign(buf, static_cast<std::size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), pszFormat, args);
    m_str.assign(big.data(), static_cast<std::size_t>(n));
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
