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
// decoded samples of a PNG or BMP file (colour and alpha together, as its
// header gives them) may take at most nMaxDecoded bytes, the cap of one
// image. Failures throw a CImageException pointer: NotImage, Damaged,
// Unsupported or TooLarge, with a reason such as "damaged PNG image: IDAT:
// CRC error".
//
// nRoomLeft is what the document's budget of image bytes has left: an image
// within the cap that needs more (a JPEG file's bytes, the decoded samples of
// the others as the header gives them) returns false, and nothing is
// decoded; true otherwise.
bool DecodeImage(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, uint64_t nRoomLeft,
                 DecodedImage& image);

// The bytes a checked or decoded image holds in the document until it is
// saved: the JPEG file's nFileSize bytes as they are, or the samples and the
// alpha plane.
uint64_t HeldBytes(std::size_t nFileSize, const DecodedImage& image);

#endif
