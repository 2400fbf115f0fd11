// Splitting a CP932 text at a one-byte delimiter.
//
// The byte after a CP932 lead byte belongs to its character and is never
// taken for the delimiter. k delimiters give k + 1 fields; the empty text
// gives one empty field. A lead byte that ends the text stays in the last
// field.
#ifndef VELLPDF_RENDER_SPLITFIELDS_H
#define VELLPDF_RENDER_SPLITFIELDS_H

#include <cstddef>
#include <cstring>
#include <string_view>

#include <vellpdf/CString.h>
#include <vellpdf/CStringArray.h>

#include "platform/Mbcs.h"

// Calls fnField(std::string_view) for each field of text split at chDelimiter,
// in order. The delimiter must not be a lead byte (then nothing is called).
//
// The delimiter bytes are found with memchr. Whether one of them starts a
// character, or is the second byte of one, follows from the lead bytes right
// before it: searching from the start of a character p, the first delimiter
// byte t is preceded by k lead bytes (counted back no further than p), and
// the byte before those, if it is at p or beyond, is no lead byte, so the
// first of the k starts a character. They pair off from there: t starts a
// character when k is even, and is the second byte of the last one when k
// is odd. Either way the search goes on from t + 1, which starts a character.
template <class Fn>
void ForEachField(std::string_view text, char chDelimiter, Fn&& fnField)
{
    if (IsLeadByte(static_cast<unsigned char>(chDelimiter)))
        return;
    const char* const pEnd = text.data() + text.size();
    const char* pStart = text.data();
    const char* p = pStart;
    while (p < pEnd) {
        const void* pFound = std::memchr(p, chDelimiter, static_cast<std::size_t>(pEnd - p));
        if (!pFound)
            break;
        const char* t = static_cast<const char*>(pFound);
        const char* q = t;
        while (q > p && IsLeadByte(static_cast<unsigned char>(q[-1])))
            --q;
        if (((t - q) & 1) == 0) {
            fnField(std::string_view(pStart, static_cast<std::size_t>(t - pStart)));
            pStart = t + 1;
        }
        p = t + 1;
    }
    fnField(std::string_view(pStart, static_cast<std::size_t>(pEnd - pStart)));
}

// Number of tab-separated fields of a record, and its last field.
int CountTabFields(std::string_view text, std::string_view& lastField);

// Empties result and fills it with the fields of strSource (up to its first
// NUL) split at strDelimiter, which must be exactly one byte that is not a
// lead byte; otherwise result stays empty.
void SplitFields(const CString& strSource, CStringArray& result, const CString& strDelimiter);

#endif
