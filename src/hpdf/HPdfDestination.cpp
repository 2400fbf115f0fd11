#include "hpdf/HPdfDestination.h"

#include "hpdf/HPdfErrorHandler.h"

void HPdfDestination::SetXYZ(float fLeft, float fTop, float fZoom)
{
    if (fZoom != 0.0f) {
        HPdfCheck(HPDF_Destination_SetXYZ(m_h, fLeft, fTop, fZoom));
        return;
    }
    // libharu accepts zooms from 0.08 to 32 only, but 0 is what PDF defines
    // for "keep the viewer's zoom". Let libharu build and check the
    // destination with zoom 1, then set its last element, the zoom, to 0.
    HPdfCheck(HPDF_Destination_SetXYZ(m_h, fLeft, fTop, 1.0f));
    const HPDF_UINT nZoomIndex = 4;  // page, /XYZ, left, top, zoom
    auto hZoom = static_cast<HPDF_Real>(HPDF_Array_GetItem(m_h, nZoomIndex, HPDF_OCLASS_REAL));
    HPdfCheck(hZoom ? HPDF_OK : HPDF_INVALID_DESTINATION);
    HPdfCheck(HPDF_Real_SetValue(hZoom, 0.0f));
}
