/*
 * Builds the exception from libharu's two numbers, kept unchanged for the getters.
 */
#include "hpdf/HPdfException.h"

VELL_IMPLEMENT_DYNAMIC(HPdfException, CException)

HPdfException::HPdfException(uint32_t nErrorNo, uint32_t nDetailNo)
    : CException(TRUE), m_nErrorNo(nErrorNo), m_nDetailNo(nDetailNo)
{
}

HPdfException::~HPdfException() = default;
