// CString: a byte string (CP932 text) with value semantics.
#ifndef VELLPDF_CSTRING_H
#define VELLPDF_CSTRING_H

#include <cstdarg>
#include <string>

#include "Export.h"
#include "Types.h"

class VELLPDF_API CString {
public:
    CString() = default;
    // A null pointer gives the empty string.
    CString(const char* psz);  // NOLINT(google-explicit-constructor)
    CString(const char* pch, int nLength);
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* psz);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty() ? TRUE : FALSE; }
    void Empty() { m_str.clear(); }
    // Empties the string after overwriting every byte it holds: for
    // passwords, so that no copy stays in freed memory.
    void SecureEmpty();

    // Byte at nIndex; throws CInvalidArgException* when out of range.
    char GetAt(int nIndex) const;

    operator const char*() const { return m_str.c_str(); }  // NOLINT(google-explicit-constructor)
    const char* GetString() const { return m_str.c_str(); }

    CString& operator+=(const CString& str);
    CString& operator+=(const char* psz);
    CString& operator+=(char ch);
    // Appends nLength bytes from pch (none when nLength <= 0 or pch is null).
    void Append(const char* pch, int nLength);
    // Makes room for nLength bytes, so that appending up to that length
    // allocates no more.
    void Preallocate(int nLength);
    // Makes the string the nLength bytes at pch (empty when nLength <= 0 or
    // pch is null), keeping the memory it already has where they fit.
    void SetString(const char* pch, int nLength);

    // printf-style formatting into this string (C locale rules for %d).
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* pszFormat, va_list args);

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }

    friend VELLPDF_API CString operator+(const CString& a, const CString& b);
    friend VELLPDF_API CString operator+(const CString& a, const char* b);
    friend VELLPDF_API CString operator+(const char* a, const CString& b);

private:
    std::string m_str;
};

#endif
