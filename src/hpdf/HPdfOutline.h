// HPdfOutline: a libharu outline entry, owned by its document.
#ifndef VELLPDF_HPDF_HPDFOUTLINE_H
#define VELLPDF_HPDF_HPDFOUTLINE_H

#include <hpdf.h>

#include "hpdf/HPdfDestination.h"

class HPdfOutline {
public:
    explicit HPdfOutline(HPDF_Outline hOutline = nullptr) : m_hOutline(hOutline) {}
    virtual ~HPdfOutline() = default;
    HPdfOutline(const HPdfOutline&) = default;
    HPdfOutline& operator=(const HPdfOutline&) = default;

    HPDF_Outline GetHandle() const { return m_hOutline; }

    void SetDestination(HPdfDestination destination);

private:
    HPDF_Outline m_hOutline;
};

#endif
