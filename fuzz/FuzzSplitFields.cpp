// Fuzz target: SplitFields over arbitrary bytes. The first byte is the
// delimiter; the fields must join back into the source, and must be those of
// a plain byte-by-byte walk that lets a lead byte take the byte after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <vellpdf/CStringArray.h>

#include "platform/Mbcs.h"
#include "render/SplitFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0)
        return 0;
    char chDelimiter = static_cast<char>(pData[0]);
    std::string source(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    source = source.substr(0, source.find('\0'));

    CStringArray fields;
    SplitFields(CString(source.data(), static_cast<int>(source.size())), fields, CString(&chDelimiter, 1));
    if (chDelimiter == '\0' || IsLeadByte(static_cast<unsigned char>(chDelimiter))) {
        if (fields.GetSize() != 0 && chDelimiter != '\0')
            std::abort();
        return 0;
    }
    std::vector<std::string> expected(1);
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(source[i]))) {
            expected.back() += source[i];
            if (i + 1 < source.size())
                expected.back() += source[++i];
        } else if (source[i] == chDelimiter) {
            expected.emplace_back();
        } else {
            expected.back() += source[i];
        }
    }
    if (fields.GetSize() != static_cast<INT_PTR>(expected.size()))
        std::abort();
    std::string joined;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
        if (i > 0)
            joined += chDelimiter;
        std::string field(fields[i].GetString(), static_cast<std::size_t>(fields[i].GetLength()));
        if (field != expected[static_cast<std::size_t>(i)])
            std::abort();
        joined += field;
    }
    if (joined != source)
        std::abort();
    return 0;
}
