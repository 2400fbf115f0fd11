// HPdfOutline: a libharu outline entry, owned by its document.
#ifndef VELLPDF_HPDF_HPDFOUTLINE_H
#define VELLPDF_HPDF_HPDFOUTLINE_H

#include <hpdf.h>

#include "hpdf/HPdfHandle.h"

#include "hpdf/HPdfDestination.h"

class HPdfOutline : public HPdfHandle<HPDF_Outline> {
public:
    using HPdfHandle::HPdfHandle;

    void SetDestination(HPdfDestination destination);
};

#endif
