// HPdfDestination: a libharu destination, owned by its document.
#ifndef VELLPDF_HPDF_HPDFDESTINATION_H
#define VELLPDF_HPDF_HPDFDESTINATION_H

#include <hpdf.h>

class HPdfDestination {
public:
    explicit HPdfDestination(HPDF_Destination hDestination = nullptr) : m_hDestination(hDestination) {}
    virtual ~HPdfDestination() = default;
    HPdfDestination(const HPdfDestination&) = default;
    HPdfDestination& operator=(const HPdfDestination&) = default;

    HPDF_Destination GetHandle() const { return m_hDestination; }

    // [page /XYZ left top zoom]; zoom 0 keeps the viewer's zoom.
    void SetXYZ(float fLeft, float fTop, float fZoom);

private:
    HPDF_Destination m_hDestination;
};

#endif
