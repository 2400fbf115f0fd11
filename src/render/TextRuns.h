// Runs of CP932 text: the stretches of only double-byte or only single-byte
// characters that the ◆String record draws one by one, and the NUL-ended
// copy of a run that libharu reads.
#ifndef VELLPDF_RENDER_TEXTRUNS_H
#define VELLPDF_RENDER_TEXTRUNS_H

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Mbcs.h"

// Calls fnRun(bool bDouble, std::string_view run) for each run of the text in
// order, as SplitText cuts them: the byte after a lead byte belongs to its
// character, and a lead byte that ends the text is left out.
template <class Fn>
inline void ForEachRun(std::string_view text, Fn&& fnRun)
{
    const char* p = text.data();
    const char* pEnd = p + text.size();
    while (p < pEnd) {
        const char* pStart = p;
        bool bDouble = IsLeadByte(static_cast<unsigned char>(*p));
        while (p < pEnd && IsLeadByte(static_cast<unsigned char>(*p)) == bDouble) {
            if (bDouble && pEnd - p < 2) {
                // A lead byte without its second byte ends the text: it is
                // dropped, and with it a run that would hold nothing else.
                pEnd = p;
                break;
            }
            p += bDouble ? 2 : 1;
        }
        if (p == pStart)
            break;
        fnRun(bDouble, std::string_view(pStart, static_cast<std::size_t>(p - pStart)));
    }
}

// The length of the longest run of the text, as ForEachRun cuts them; 0
// for a text without runs.
inline std::size_t LongestRun(std::string_view text)
{
    std::size_t nLongest = 0;
    ForEachRun(text, [&nLongest](bool, std::string_view run) {
        if (run.size() > nLongest)
            nLongest = run.size();
    });
    return nLongest;
}

// True when the text has at least one run: it is not empty and not a lone
// lead byte (any other first byte starts a run).
inline bool HasRuns(std::string_view text)
{
    return !text.empty() && !(text.size() == 1 && IsLeadByte(static_cast<unsigned char>(text[0])));
}

// A NUL-terminated copy of one run for libharu, which reads texts up to
// their NUL; short runs stay on the stack.
class RunText {
public:
    const char* Set(std::string_view run)
    {
        if (run.size() < sizeof m_sz) {
            std::memcpy(m_sz, run.data(), run.size());
            m_sz[run.size()] = '\0';
            return m_sz;
        }
        m_str.assign(run.data(), run.size());
        return m_str.c_str();
    }

private:
    char m_sz[256];
    std::string m_str;
};

#endif
