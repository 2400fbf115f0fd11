#include <vellpdf/CVellPDFFileWriter1.h>

#include "api/VellErrors.h"
#include "render/CPDFWriter.h"

namespace {

const char* const kSource = "VellPDFFileWriter";
const long kLineFileOpen = 29;
const long kLineFatal = 32;

}  // namespace

CVellPDFFileWriter1::CVellPDFFileWriter1() = default;

CVellPDFFileWriter1::CVellPDFFileWriter1(const CVellPDFFileWriter1& other) = default;

CVellPDFFileWriter1& CVellPDFFileWriter1::operator=(const CVellPDFFileWriter1& other) = default;

CVellPDFFileWriter1::~CVellPDFFileWriter1() = default;

int CVellPDFFileWriter1::Write(int nColorMode, const CString& strPath, const CStringArray& lines,
                               VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                               const CString& strUserPassword)
{
    CPDFWriter writer;
    if (writer.Write(nColorMode, strPath, lines, nPermission, strOwnerPassword, strUserPassword))
        return 1;
    if (writer.GetError() == CPDFWriter::kErrorFile)
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineFileOpen, VellErrors::kMessageFileOpen,
                         VellErrors::kCodeFileOpen);
    else
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineFatal, VellErrors::kMessageFatal, VellErrors::kCodeFatal);
    return 0;
}
