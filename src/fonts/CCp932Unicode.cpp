/*
 * Converts one CP932 code to Unicode: the override table is asked first, then the shared iconv
 * converter under its lock. 0 means no character.
 */
#include "fonts/CCp932Unicode.h"

#include <iconv.h>

#include <mutex>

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

// iconv_open reports failure with this value, not with null.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// The converter of the process and its lock.
struct SharedConverter {
    std::mutex mutex;
    iconv_t cd = iconv_open("UTF-32BE", "CP932");
};

// A local static is initialised once even when threads arrive together, so iconv_open runs a
// single time.
SharedConverter& Converter()
{
    // Never destroyed: a write on another thread may still convert while
    // the process exits.
    static SharedConverter* s_pConverter = new SharedConverter();
    return *s_pConverter;
}

}  // namespace

uint32_t CCp932Unicode::JisCharacter(uint16_t nCode)
{
    for (const Override& o : kJisCharacters) {
        if (o.nCode == nCode)
            return o.nUnicode;
    }
    return 0;
}

uint32_t CCp932Unicode::ToUnicode(uint16_t nCode)
{
    if (const uint32_t nJis = JisCharacter(nCode))
        return nJis;
    char in[2];
    std::size_t nIn = 0;
    // The lead byte goes first: 0x82A0 becomes 0x82, 0xA0, while 0x41 is a single byte.
    if (nCode > 0xFF)
        in[nIn++] = static_cast<char>(nCode >> 8);
    in[nIn++] = static_cast<char>(nCode & 0xFF);
    unsigned char out[8];
    char* pIn = in;
    char* pOut = reinterpret_cast<char*>(out);
    std::size_t nOut = sizeof out;

    SharedConverter& converter = Converter();
    // Held from the reset through the conversion, because both work on the state of the shared
    // converter.
    std::lock_guard<std::mutex> lock(converter.mutex);
    if (converter.cd == kNoIconv)
        return 0;
    // Back to the initial state, then the one character.
    iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
    // All input must be used and exactly one 4-byte character produced. The buffer has room for
    // two, so a longer result is noticed and refused.
    if (iconv(converter.cd, &pIn, &nIn, &pOut, &nOut) == static_cast<std::size_t>(-1) || nIn != 0 ||
        sizeof out - nOut != 4)
        return 0;
    // UTF-32BE puts the highest byte first: 00 00 30 42 gives 0x3042.
    return (uint32_t(out[0]) << 24) | (uint32_t(out[1]) << 16) | (uint32_t(out[2]) << 8) | out[3];
}
