/*
 * Gives exceptions handled by pointer their runtime class records, their disposal and their
 * message text, which is copied into a buffer of the caller's.
 */
#include <vellpdf/CException.h>

#include <cstring>

namespace {

BOOL CopyMessage(const char* pszText, char* lpszError, UINT nMaxError)
{
    if (!lpszError || nMaxError == 0)
        return FALSE;
    std::size_t n = std::strlen(pszText);
    // Leaves room for the terminator: with nMaxError 5, the 13 characters of "out of memory" are
    // cut to 4.
    if (n >= nMaxError)
        n = nMaxError - 1;
    std::memcpy(lpszError, pszText, n);
    lpszError[n] = '\0';
    return TRUE;
}

}  // namespace

VELL_IMPLEMENT_DYNAMIC(CException, CObject)
VELL_IMPLEMENT_DYNAMIC(CMemoryException, CException)
VELL_IMPLEMENT_DYNAMIC(CInvalidArgException, CException)

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

CException::~CException() = default;

void CException::Delete()
{
    // Without the flag the object stays with its owner; with it, the object must come from new and
    // is gone after this call.
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // There is no text here, so a caller that ignores FALSE still reads an empty string.
    if (lpszError && nMaxError > 0)
        lpszError[0] = '\0';
    return FALSE;
}

BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    // The cast selects the const overload; without it this method would call itself endlessly.
    return static_cast<const CException*>(this)->GetErrorMessage(lpszError, nMaxError, pnHelpContext);
}

int CException::ReportError(UINT, UINT)
{
    return 0;
}

BOOL CMemoryException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("out of memory", lpszError, nMaxError);
}

BOOL CInvalidArgException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("invalid argument", lpszError, nMaxError);
}
