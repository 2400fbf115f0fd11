// CVellPDFFileWriter1: writes a PDF file from print-data lines the caller made.
#ifndef VELLPDF_CVELLPDFFILEWRITER1_H
#define VELLPDF_CVELLPDFFILEWRITER1_H

#include "CIDPDF.h"
#include "CString.h"
#include "CStringArray.h"
#include "CVellBaseClass.h"
#include "Export.h"

class VELLPDF_API CVellPDFFileWriter1 : public CVellBaseClass {
public:
    CVellPDFFileWriter1();
    CVellPDFFileWriter1(const CVellPDFFileWriter1& other);
    CVellPDFFileWriter1& operator=(const CVellPDFFileWriter1& other);
    ~CVellPDFFileWriter1() override;

    // Renders the lines into the PDF file at strPath. nColorMode 0 draws in
    // black and grey, any other value in colour. When either password is
    // non-empty the file is encrypted (RC4, 128-bit) and nPermission applies
    // unless it is VELLPDF_PERMISSION_DEFAULT. Returns 1 when the file was
    // written; 0 after recording "EVP010" (the file could not be opened) or
    // "EVP020" (any other failure).
    virtual int Write(int nColorMode, const CString& strPath, const CStringArray& lines, VELLPDF_PERMISSION nPermission,
                      const CString& strOwnerPassword, const CString& strUserPassword);
};

#endif
