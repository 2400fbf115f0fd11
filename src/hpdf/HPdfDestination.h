// HPdfDestination: a libharu destination, owned by its document.
#ifndef VELLPDF_HPDF_HPDFDESTINATION_H
#define VELLPDF_HPDF_HPDFDESTINATION_H

#include <hpdf.h>

#include "hpdf/HPdfHandle.h"

class HPdfDestination : public HPdfHandle<HPDF_Destination> {
public:
    using HPdfHandle::HPdfHandle;

    // [page /XYZ left top zoom]; zoom 0 keeps the viewer's zoom.
    void SetXYZ(float fLeft, float fTop, float fZoom);
};

#endif
