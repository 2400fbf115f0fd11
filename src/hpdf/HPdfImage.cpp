/*
 * Attaches a soft mask to an image, checking libharu's status.
 */
#include "hpdf/HPdfImage.h"

#include "hpdf/HPdfErrorHandler.h"

void HPdfImage::AddSMask(HPdfImage mask)
{
    HPdfCheck(HPDF_Image_AddSMask(m_h, mask.GetHandle()));
}
