/*
 * Points an outline entry at a destination, checking libharu's status.
 */
#include "hpdf/HPdfOutline.h"

#include "hpdf/HPdfErrorHandler.h"

void HPdfOutline::SetDestination(HPdfDestination destination)
{
    HPdfCheck(HPDF_Outline_SetDestination(m_h, destination.GetHandle()));
}
