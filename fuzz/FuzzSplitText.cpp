// Fuzz target: the split of a ◆String text into single- and double-byte
// runs. The runs must be non-empty, alternate in kind, and join back into the
// text less at most one cut-off lead byte at its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Mbcs.h"
#include "render/CPdfItemString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    std::string text(reinterpret_cast<const char*>(pData), nSize);
    text = text.substr(0, text.find('\0'));

    CPdfItemString::CStrPartArray parts;
    CPdfItemString::SplitText(CString(text.data(), static_cast<int>(text.size())), parts);

    std::string joined;
    for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
        const CPdfItemString::CStrPart& part = parts[i];
        if (part.m_strText.IsEmpty())
            std::abort();
        if (i > 0 && part.m_bDoubleByte == parts[i - 1].m_bDoubleByte)
            std::abort();
        if (part.m_bDoubleByte != (IsLeadByte(static_cast<unsigned char>(part.m_strText.GetAt(0))) ? 1 : 0))
            std::abort();
        joined.append(part.m_strText.GetString(), static_cast<std::size_t>(part.m_strText.GetLength()));
    }
    if (joined != text && joined + text.back() != text)
        std::abort();
    return 0;
}
