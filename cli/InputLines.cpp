/*
 * Cuts one buffer of bytes into lines without copying them: Assign notes an offset and a length
 * for each line in two parallel vectors, and the other methods work through those. DropFront and
 * Replace change a line within its own place, so the offsets of its neighbours stay right.
 * ForLibrary wraps the object as a callback with a context, and GetLine answers from the same
 * vectors.
 */
#include "InputLines.h"

#include <cstring>

namespace vellcli {

void CInputLines::Assign(std::string&& bytes)
{
    m_bytes = std::move(bytes);
    m_starts.clear();
    m_lengths.clear();
    const char* pBegin = m_bytes.data();
    const char* pEnd = pBegin + m_bytes.size();
    // Counted first, so that the places take no more room than they need.
    std::size_t nLines = 0;
    // For "ab\n\ncd" this counts three: the search goes on at offsets 3 and 4, then finds no LF
    // and jumps to the end.
    for (const char* p = pBegin; p < pEnd; ++nLines) {
        const void* pLf = std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p));
        p = pLf ? static_cast<const char*>(pLf) + 1 : pEnd;
    }
    m_starts.reserve(nLines);
    m_lengths.reserve(nLines);
    for (const char* p = pBegin; p < pEnd;) {
        const char* pLf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        const char* pLineEnd = pLf ? pLf : pEnd;
        std::size_t nLength = static_cast<std::size_t>(pLineEnd - p);
        // One CR at most goes, also from a last line that has no LF.
        if (nLength > 0 && p[nLength - 1] == '\r')
            --nLength;
        // Longer than any line the library takes (INT_MAX): the reader
        // refuses it by its length.
        if (nLength > UINT32_MAX)
            nLength = UINT32_MAX;
        m_starts.push_back(static_cast<std::size_t>(p - pBegin));
        m_lengths.push_back(static_cast<std::uint32_t>(nLength));
        p = pLf ? pLf + 1 : pEnd;
    }
}

void CInputLines::DropFront(std::size_t nIndex, std::size_t nBytes)
{
    // Clamped, so that the unsigned length cannot wrap below zero.
    if (nBytes > m_lengths[nIndex])
        nBytes = m_lengths[nIndex];
    m_starts[nIndex] += nBytes;
    m_lengths[nIndex] -= static_cast<std::uint32_t>(nBytes);
}

bool CInputLines::Replace(std::size_t nIndex, std::string_view text)
{
    if (text.size() > m_lengths[nIndex])
        return false;
    // text may be a view into this same buffer, which memmove allows and memcpy would not.
    std::memmove(&m_bytes[m_starts[nIndex]], text.data(), text.size());
    m_lengths[nIndex] = static_cast<std::uint32_t>(text.size());
    return true;
}

VellPDFToolsLines CInputLines::ForLibrary() const
{
    VellPDFToolsLines lines;
    lines.pContext = const_cast<CInputLines*>(this);
    lines.nCount = static_cast<long>(m_starts.size());
    lines.pfnGetLine = &GetLine;
    return lines;
}

const char* CInputLines::GetLine(void* pContext, long nIndex, long* pnLength)
{
    const auto* pLines = static_cast<const CInputLines*>(pContext);
    // The line is not NUL-terminated, so its end is known by the length alone.
    std::string_view line = pLines->Line(static_cast<std::size_t>(nIndex));
    *pnLength = static_cast<long>(line.size());
    return line.data();
}

}  // namespace vellcli
