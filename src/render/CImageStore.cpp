/*
 * Turns an image file name into a libharu image object, decoding the file at most once while it
 * stays unchanged. A request runs from the opened descriptor to a key, then on a miss through
 * reading, decoding against what is left of the budget, and loading; only then are the held total
 * and the map updated.
 */
#include "render/CImageStore.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <tuple>

#include "image/ImageDecode.h"
#include "image/ImageFault.h"
#include "image/ImageFile.h"
#include "platform/FileDescriptor.h"

namespace {

[[noreturn]] void ThrowOverBudget(uint64_t nBudget, const CString& strFileName)
{
    char szReason[192];
    std::snprintf(szReason, sizeof szReason, "images of the document larger than %" PRIu64 " bytes in all: %s", nBudget,
                  strFileName.GetString());
    throw new CImageException(ImageFault::TooLarge, szReason);
}

}  // namespace

// Lexicographic over all five fields; one left out would make different files share an image.
bool CImageStore::Key::operator<(const Key& other) const
{
    return std::tie(nDevice, nInode, nSize, nSeconds, nNanoseconds) <
           std::tie(other.nDevice, other.nInode, other.nSize, other.nSeconds, other.nNanoseconds);
}

// The budget is computed from the effective cap, so m_nMaxBytes must stay declared before
// m_nBudget; a cap of 64 MiB gives 268435456 bytes.
CImageStore::CImageStore(HPdfDoc& doc, uint64_t nMaxBytes)
    : m_doc(doc), m_nMaxBytes(EffectiveMaxImageBytes(nMaxBytes)), m_nBudget(m_nMaxBytes * kDocumentImageCaps)
{
}

HPdfImage CImageStore::Get(const CString& strFileName)
{
    CFileDescriptor fd;
    struct stat st;
    OpenImageFile(strFileName.GetString(), fd, st);
    const Key key{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    auto it = m_images.find(key);
    if (it != m_images.end())
        return it->second;

    const ImageBytes bytes = ReadImageFile(fd.Get(), st, m_nMaxBytes);
    fd.Reset();
    DecodedImage decoded;
    // The subtraction cannot wrap while m_nHeld stays within m_nBudget: with 200 of 256 MiB held,
    // 56 remain.
    if (!DecodeImage(bytes.pData.get(), bytes.nSize, m_nMaxBytes, m_nBudget - m_nHeld, decoded))
        ThrowOverBudget(m_nBudget, strFileName);
    HPdfImage image = Load(bytes, decoded);
    // Counted only after Load returns, so a throw leaves the total and map unchanged.
    m_nHeld += HeldBytes(bytes.nSize, decoded);
    m_images.emplace(key, image);
    return image;
}

HPdfImage CImageStore::Load(const ImageBytes& bytes, const DecodedImage& decoded)
{
    if (decoded.kind == DecodedImage::Jpeg)
        return m_doc.LoadJpegImageFromMem(bytes.pData.get(), static_cast<uint32_t>(bytes.nSize));

    // Decoded samples go into the PDF compressed (HPdfDoc sees to it).
    HPdfImage image = m_doc.LoadRawImageFromMem(decoded.pSamples.get(), decoded.nWidth, decoded.nHeight,
                                                decoded.nComponents == 1 ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB, 8);
    // Transparency goes in as a second, grey image of equal size, attached as soft mask.
    if (decoded.pAlpha) {
        HPdfImage mask =
            m_doc.LoadRawImageFromMem(decoded.pAlpha.get(), decoded.nWidth, decoded.nHeight, HPDF_CS_DEVICE_GRAY, 8);
        image.AddSMask(mask);
    }
    return image;
}
