// Fuzz target: the BMP reader alone, without the signature check in front
// of it, so that every header field is reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/BmpDecode.h"

namespace {

const uint64_t kMaxDecoded = uint64_t(4) << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    BmpImage image;
    const char* pszWhy = nullptr;
    if (DecodeBmp(pData, nSize, kMaxDecoded, image, &pszWhy) != BmpResult::Ok) {
        if (!pszWhy || image.pRgb || image.pAlpha)
            std::abort();
        return 0;
    }
    const uint64_t nPixels = uint64_t(image.nWidth) * image.nHeight;
    if (nPixels == 0 || !image.pRgb || nPixels * (image.pAlpha ? 4 : 3) > kMaxDecoded)
        std::abort();
    unsigned nSum = 0;
    for (uint64_t i = 0; i < nPixels * 3; ++i)
        nSum += image.pRgb[i];
    for (uint64_t i = 0; image.pAlpha && i < nPixels; ++i)
        nSum += image.pAlpha[i];
    volatile unsigned nSink = nSum;
    (void)nSink;
    return 0;
}
