// HPdfImage: a libharu image, owned by its document.
#ifndef VELLPDF_HPDF_HPDFIMAGE_H
#define VELLPDF_HPDF_HPDFIMAGE_H

#include <hpdf.h>

#include "hpdf/HPdfHandle.h"

class HPdfImage : public HPdfHandle<HPDF_Image> {
public:
    using HPdfHandle::HPdfHandle;

    // Makes the grey image mask the soft mask of this image: its samples
    // are the opacity of each pixel (0 transparent, 255 opaque). The mask
    // must have the size of this image.
    void AddSMask(HPdfImage mask);
};

#endif
