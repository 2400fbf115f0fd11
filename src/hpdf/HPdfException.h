// HPdfException: a libharu failure, carrying libharu's error number and
// detail number. Created on the heap and thrown as a pointer.
#ifndef VELLPDF_HPDF_HPDFEXCEPTION_H
#define VELLPDF_HPDF_HPDFEXCEPTION_H

#include <cstdint>

#include <vellpdf/CException.h>

class HPdfException : public CException {
    VELL_DECLARE_DYNAMIC(HPdfException)
public:
    HPdfException(uint32_t nErrorNo, uint32_t nDetailNo);
    ~HPdfException() override;

    uint32_t GetErrorNo() const { return m_nErrorNo; }
    uint32_t GetDetailNo() const { return m_nDetailNo; }

private:
    uint32_t m_nErrorNo;
    uint32_t m_nDetailNo;
};

#endif
