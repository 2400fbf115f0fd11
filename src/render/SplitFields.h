// Splitting a CP932 text at a one-byte delimiter.
//
// The byte after a CP932 lead byte belongs to its character and is never
// taken for the delimiter. k delimiters give k + 1 fields; the empty text
// gives one empty field. A lead byte that ends the text stays in the last
// field.
#ifndef VELLPDF_RENDER_SPLITFIELDS_H
#define VELLPDF_RENDER_SPLITFIELDS_H

#include <cstddef>
#include <string_view>

#include <vellpdf/CString.h>
#include <vellpdf/CStringArray.h>

#include "platform/Mbcs.h"

// Calls fnField(std::string_view) for each field of text split at chDelimiter,
// in order. The delimiter must not be a lead byte (then nothing is called).
template <class Fn>
void ForEachField(std::string_view text, char chDelimiter, Fn&& fnField)
{
    if (IsLeadByte(static_cast<unsigned char>(chDelimiter)))
        return;
    const char* p = text.data();
    const char* pEnd = p + text.size();
    const char* pStart = p;
    const unsigned char uDelimiter = static_cast<unsigned char>(chDelimiter);
    // Before the last byte, a lead byte always has its second byte.
    const char* pLast = p < pEnd ? pEnd - 1 : pEnd;
    while (p < pLast) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == uDelimiter) {
            // Never the second byte of a character: those are stepped over.
            fnField(std::string_view(pStart, static_cast<std::size_t>(p - pStart)));
            pStart = ++p;
        } else {
            p += kCp932CharBytes.n[c];
        }
    }
    // The last byte, when it starts a character: a lead byte there has none
    // to follow and stays in the last field.
    if (p < pEnd && static_cast<unsigned char>(*p) == uDelimiter) {
        fnField(std::string_view(pStart, static_cast<std::size_t>(p - pStart)));
        pStart = pEnd;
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
