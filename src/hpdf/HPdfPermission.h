// The P entry of an encrypted PDF, the bits of what it allows, for a
// permission as the writer takes it: a set of libharu's flags
// (HPDF_ENABLE_PRINT, _EDIT_ALL, _COPY, _EDIT; any other bit is kept as it
// is) or -1 for libharu's default. Both kinds of encryption grant what these
// bits say: libharu writes them for RC4 as they are, and the AES-256 output
// asks libqpdf for the same rights.
#ifndef VELLPDF_HPDF_HPDFPERMISSION_H
#define VELLPDF_HPDF_HPDFPERMISSION_H

#include <cstdint>

#include <hpdf.h>
#include <hpdf_encrypt.h>

// Bits of the P entry, numbered from 1 for the lowest.
constexpr uint32_t HPdfPermissionBit(int nBit)
{
    return uint32_t(1) << (nBit - 1);
}

// Bits 1 and 2 must be 0, bits 7, 8 and 13 to 32 must be 1; bit 12 allows
// printing at full quality, which revision 3 tells apart from bit 3 (any
// printing, low quality only without bit 12): where printing is allowed, it
// is at full quality. libharu's default allows everything.
constexpr uint32_t HPdfPermissionEntry(int nPermission)
{
    constexpr uint32_t kReservedZeroBits = 0x00000003u;
    constexpr uint32_t kReservedOneBits = 0xFFFFF0C0u;
    constexpr uint32_t kDefault =
        HPDF_ENABLE_PRINT | HPDF_ENABLE_EDIT_ALL | HPDF_ENABLE_COPY | HPDF_ENABLE_EDIT | HPDF_PERMISSION_PAD;
    if (nPermission == -1)
        return kDefault;
    uint32_t nBits = static_cast<uint32_t>(nPermission);
    nBits = (nBits & ~kReservedZeroBits) | kReservedOneBits;
    if (nBits & HPdfPermissionBit(3))
        nBits |= HPdfPermissionBit(12);
    return nBits;
}

#endif
