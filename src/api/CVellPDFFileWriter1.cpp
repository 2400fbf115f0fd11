/*
 * Writes a list of print-data lines as a PDF by handing them to a CPDFWriter that lives for one
 * call, and turns a failure into the library's error information.
 */
#include <vellpdf/CVellPDFFileWriter1.h>

#include "api/VellErrors.h"
#include "render/CPDFWriter.h"

CVellPDFFileWriter1::CVellPDFFileWriter1() = default;

CVellPDFFileWriter1::CVellPDFFileWriter1(const CVellPDFFileWriter1& other) = default;

CVellPDFFileWriter1& CVellPDFFileWriter1::operator=(const CVellPDFFileWriter1& other) = default;

CVellPDFFileWriter1::~CVellPDFFileWriter1() = default;

int CVellPDFFileWriter1::Write(int nColorMode, const CString& strPath, const CStringArray& lines,
                               VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                               const CString& strUserPassword)
{
    WriteSecurity security;
    security.strOwnerPassword = strOwnerPassword;
    security.strUserPassword = strUserPassword;
    security.nPermission = static_cast<PdfPermission>(nPermission);
    // Apart from the colour mode, the options keep the defaults of WriteOptions.
    WriteOptions options;
    options.nColorMode = nColorMode;
    CPDFWriter writer;
    if (writer.Write(lines, strPath, security, options))
        return 1;
    // The writer's error kind picks the report: kErrorFile gives "EVP010", any other kind
    // "EVP020". The writer must still exist here, since the kind is read from it.
    const VellErrors::Report& report =
        VellErrors::WriteFailureReport(VellErrors::kFileWriterReports, writer.GetError());
    SetVellErrorInfo(VellErrors::kModule, report.pszSource, report.nLine, report.pszMessage, report.pszCode);
    return 0;
}
