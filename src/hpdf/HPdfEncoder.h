// HPdfEncoder: a libharu encoder, owned by its document.
#ifndef VELLPDF_HPDF_HPDFENCODER_H
#define VELLPDF_HPDF_HPDFENCODER_H

#include <hpdf.h>

class HPdfEncoder {
public:
    explicit HPdfEncoder(HPDF_Encoder hEncoder = nullptr) : m_hEncoder(hEncoder) {}
    virtual ~HPdfEncoder() = default;
    HPdfEncoder(const HPdfEncoder&) = default;
    HPdfEncoder& operator=(const HPdfEncoder&) = default;

    HPDF_Encoder GetHandle() const { return m_hEncoder; }

private:
    HPDF_Encoder m_hEncoder;
};

#endif
