/*
 * Picks the decoder for an image by its signature and brings the outcome into one form, a
 * DecodedImage. DecodeImage passes a JPEG file on as it is after a check, while PNG and BMP data
 * go to decoders that get the smaller of two limits: the cap per image and the room left. When a
 * decoder reports too large, TooLargeForRoom works out which limit was broken, since only a lack
 * of room returns false. Other failures are thrown as pointers to exceptions allocated with new.
 * HeldBytes then gives the size an accepted image takes up.
 */
#include "image/ImageDecode.h"

#include <cinttypes>
#include <cstdio>

#include "image/BmpDecode.h"
#include "image/ImageFault.h"
#include "image/JpegCheck.h"
#include "image/PngDecode.h"

namespace {

// Text beyond 191 characters is cut. Because this never returns, the switch cases that end with it
// need no break.
[[noreturn]] void Throw(ImageFault fault, const char* pszKind, const char* pszWhy)
{
    char szReason[192];
    std::snprintf(szReason, sizeof szReason, "%s: %s", pszKind, pszWhy);
    throw new CImageException(fault, szReason);
}

[[noreturn]] void ThrowTooLarge(uint64_t nMaxDecoded)
{
    char szReason[96];
    std::snprintf(szReason, sizeof szReason, "image larger than %" PRIu64 " bytes when decoded", nMaxDecoded);
    throw new CImageException(ImageFault::TooLarge, szReason);
}

// The limit a decoder is given: the cap of one image, or the room the
// document has left when that is less.
uint64_t DecodeLimit(uint64_t nMaxDecoded, uint64_t nRoomLeft)
{
    return nRoomLeft < nMaxDecoded ? nRoomLeft : nMaxDecoded;
}

// After a decoder found the image too large for its limit: an image over
// the cap (or one the decoder had no memory for) throws; one within the cap
// was too large for the room left, and nothing was decoded.
bool TooLargeForRoom(uint64_t nDecodedBytes, uint64_t nMaxDecoded, uint64_t nRoomLeft)
{
    // With a cap of 100 and room for 40, the decoder's limit is 40: 120 bytes throw and 60 return
    // false. 30 bytes fit both limits, so the decoder must have run out of memory, and that throws
    // too.
    if (nDecodedBytes > nMaxDecoded || nDecodedBytes <= nRoomLeft)
        ThrowTooLarge(nMaxDecoded);
    return false;
}

bool DecodePng(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, uint64_t nRoomLeft, DecodedImage& image)
{
    VellPngImage png;
    char szMessage[128];
    uint64_t nDecodedBytes = 0;
    switch (VellPngDecode(pData, nSize, DecodeLimit(nMaxDecoded, nRoomLeft), &png, szMessage, sizeof szMessage,
                          &nDecodedBytes)) {
    case kVellPngOk:
        break;
    case kVellPngTooLarge:
        return TooLargeForRoom(nDecodedBytes, nMaxDecoded, nRoomLeft);
    case kVellPngNoMemory:
        throw new CMemoryException();
    default:
        Throw(ImageFault::Damaged, "damaged PNG image", szMessage[0] ? szMessage : "no details");
    }
    image.kind = DecodedImage::Raw;
    image.nWidth = png.width;
    image.nHeight = png.height;
    image.nComponents = png.components;
    // The image takes over both buffers; a null alpha stays null and means opaque.
    image.pSamples.reset(png.samples);
    image.pAlpha.reset(png.alpha);
    return true;
}

bool DecodeBmpImage(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, uint64_t nRoomLeft,
                    DecodedImage& image)
{
    BmpImage bmp;
    const char* pszWhy = "no details";
    uint64_t nDecodedBytes = 0;
    switch (DecodeBmp(pData, nSize, DecodeLimit(nMaxDecoded, nRoomLeft), bmp, &pszWhy, &nDecodedBytes)) {
    case BmpResult::Ok:
        break;
    case BmpResult::TooLarge:
        // Also reached when DecodeBmp could not allocate its buffers; the size then lies within
        // both limits, so this throws.
        return TooLargeForRoom(nDecodedBytes, nMaxDecoded, nRoomLeft);
    case BmpResult::Unsupported:
        Throw(ImageFault::Unsupported, "unsupported BMP image", pszWhy);
    case BmpResult::Damaged:
        Throw(ImageFault::Damaged, "damaged BMP image", pszWhy);
    }
    image.kind = DecodedImage::Raw;
    image.nWidth = bmp.nWidth;
    image.nHeight = bmp.nHeight;
    // Palette and grey bitmaps are expanded to RGB as well.
    image.nComponents = 3;
    image.pSamples = std::move(bmp.pRgb);
    image.pAlpha = std::move(bmp.pAlpha);
    return true;
}

}  // namespace

bool DecodeImage(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, uint64_t nRoomLeft, DecodedImage& image)
{
    image = DecodedImage();
    if (HasJpegSignature(pData, nSize)) {
        const char* pszWhy = "no details";
        switch (CheckJpeg(pData, nSize, &pszWhy)) {
        case JpegCheck::Ok:
            image.kind = DecodedImage::Jpeg;
            // The file's own size counts against the room, and nMaxDecoded plays no part. The kind
            // is set even when the answer is false.
            return nSize <= nRoomLeft;
        case JpegCheck::Unsupported:
            Throw(ImageFault::Unsupported, "unsupported JPEG image", pszWhy);
        case JpegCheck::Damaged:
            Throw(ImageFault::Damaged, "damaged JPEG image", pszWhy);
        }
    }
    if (VellPngHasSignature(pData, nSize))
        return DecodePng(pData, nSize, nMaxDecoded, nRoomLeft, image);
    if (HasBmpSignature(pData, nSize))
        return DecodeBmpImage(pData, nSize, nMaxDecoded, nRoomLeft, image);
    throw new CImageException(ImageFault::NotImage, "not an image (neither JPEG, PNG nor BMP)");
}

uint64_t HeldBytes(std::size_t nFileSize, const DecodedImage& image)
{
    if (image.kind == DecodedImage::Jpeg)
        return nFileSize;
    // Widened before multiplying: 70000 by 70000 pixels would overflow 32 bits.
    const uint64_t nPixels = static_cast<uint64_t>(image.nWidth) * image.nHeight;
    // An RGB image of 100 by 50 with alpha holds 15000 + 5000 = 20000 bytes.
    return nPixels * image.nComponents + (image.pAlpha ? nPixels : 0);
}
