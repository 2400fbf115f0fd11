/*
 * Defines the font exception, giving its base true as third argument only for CannotOpen.
 */
#include "fonts/FontFault.h"

VELL_IMPLEMENT_DYNAMIC(CFontException, CReasonException)

CFontException::CFontException(FontFault fault, const char* pszReason, int nErrno)
    : CReasonException(pszReason, nErrno, fault == FontFault::CannotOpen), m_fault(fault)
{
}

CFontException::~CFontException() = default;
