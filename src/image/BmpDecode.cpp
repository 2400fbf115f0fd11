/*
 * Turns the bytes of a bitmap held in memory into RGB rows from the top and, where needed, an
 * alpha plane. DecodeBmp clears the result and runs a decoder that serves one image: it reads the
 * header, then the channel masks, then the palette. That order matters, because each step starts
 * where the one before left nAfterHeader. The size cap and the extent of the pixel data are
 * checked next, before the buffers are allocated, so the row loop itself checks no bounds. A
 * failure at any step records its reason and ends the run with the result code.
 */
#include "image/BmpDecode.h"

#include <cstdlib>
#include <cstring>

namespace {

const std::size_t kFileHeaderSize = 14;
const uint32_t kCoreHeaderSize = 12;
const uint32_t kInfoHeaderSize = 40;

// biCompression values.
const uint32_t kBiRgb = 0;
const uint32_t kBiRle8 = 1;
const uint32_t kBiRle4 = 2;
const uint32_t kBiBitfields = 3;
const uint32_t kBiJpeg = 4;
const uint32_t kBiPng = 5;
const uint32_t kBiAlphaBitfields = 6;

// Put together byte by byte, so the result depends neither on the alignment of p nor on the byte
// order of the machine.
inline uint32_t Le16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

inline uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool IsInfoHeaderSize(uint32_t n)
{
    return n == kInfoHeaderSize || n == 52 || n == 56 || n == 108 || n == 124;
}

// One colour channel of a bit-field pixel: where its bits lie and how to
// widen them to 8 bits.
struct Channel {
    uint32_t nMask = 0;
    unsigned nShift = 0;
    unsigned nBits = 0;

    // False for a mask whose bits are not one contiguous run.
    bool Set(uint32_t nValue)
    {
        // The mask 0x03E0 gives nShift 5 and nBits 5. A zero mask is valid and leaves nBits 0,
        // which marks a channel the file does not have.
        nMask = nValue;
        nShift = 0;
        nBits = 0;
        if (nValue == 0)
            return true;
        while (!(nValue & 1u)) {
            nValue >>= 1;
            ++nShift;
        }
        while (nValue & 1u) {
            nValue >>= 1;
            ++nBits;
        }
        // A bit left over after the first run means a gap: 0x0500 is shifted down to binary 101,
        // loses one bit to the run and leaves 10, so it is refused.
        return nValue == 0;
    }

    uint8_t Get(uint32_t nPixel) const
    {
        if (nBits == 0)
            return 0;
        uint32_t v = (nPixel & nMask) >> nShift;
        // A channel of 8 bits or more keeps its top 8: the 10-bit value 1023 becomes 1023 >> 2 =
        // 255.
        if (nBits >= 8)
            return static_cast<uint8_t>(v >> (nBits - 8));
        const uint32_t nMax = (1u << nBits) - 1;
        // Scales to 0..255 and rounds to the nearest value; a bare shift would leave full
        // intensity short of 255. For 5 bits, 31 gives 7920 / 31 = 255 and 16 gives 4095 / 31 =
        // 132.
        return static_cast<uint8_t>((v * 255u + nMax / 2) / nMax);
    }
};

// What the Read steps learn about the file. Once ReadHeader succeeds, width and height are above
// 0, and the sign of the height survives only in bTopDown.
struct Header {
    uint32_t nHeaderSize = 0;
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    bool bTopDown = false;
    unsigned nBitCount = 0;
    uint32_t nCompression = kBiRgb;
    // 0 stands for a full palette; the core header has no such field and leaves it so.
    uint32_t nColoursUsed = 0;
    uint32_t nPixelOffset = 0;
    // Where the palette or the masks that follow the header start.
    std::size_t nAfterHeader = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    bool bMasks = false;     // masks set by the file (bit fields)
};

// Borrows the data, which must outlive it. ReadMasks fills m_channels and ReadPalette fills
// m_palette; DecodeRows reads one or the other, or neither at 24 bits.
class CBmpDecoder {
public:
    CBmpDecoder(const uint8_t* pData, std::size_t nSize, const char** ppszWhy)
        : m_pData(pData), m_nSize(nSize), m_ppszWhy(ppszWhy)
    {
    }

