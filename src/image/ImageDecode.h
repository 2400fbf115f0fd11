// The image formats a ◆BMPImage record may name, told apart by their
// signatures (never by the file name): JPEG, embedded as it is once its
// header is checked; PNG and Windows BMP, decoded into 8-bit samples and an
// optional alpha plane.
#ifndef VELLPDF_IMAGE_IMAGEDECODE_H
#define VELLPDF_IMAGE_IMAGEDECODE_H

#include <cstddef>
#include <cstdint>

#include "image/ImageFile.h"

struct DecodedImage {
    enum Kind { Jpeg, Raw };
    Kind kind = Jpeg;
    // Raw only: the pixels, rows from the top, 8 bits per sample.
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    unsigned nComponents = 0;  // 1 (grey) or 3 (RGB)
    CByteBuffer pSamples;      // nWidth * nHeight * nComponents bytes
    CByteBuffer pAlpha;        // nWidth * nHeight bytes; null when opaque
};

// Checks and decodes the bytes of an image file. A JPEG file needs nothing
// decoded: image.kind is Jpeg and the bytes themselves are embedded. The
// decoded samples of a PNG or BMP file (colour and alpha together) may take
// at most nMaxDecoded bytes. Failures throw a CImageException pointer:
// NotImage, Damaged, Unsupported or TooLarge, with a reason such as
// "damaged PNG image: IDAT: CRC error".
void DecodeImage(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, DecodedImage& image);

#endif
