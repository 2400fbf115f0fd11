#include "image/ImageDecode.h"

#include <cinttypes>
#include <cstdio>

#include "image/BmpDecode.h"
#include "image/ImageFault.h"
#include "image/JpegCheck.h"
#include "image/PngDecode.h"

namespace {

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

void DecodePng(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, DecodedImage& image)
{
    VellPngImage png;
    char szMessage[128];
    switch (VellPngDecode(pData, nSize, nMaxDecoded, &png, szMessage, sizeof szMessage)) {
    case kVellPngOk:
        break;
    case kVellPngTooLarge:
        ThrowTooLarge(nMaxDecoded);
    case kVellPngNoMemory:
        throw new CMemoryException();
    default:
        Throw(ImageFault::Damaged, "damaged PNG image", szMessage[0] ? szMessage : "no details");
    }
    image.kind = DecodedImage::Raw;
    image.nWidth = png.width;
    image.nHeight = png.height;
    image.nComponents = png.components;
    image.pSamples.reset(png.samples);
    image.pAlpha.reset(png.alpha);
}

void DecodeBmpImage(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, DecodedImage& image)
{
    BmpImage bmp;
    const char* pszWhy = "no details";
    switch (DecodeBmp(pData, nSize, nMaxDecoded, bmp, &pszWhy)) {
    case BmpResult::Ok:
        break;
    case BmpResult::TooLarge:
        ThrowTooLarge(nMaxDecoded);
    case BmpResult::Unsupported:
        Throw(ImageFault::Unsupported, "unsupported BMP image", pszWhy);
    case BmpResult::Damaged:
        Throw(ImageFault::Damaged, "damaged BMP image", pszWhy);
    }
    image.kind = DecodedImage::Raw;
    image.nWidth = bmp.nWidth;
    image.nHeight = bmp.nHeight;
    image.nComponents = 3;
    image.pSamples = std::move(bmp.pRgb);
    image.pAlpha = std::move(bmp.pAlpha);
}

}  // namespace

void DecodeImage(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, DecodedImage& image)
{
    image = DecodedImage();
    if (HasJpegSignature(pData, nSize)) {
        const char* pszWhy = "no details";
        switch (CheckJpeg(pData, nSize, &pszWhy)) {
        case JpegCheck::Ok:
            image.kind = DecodedImage::Jpeg;
            return;
        case JpegCheck::Unsupported:
            Throw(ImageFault::Unsupported, "unsupported JPEG image", pszWhy);
        case JpegCheck::Damaged:
            Throw(ImageFault::Damaged, "damaged JPEG image", pszWhy);
        }
    }
    if (VellPngHasSignature(pData, nSize)) {
        DecodePng(pData, nSize, nMaxDecoded, image);
        return;
    }
    if (HasBmpSignature(pData, nSize)) {
        DecodeBmpImage(pData, nSize, nMaxDecoded, image);
        return;
    }
    throw new CImageException(ImageFault::NotImage, "not an image (neither JPEG, PNG nor BMP)");
}
