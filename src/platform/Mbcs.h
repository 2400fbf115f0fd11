// CP932 byte classes, independent of the process locale.
#ifndef VELLPDF_PLATFORM_MBCS_H
#define VELLPDF_PLATFORM_MBCS_H

// TRUE for a byte that leads a two-byte CP932 character: 0x81-0x9F, 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

#endif
