// CP932 byte classes, independent of the process locale.
#ifndef VELLPDF_PLATFORM_MBCS_H
#define VELLPDF_PLATFORM_MBCS_H

// TRUE for a byte that leads a two-byte CP932 character: 0x81-0x9F, 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The bytes of the character that starts with byte c: 2 for a lead byte,
// 1 for any other. A table, for loops that walk long texts.
struct Cp932CharBytes {
    unsigned char n[256];
    constexpr Cp932CharBytes() : n()
    {
        for (int c = 0; c < 256; ++c)
            n[c] = IsLeadByte(static_cast<unsigned char>(c)) ? 2 : 1;
    }
};
inline constexpr Cp932CharBytes kCp932CharBytes{};

#endif
