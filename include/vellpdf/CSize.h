// CSize: a width and a height, as two 32-bit signed integers.
#ifndef VELLPDF_CSIZE_H
#define VELLPDF_CSIZE_H

#include <cstdint>

struct CSize {
    CSize() = default;
    CSize(int32_t nWidth, int32_t nHeight) : cx(nWidth), cy(nHeight) {}

    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
    friend bool operator!=(const CSize& a, const CSize& b) { return !(a == b); }

    int32_t cx = 0;  // width
    int32_t cy = 0;  // height
};

#endif
