// CException: base of the exceptions the library throws by pointer.
//
// Exceptions are created with new, thrown as pointers and released by the
// catcher with Delete().
#ifndef VELLPDF_CEXCEPTION_H
#define VELLPDF_CEXCEPTION_H

#include "CObject.h"
#include "Export.h"
#include "Types.h"

class VELLPDF_API CException : public CObject {
    VELL_DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE);
    ~CException() override;

    // Frees the exception when it was created for auto-deletion.
    void Delete();

    // Copies a short description into lpszError (always NUL-terminated when
    // nMaxError > 0); FALSE when there is none.
    virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
    // There is no user interface to report to: returns 0.
    virtual int ReportError(UINT nType = 0, UINT nMessageID = 0);

protected:
    BOOL m_bAutoDelete;
};

// Memory could not be allocated.
class VELLPDF_API CMemoryException : public CException {
    VELL_DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() = default;
    using CException::GetErrorMessage;
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

// An argument was invalid, for example an array index out of range.
class VELLPDF_API CInvalidArgException : public CException {
    VELL_DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException() = default;
    using CException::GetErrorMessage;
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

#endif
