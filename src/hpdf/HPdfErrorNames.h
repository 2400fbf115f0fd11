// libharu's names for its error numbers, for diagnostics.
#ifndef VELLPDF_HPDF_HPDFERRORNAMES_H
#define VELLPDF_HPDF_HPDFERRORNAMES_H

#include <cstdint>

// The name libharu gives nErrorNo ("HPDF_PAGE_INVALID_SIZE" for 0x1054), or
// null for a number libharu does not define.
const char* HPdfErrorName(uint32_t nErrorNo);

#endif
