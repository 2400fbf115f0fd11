// CReasonException: an exception that carries a short English reason and,
// where a system call failed, its errno value: the base of the faults of
// image and font files, which a write reports as its failure reason.
#ifndef VELLPDF_PLATFORM_CREASONEXCEPTION_H
#define VELLPDF_PLATFORM_CREASONEXCEPTION_H

#include <vellpdf/CException.h>

class CReasonException : public CException {
    VELL_DECLARE_DYNAMIC(CReasonException)
public:
    // The reason is copied, cut to fit the buffer. bOpenFailure: the file
    // could not be opened (a write then fails with a file error).
    CReasonException(const char* pszReason, int nErrno, bool bOpenFailure);
    ~CReasonException() override;

    int GetErrno() const { return m_nErrno; }
    bool IsOpenFailure() const { return m_bOpenFailure; }
    const char* GetReason() const { return m_szReason; }

    using CException::GetErrorMessage;
    // The reason, cut to fit lpszError.
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

private:
    int m_nErrno;
    bool m_bOpenFailure;
    char m_szReason[192];
};

#endif
