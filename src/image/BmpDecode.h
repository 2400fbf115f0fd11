// The Windows bitmap reader: BMP files held in memory, decoded into 8-bit
// RGB samples and, where a file carries one, a plane of alpha values.
//
// Read: the BITMAPCOREHEADER of OS/2 1.x and the BITMAPINFOHEADER family
// (40, 52, 56, 108 and 124 bytes); 1-, 4- and 8-bit palettes, 16-bit
// (5-5-5 or bit fields), 24-bit and 32-bit (BGRX or bit fields); bottom-up
// and top-down rows. Run-length encoded files and files that embed a JPEG or
// PNG image are refused as unsupported. Every header field is bounded
// against the data and the cap before anything is allocated.
//
// Alpha: the alpha mask of a bit-field file, or the fourth byte of a 32-bit
// BI_RGB file. Many programs write 0 there for opaque pixels, so alpha that
// is 0 in every pixel counts as none, as does alpha that is 255 everywhere.
#ifndef VELLPDF_IMAGE_BMPDECODE_H
#define VELLPDF_IMAGE_BMPDECODE_H

#include <cstddef>
#include <cstdint>

#include "image/ImageFile.h"

enum class BmpResult { Ok, Damaged, Unsupported, TooLarge };

struct BmpImage {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    CByteBuffer pRgb;    // nWidth * nHeight * 3 bytes, rows from the top
    CByteBuffer pAlpha;  // nWidth * nHeight bytes, or null when opaque
};

// True for "BM" followed by a file header and the size of a known info
// header: the signature of a BMP file, damaged or not.
bool HasBmpSignature(const uint8_t* pData, std::size_t nSize);

// Decodes the bytes; the decoded RGB and alpha together may take at most
// nMaxDecoded bytes. Unless the result is Ok, ppszWhy (when given) points to
// a few static English words on what is wrong, and image is left empty.
// Whatever the result, pnDecodedBytes (when given) receives the bytes RGB and
// alpha take as the header gives them (0 when no sound header was read).
BmpResult DecodeBmp(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, BmpImage& image,
                    const char** ppszWhy = nullptr, uint64_t* pnDecodedBytes = nullptr);

#endif
