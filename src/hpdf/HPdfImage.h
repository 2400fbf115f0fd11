// HPdfImage: a libharu image, owned by its document.
#ifndef VELLPDF_HPDF_HPDFIMAGE_H
#define VELLPDF_HPDF_HPDFIMAGE_H

#include <hpdf.h>

class HPdfImage {
public:
    explicit HPdfImage(HPDF_Image hImage = nullptr) : m_hImage(hImage) {}
    virtual ~HPdfImage() = default;
    HPdfImage(const HPdfImage&) = default;
    HPdfImage& operator=(const HPdfImage&) = default;

    HPDF_Image GetHandle() const { return m_hImage; }

    // Makes the grey image mask the soft mask of this image: its samples
    // are the opacity of each pixel (0 transparent, 255 opaque). The mask
    // must have the size of this image.
    void AddSMask(HPdfImage mask);

private:
    HPDF_Image m_hImage;
};

#endif
