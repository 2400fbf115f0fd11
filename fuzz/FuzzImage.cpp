// Fuzz target: the image readers over the bytes of a file, as an image
// record's file reaches them: the signature chooses the JPEG check, the PNG
// decoder (libpng) or the BMP reader. Whatever the bytes, a reader either
// refuses them with a reason or returns planes of exactly the size it
// announces, within the cap and the room left; one within the cap but over
// the room is refused undecoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/ImageDecode.h"
#include "image/ImageFault.h"

namespace {

// Small, so that a header that claims a huge image is refused quickly.
const uint64_t kMaxDecoded = uint64_t(4) << 20;
// What a document's budget has left: half the cap, so that both bounds are
// reached.
const uint64_t kRoomLeft = kMaxDecoded / 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    DecodedImage image;
    bool bFits = false;
    try {
        bFits = DecodeImage(pData, nSize, kMaxDecoded, kRoomLeft, image);
    } catch (CException* e) {
        CImageException* pImage = static_cast<CImageException*>(e);
        if (!e->IsKindOf(VELL_RUNTIME_CLASS(CImageException)) || pImage->GetReason()[0] == '\0')
            std::abort();
        e->Delete();
        return 0;
    }
    if (!bFits) {
        if (image.pSamples || image.pAlpha)
            std::abort();
        return 0;
    }
    if (image.kind == DecodedImage::Jpeg)
        return 0;
    const uint64_t nPixels = uint64_t(image.nWidth) * image.nHeight;
    if (nPixels == 0 || !image.pSamples || (image.nComponents != 1 && image.nComponents != 3) ||
        HeldBytes(nSize, image) > kRoomLeft)
        std::abort();
    // Every byte of both planes is read, so that a plane shorter than its
    // size shows under AddressSanitizer (and one left unwritten under
    // MemorySanitizer).
    unsigned nSum = 0;
    for (uint64_t i = 0; i < nPixels * image.nComponents; ++i)
        nSum += image.pSamples[i];
    for (uint64_t i = 0; image.pAlpha && i < nPixels; ++i)
        nSum += image.pAlpha[i];
    volatile unsigned nSink = nSum;
    (void)nSink;
    return 0;
}
