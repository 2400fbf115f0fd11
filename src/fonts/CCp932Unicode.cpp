#include "fonts/CCp932Unicode.h"

#include <iconv.h>

namespace {

struct Override {
    uint16_t nCode;
    uint32_t nUnicode;
};

const Override kJisCharacters[] = {
    {0x815C, 0x2014},
    {0x8160, 0x301C},
    {0x8161, 0x2016},
    {0x817C, 0x2212},
};

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

}  // namespace

CCp932Unicode::CCp932Unicode() : m_pIconv(iconv_open("UTF-32BE", "CP932")) {}

CCp932Unicode::~CCp932Unicode()
{
    if (static_cast<iconv_t>(m_pIconv) != kNoIconv)
        iconv_close(static_cast<iconv_t>(m_pIconv));
}

uint32_t CCp932Unicode::ToUnicode(uint16_t nCode)
{
    for (const Override& o : kJisCharacters) {
        if (o.nCode == nCode)
            return o.nUnicode;
    }
    iconv_t cd = static_cast<iconv_t>(m_pIconv);
    if (cd == kNoIconv)
        return 0;
    char in[2];
    std::size_t nIn = 0;
    if (nCode > 0xFF)
        in[nIn++] = static_cast<char>(nCode >> 8);
    in[nIn++] = static_cast<char>(nCode & 0xFF);
    unsigned char out[8];
    char* pIn = in;
    char* pOut = reinterpret_cast<char*>(out);
    std::size_t nOut = sizeof out;
    // Back to the initial state, then the one character.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<std::size_t>(-1) || nIn != 0 || sizeof out - nOut != 4)
        return 0;
    return (uint32_t(out[0]) << 24) | (uint32_t(out[1]) << 16) | (uint32_t(out[2]) << 8) | out[3];
}
