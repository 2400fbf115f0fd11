// HPdfEncoder: a libharu encoder, owned by its document.
#ifndef VELLPDF_HPDF_HPDFENCODER_H
#define VELLPDF_HPDF_HPDFENCODER_H

#include <hpdf.h>

#include "hpdf/HPdfHandle.h"

class HPdfEncoder : public HPdfHandle<HPDF_Encoder> {
public:
    using HPdfHandle::HPdfHandle;
};

#endif
