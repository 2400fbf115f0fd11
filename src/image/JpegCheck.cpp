#include "image/JpegCheck.h"

namespace {

// Markers (the byte after 0xFF).
const uint8_t kMarkerSoi = 0xD8;
const uint8_t kMarkerEoi = 0xD9;
const uint8_t kMarkerSos = 0xDA;
const uint8_t kMarkerTem = 0x01;
const uint8_t kMarkerRst0 = 0xD0;
const uint8_t kMarkerRst7 = 0xD7;

// The frame kinds libharu recognises: baseline, extended sequential,
// progressive, and extended sequential with arithmetic coding.
bool IsLibharuFrame(uint8_t m)
{
    return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9;
}

// Any start-of-frame marker; 0xC4 (DHT), 0xC8 (JPG) and 0xCC (DAC) share the
// range but are tables.
bool IsFrame(uint8_t m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Markers that stand alone, without a length; libharu reads a length after
// every marker, so none of them may appear in the header it walks.
bool IsStandalone(uint8_t m)
{
    return m == kMarkerTem || (m >= kMarkerRst0 && m <= kMarkerRst7) || m == kMarkerSoi || m == kMarkerEoi ||
           m == 0x00 || m == 0xFF;
}

inline unsigned BigEndian16(const uint8_t* p)
{
    return (static_cast<unsigned>(p[0]) << 8) | p[1];
}

class CChecker {
public:
    CChecker(const uint8_t* pData, std::size_t nSize, const char** ppszWhy)
        : m_pData(pData), m_nSize(nSize), m_ppszWhy(ppszWhy)
    {
    }

    JpegCheck Run();

private:
    JpegCheck Fail(JpegCheck result, const char* pszWhy)
    {
        if (m_ppszWhy)
            *m_ppszWhy = pszWhy;
        return result;
    }
    // True when nLength bytes from nOffset lie within the data.
    bool Has(std::size_t nOffset, std::size_t nLength) const
    {
        return nOffset <= m_nSize && nLength <= m_nSize - nOffset;
    }
    JpegCheck CheckFrame(std::size_t nOffset, unsigned nLength);

    const uint8_t* m_pData;
    std::size_t m_nSize;
    const char** m_ppszWhy;
};

// A frame header that libharu turns into a correct image dictionary: 8 bits
// per sample, a width and height (no height left to a later DNL segment),
// grey, RGB or CMYK, and as many component entries as it announces.
JpegCheck CChecker::CheckFrame(std::size_t nOffset, unsigned nLength)
{
    const uint8_t* p = m_pData + nOffset;
    if (nLength < 8)
        return Fail(JpegCheck::Damaged, "frame header too short");
    const unsigned nPrecision = p[0];
    const unsigned nHeight = BigEndian16(p + 1);
    const unsigned nWidth = BigEndian16(p + 3);
    const unsigned nComponents = p[5];
    if (nHeight == 0 || nWidth == 0)
        return Fail(JpegCheck::Damaged, "width or height 0");
    if (nLength != 8 + 3 * nComponents)
        return Fail(JpegCheck::Damaged, "frame header of the wrong length");
    if (nPrecision != 8)
        return Fail(JpegCheck::Unsupported, "not 8 bits per sample");
    if (nComponents != 1 && nComponents != 3 && nComponents != 4)
        return Fail(JpegCheck::Unsupported, "neither grey, RGB nor CMYK");
    return JpegCheck::Ok;
}

JpegCheck CChecker::Run()
{
    if (!HasJpegSignature(m_pData, m_nSize))
        return Fail(JpegCheck::Damaged, "no start of image");
    std::size_t nOffset = 2;
    bool bFrame = false;
    // Every segment is at least 4 bytes long and each one lies behind the one
    // before, so the walk ends within the data.
    for (;;) {
        if (!Has(nOffset, 4))
            return Fail(JpegCheck::Damaged, "truncated header");
        const uint8_t* pHead = m_pData + nOffset;
        if (pHead[0] != 0xFF)
            return Fail(JpegCheck::Damaged, "lost marker");
        const uint8_t marker = pHead[1];
        const unsigned nLength = BigEndian16(pHead + 2);
        if (IsStandalone(marker) || nLength < 2)
            return Fail(JpegCheck::Damaged, "marker without a segment in the header");
        // The segment's content: its length counts itself, not the marker.
        const std::size_t nContentOffset = nOffset + 4;
        const std::size_t nContent = nLength - 2;
        if (!Has(nContentOffset, nContent))
            return Fail(JpegCheck::Damaged, "truncated header");
        const std::size_t nNext = nContentOffset + nContent;

        if (IsFrame(marker)) {
            if (bFrame)
                return Fail(JpegCheck::Damaged, "second frame header");
            if (!IsLibharuFrame(marker))
                return Fail(JpegCheck::Unsupported, "lossless, hierarchical or arithmetic-coded frame");
            JpegCheck frame = CheckFrame(nContentOffset, nLength);
            if (frame != JpegCheck::Ok)
                return frame;
            bFrame = true;
        } else if (marker == kMarkerSos) {
            // The scan header follows the frame header, names one to four
            // components, and entropy-coded data follows it.
            if (!bFrame)
                return Fail(JpegCheck::Damaged, "scan before the frame header");
            const unsigned nScanComponents = nContent > 0 ? m_pData[nContentOffset] : 0;
            if (nScanComponents < 1 || nScanComponents > 4 || nLength != 6u + 2u * nScanComponents)
                return Fail(JpegCheck::Damaged, "bad scan header");
            if (!Has(nNext, 1))
                return Fail(JpegCheck::Damaged, "no image data");
            return JpegCheck::Ok;
        }
        nOffset = nNext;
    }
}

}  // namespace

bool HasJpegSignature(const uint8_t* pData, std::size_t nSize)
{
    return nSize >= 2 && pData[0] == 0xFF && pData[1] == kMarkerSoi;
}

JpegCheck CheckJpeg(const uint8_t* pData, std::size_t nSize, const char** ppszWhy)
{
    return CChecker(pData, nSize, ppszWhy).Run();
}