    BmpResult Run(uint64_t nMaxDecoded, BmpImage& image, uint64_t& nDecodedBytes);

private:
    // Returns the result it is given, so that a caller can record the reason and leave in one
    // statement.
    BmpResult Fail(BmpResult result, const char* pszWhy)
    {
        if (m_ppszWhy)
            *m_ppszWhy = pszWhy;
        return result;
    }
    BmpResult ReadHeader(Header& h);
    BmpResult ReadMasks(Header& h);
    BmpResult ReadPalette(const Header& h);
    void DecodeRows(const Header& h, uint64_t nStride, uint8_t* pRgb, uint8_t* pAlpha, bool& bAlphaUsed);

    const uint8_t* m_pData;
    std::size_t m_nSize;
    const char** m_ppszWhy;
    uint8_t m_palette[256][3] = {};  // RGB
    unsigned m_nPalette = 0;
    Channel m_channels[4];
};

BmpResult CBmpDecoder::ReadHeader(Header& h)
{
    // 18 bytes cover the file header and the size field behind it, which is read before the rest
    // of the info header is known to be there.
    if (m_nSize < kFileHeaderSize + 4 || m_pData[0] != 'B' || m_pData[1] != 'M')
        return Fail(BmpResult::Damaged, "no file header");
    h.nPixelOffset = Le32(m_pData + 10);
    h.nHeaderSize = Le32(m_pData + kFileHeaderSize);
    if (h.nHeaderSize != kCoreHeaderSize && !IsInfoHeaderSize(h.nHeaderSize))
        return Fail(BmpResult::Unsupported, "unknown info header");
    // The test above guarantees 18 bytes, so the subtraction cannot wrap. From here on every field
    // of the announced header can be read.
    if (m_nSize - kFileHeaderSize < h.nHeaderSize)
        return Fail(BmpResult::Damaged, "truncated info header");
    const uint8_t* p = m_pData + kFileHeaderSize;
    h.nAfterHeader = kFileHeaderSize + h.nHeaderSize;

    if (h.nHeaderSize == kCoreHeaderSize) {
        h.nWidth = Le16(p + 4);
        h.nHeight = Le16(p + 6);
        h.nBitCount = Le16(p + 10);
        if (h.nBitCount != 1 && h.nBitCount != 4 && h.nBitCount != 8 && h.nBitCount != 24)
            return Fail(BmpResult::Unsupported, "bits per pixel not 1, 4, 8 or 24");
    } else {
        const int32_t nWidth = static_cast<int32_t>(Le32(p + 4));
        const int32_t nHeight = static_cast<int32_t>(Le32(p + 8));
        // INT32_MIN is refused because its negation does not fit in an int32_t. Any other negative
        // height is a top-down image: -200 becomes 200 rows with bTopDown set.
        if (nWidth <= 0 || nHeight == 0 || nHeight == INT32_MIN)
            return Fail(BmpResult::Damaged, "width or height out of range");
        h.nWidth = static_cast<uint32_t>(nWidth);
        h.bTopDown = nHeight < 0;
        h.nHeight = static_cast<uint32_t>(h.bTopDown ? -nHeight : nHeight);
        h.nBitCount = Le16(p + 14);
        h.nCompression = Le32(p + 16);
        h.nColoursUsed = Le32(p + 32);
        if (h.nCompression == kBiRle8 || h.nCompression == kBiRle4)
            return Fail(BmpResult::Unsupported, "run-length encoded");
        if (h.nCompression == kBiJpeg || h.nCompression == kBiPng)
            return Fail(BmpResult::Unsupported, "embedded JPEG or PNG data");
        if (h.nCompression != kBiRgb && h.nCompression != kBiBitfields && h.nCompression != kBiAlphaBitfields)
            return Fail(BmpResult::Unsupported, "unknown compression");
        switch (h.nBitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
            if (h.nCompression != kBiRgb)
                return Fail(BmpResult::Damaged, "bit fields with a palette or 24 bits");
            break;
        case 16:
        case 32:
            break;
        default:
            return Fail(BmpResult::Unsupported, "bits per pixel not 1, 4, 8, 16, 24 or 32");
        }
    }
    // Catches the zero sizes of a core header, which the other branch has already refused. Run
    // relies on it when it computes nHeight - 1.
    if (h.nWidth == 0 || h.nHeight == 0)
        return Fail(BmpResult::Damaged, "width or height 0");
    return BmpResult::Ok;
}

// Sets up m_channels for 16 and 32 bits. Other depths return early with empty channels, which is
// how Run sees that they have no alpha.
BmpResult CBmpDecoder::ReadMasks(Header& h)
{
    // The layouts used without bit fields: 5-5-5 for 16 bits, and blue in the lowest byte for 32
    // bits.
    if (h.nBitCount == 16) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (h.nBitCount == 32) {
        h.masks[0] = 0x00FF0000;
        h.masks[1] = 0x0000FF00;
        h.masks[2] = 0x000000FF;
        // The fourth byte, when any pixel uses it.
        h.masks[3] = h.nCompression == kBiRgb ? 0xFF000000 : 0;
    } else {
        return BmpResult::Ok;
    }
    if (h.nCompression == kBiBitfields || h.nCompression == kBiAlphaBitfields) {
        // Masks inside a header of 52 bytes or more; after the 40-byte one.
        const unsigned nCount = h.nCompression == kBiAlphaBitfields || h.nHeaderSize >= 56 ? 4 : 3;
        // Byte 54 serves both layouts: the masks follow a 40-byte header directly, and a longer
        // header holds them at the same place inside itself. Only in the first case do they need
        // their own size check and push back the start of what follows.
        std::size_t nAt = kFileHeaderSize + kInfoHeaderSize;
        if (h.nHeaderSize == kInfoHeaderSize) {
            if (m_nSize - h.nAfterHeader < 4u * nCount)
                return Fail(BmpResult::Damaged, "truncated bit fields");
            h.nAfterHeader += 4u * nCount;
        } else if (h.nHeaderSize < kInfoHeaderSize + 4u * nCount) {
            // A 52-byte header with kBiAlphaBitfields ends here: four masks need 40 + 16 = 56
            // bytes.
            return Fail(BmpResult::Damaged, "bit fields do not fit the header");
        }
        for (unsigned i = 0; i < 4; ++i)
            h.masks[i] = i < nCount ? Le32(m_pData + nAt + 4 * i) : 0;
        h.bMasks = true;
    }
    const uint32_t nPixelBits = h.nBitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t nSeen = 0;
    for (unsigned i = 0; i < 4; ++i) {
        // Besides a gap, this refuses a mask with bits above a 16-bit pixel and one that shares a
        // bit with an earlier mask.
        if (!m_channels[i].Set(h.masks[i]) || (h.masks[i] & ~nPixelBits) || (h.masks[i] & nSeen))
            return Fail(BmpResult::Damaged, "bad bit fields");
        nSeen |= h.masks[i];
    }
    // One or two missing colours are allowed and decode as 0; only a file without any is refused.
    if (!h.masks[0] && !h.masks[1] && !h.masks[2])
        return Fail(BmpResult::Damaged, "no colour bit fields");
    return BmpResult::Ok;
}

BmpResult CBmpDecoder::ReadPalette(const Header& h)
{
    if (h.nBitCount > 8)
        return BmpResult::Ok;
    // Core header entries are blue, green, red; the longer headers add a fourth byte, which is
    // skipped.
    const unsigned nEntryBytes = h.nHeaderSize == kCoreHeaderSize ? 3 : 4;
    const uint32_t nMaxEntries = 1u << h.nBitCount;
    uint64_t nEntries = h.nColoursUsed == 0 || h.nColoursUsed > nMaxEntries ? nMaxEntries : h.nColoursUsed;
    // The palette lies between the header and the pixels; one that would
    // run into the pixels is cut where they start.
    const uint64_t nRoom = h.nPixelOffset > h.nAfterHeader ? (h.nPixelOffset - h.nAfterHeader) / nEntryBytes : 0;
    if (nRoom < nEntries)
        nEntries = nRoom;
    if (nEntries == 0)
        return Fail(BmpResult::Damaged, "no palette");
    // Bounds the loop below, since the pixel offset that limited nEntries has not yet been
    // compared with the file size.
    if ((m_nSize - h.nAfterHeader) / nEntryBytes < nEntries)
        return Fail(BmpResult::Damaged, "truncated palette");
    const uint8_t* p = m_pData + h.nAfterHeader;
    for (uint64_t i = 0; i < nEntries; ++i, p += nEntryBytes) {
        m_palette[i][0] = p[2];
        m_palette[i][1] = p[1];
        m_palette[i][2] = p[0];
    }
    // Indexes beyond the palette draw black (m_palette is zeroed).
    m_nPalette = static_cast<unsigned>(nEntries);
    return BmpResult::Ok;
}

// Relies on Run having checked that all rows lie within the data and that the buffers hold the
// whole image.
void CBmpDecoder::DecodeRows(const Header& h, uint64_t nStride, uint8_t* pRgb, uint8_t* pAlpha, bool& bAlphaUsed)
{
    const std::size_t nWidth = h.nWidth;
    // The OR stays 0 only if every alpha is 0, and the AND stays 0xFF only if every alpha is 255.
    uint8_t nAlphaOr = 0, nAlphaAnd = 0xFF;
    for (uint32_t nRow = 0; nRow < h.nHeight; ++nRow) {
        const uint8_t* pSrc = m_pData + h.nPixelOffset + nStride * nRow;
        // In a bottom-up file of 3 rows, file row 0 goes to output row 2.
        const std::size_t nDestRow = h.bTopDown ? nRow : h.nHeight - 1 - nRow;
        uint8_t* pOut = pRgb + nDestRow * nWidth * 3;
        uint8_t* pA = pAlpha ? pAlpha + nDestRow * nWidth : nullptr;
        switch (h.nBitCount) {
        case 1:
        case 4:
        case 8: {
            const unsigned nBits = h.nBitCount;
            const unsigned nPerByte = 8 / nBits;
            const unsigned nIndexMask = (1u << nBits) - 1;
            for (std::size_t x = 0; x < nWidth; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, pixel 0 is shifted by 4
                // and pixel 1 by 0. An index is at most 255, so it stays within m_palette.
                const unsigned nShift = 8 - nBits * (static_cast<unsigned>(x % nPerByte) + 1);
                const unsigned nIndex = (pSrc[x / nPerByte] >> nShift) & nIndexMask;
                std::memcpy(pOut + 3 * x, m_palette[nIndex], 3);
            }
            break;
        }
        case 24:
            for (std::size_t x = 0; x < nWidth; ++x) {
                pOut[3 * x] = pSrc[3 * x + 2];
                pOut[3 * x + 1] = pSrc[3 * x + 1];
                pOut[3 * x + 2] = pSrc[3 * x];
            }
            break;
        case 16:
        case 32: {
            const bool b16 = h.nBitCount == 16;
            for (std::size_t x = 0; x < nWidth; ++x) {
                const uint32_t nPixel = b16 ? Le16(pSrc + 2 * x) : Le32(pSrc + 4 * x);
                pOut[3 * x] = m_channels[0].Get(nPixel);
                pOut[3 * x + 1] = m_channels[1].Get(nPixel);
                pOut[3 * x + 2] = m_channels[2].Get(nPixel);
                if (pA) {
                    const uint8_t a = m_channels[3].Get(nPixel);
                    pA[x] = a;
                    nAlphaOr |= a;
                    nAlphaAnd &= a;
                }
            }
            break;
        }
        }
    }
    bAlphaUsed = pAlpha && nAlphaOr != 0 && nAlphaAnd != 0xFF;
}

BmpResult CBmpDecoder::Run(uint64_t nMaxDecoded, BmpImage& image, uint64_t& nDecodedBytes)
{
    Header h;
    BmpResult r = ReadHeader(h);
    if (r == BmpResult::Ok)
        r = ReadMasks(h);
    if (r == BmpResult::Ok)
        r = ReadPalette(h);
    if (r != BmpResult::Ok)
        return r;

    const bool bAlpha = m_channels[3].nBits > 0;
    // Both sides are below 2^31, so the product, even times 4, fits in 64 bits.
    const uint64_t nPixels = static_cast<uint64_t>(h.nWidth) * h.nHeight;
    // Stored before the cap is tested, so that the caller learns the size of an image refused as
    // too large.
    nDecodedBytes = nPixels * (bAlpha ? 4 : 3);
    if (nDecodedBytes > nMaxDecoded)
        return Fail(BmpResult::TooLarge, "decoded image over the cap");
    // Rows are padded to 4 bytes; the last one needs only its pixels.
    const uint64_t nRowBits = static_cast<uint64_t>(h.nWidth) * h.nBitCount;
    // Five pixels of 24 bits are 120 bits, which gives a stride of 16 bytes; three such rows need
    // 16 * 2 + 15 = 47 bytes.
    const uint64_t nStride = (nRowBits + 31) / 32 * 4;
    const uint64_t nPixelBytes = nStride * (h.nHeight - 1) + (nRowBits + 7) / 8;
    // Keeps the header and masks from being read as pixels, and keeps the subtraction in the next
    // test from wrapping.
    if (h.nPixelOffset < h.nAfterHeader || h.nPixelOffset > m_nSize)
        return Fail(BmpResult::Damaged, "pixel data offset out of range");
    if (nPixelBytes > m_nSize - h.nPixelOffset)
        return Fail(BmpResult::Damaged, "truncated pixel data");

    CByteBuffer pRgb(static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(nPixels) * 3)));
    CByteBuffer pAlpha(bAlpha ? static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(nPixels))) : nullptr);
    // Failed memory shares the result TooLarge; a decoded size within the limit tells the two
    // apart.
    if (!pRgb || (bAlpha && !pAlpha))
        return Fail(BmpResult::TooLarge, "out of memory");
    bool bAlphaUsed = false;
    DecodeRows(h, nStride, pRgb.get(), pAlpha.get(), bAlphaUsed);
    image.nWidth = h.nWidth;
    image.nHeight = h.nHeight;
    image.pRgb = std::move(pRgb);
    // Otherwise the plane is left out, although nDecodedBytes has counted it.
    if (bAlphaUsed)
        image.pAlpha = std::move(pAlpha);
    return BmpResult::Ok;
}

}  // namespace

bool HasBmpSignature(const uint8_t* pData, std::size_t nSize)
{
    if (nSize < kFileHeaderSize + 4 || pData[0] != 'B' || pData[1] != 'M')
        return false;
    const uint32_t nHeaderSize = Le32(pData + kFileHeaderSize);
    // ReadHeader refuses a 64-byte header; accepting it here makes such a file an unsupported
    // bitmap instead of no image at all.
    return nHeaderSize == kCoreHeaderSize || IsInfoHeaderSize(nHeaderSize) || nHeaderSize == 64;
}

BmpResult DecodeBmp(const uint8_t* pData, std::size_t nSize, uint64_t nMaxDecoded, BmpImage& image,
                    const char** ppszWhy, uint64_t* pnDecodedBytes)
{
    // Clears what an earlier call left. Run fills the image only after its last check, so a
    // failure leaves it empty.
    image = BmpImage();
    uint64_t nDecodedBytes = 0;
    const BmpResult result = CBmpDecoder(pData, nSize, ppszWhy).Run(nMaxDecoded, image, nDecodedBytes);
    if (pnDecodedBytes)
        *pnDecodedBytes = nDecodedBytes;
    return result;
}
