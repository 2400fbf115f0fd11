#include "InputLines.h"

#include <cstring>

namespace vellcli {

void CInputLines::Assign(std::string&& bytes)
{
    m_bytes = std::move(bytes);
    m_lines.clear();
    const char* pBegin = m_bytes.data();
    const char* pEnd = pBegin + m_bytes.size();
    const char* p = pBegin;
    while (p < pEnd) {
        const char* pLf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        const char* pLineEnd = pLf ? pLf : pEnd;
        std::size_t nLength = static_cast<std::size_t>(pLineEnd - p);
        if (nLength > 0 && p[nLength - 1] == '\r')
            --nLength;
        m_lines.push_back({static_cast<std::size_t>(p - pBegin), nLength});
        p = pLf ? pLf + 1 : pEnd;
    }
}

void CInputLines::DropFront(std::size_t nIndex, std::size_t nBytes)
{
    Place& place = m_lines[nIndex];
    if (nBytes > place.nLength)
        nBytes = place.nLength;
    place.nStart += nBytes;
    place.nLength -= nBytes;
}

bool CInputLines::Replace(std::size_t nIndex, std::string_view text)
{
    Place& place = m_lines[nIndex];
    if (text.size() > place.nLength)
        return false;
    std::memmove(&m_bytes[place.nStart], text.data(), text.size());
    place.nLength = text.size();
    return true;
}

VellPDFToolsLines CInputLines::ForLibrary() const
{
    VellPDFToolsLines lines;
    lines.pContext = const_cast<CInputLines*>(this);
    lines.nCount = static_cast<long>(m_lines.size());
    lines.pfnGetLine = &GetLine;
    return lines;
}

const char* CInputLines::GetLine(void* pContext, long nIndex, long* pnLength)
{
    const auto* pLines = static_cast<const CInputLines*>(pContext);
    std::string_view line = pLines->Line(static_cast<std::size_t>(nIndex));
    *pnLength = static_cast<long>(line.size());
    return line.data();
}

}  // namespace vellcli
