/*
 * Keeps a cut copy of the reason inside the exception and copies it out again, cut once more to
 * the caller's buffer, so no pointer to the caller's text is held.
 */
#include "platform/CReasonException.h"

#include <cstring>

VELL_IMPLEMENT_DYNAMIC(CReasonException, CException)

namespace {

// Copies the text, cut to fit, always terminated.
void CopyText(const char* pszText, char* pOut, std::size_t nOut)
{
    std::size_t n = pszText ? std::strlen(pszText) : 0;
    // nOut must be at least 1, as 0 would wrap nOut - 1. A 300-byte reason put into the 192-byte
    // member keeps 191 bytes and the terminator.
    if (n >= nOut)
        n = nOut - 1;
    if (n > 0)
        std::memcpy(pOut, pszText, n);
    pOut[n] = '\0';
}

}  // namespace

CReasonException::CReasonException(const char* pszReason, int nErrno, bool bOpenFailure)
    : CException(TRUE), m_nErrno(nErrno), m_bOpenFailure(bOpenFailure)
{
    CopyText(pszReason, m_szReason, sizeof m_szReason);
}

CReasonException::~CReasonException() = default;

BOOL CReasonException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    CopyText(m_szReason, lpszError, nMaxError);
    return TRUE;
}
