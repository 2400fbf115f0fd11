// The error reports of the exported classes: module name, codes and the
// Japanese messages, in CP932.
//
// The "line" of a report is a fixed report id that the table of reports
// assigns to each report (52, 55, ...), not a line of any source file.
#ifndef VELLPDF_API_VELLERRORS_H
#define VELLPDF_API_VELLERRORS_H

#include "render/CPDFWriter.h"

namespace VellErrors {

constexpr const char* kModule = "VellPDF";

constexpr const char* kCodeFileOpen = "EVP010";
constexpr const char* kCodeFatal = "EVP020";
constexpr const char* kCodeParameter = "EVP030";

// "ファイルオープンに失敗しました。" (opening the file failed)
constexpr const char* kMessageFileOpen =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42";
// "致命的なエラーが発生しました。" (a fatal error has occurred)
constexpr const char* kMessageFatal =
    "\x92\x76\x96\xbd\x93\x49\x82\xc8\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5"
    "\x82\xbd\x81\x42";
// "パラメータが不正です。" (the parameter is invalid)
constexpr const char* kMessageParameter =
    "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7\x81\x42";

// One report: what SetVellErrorInfo receives after the module name.
struct Report {
    const char* pszSource;
    long nLine;
    const char* pszMessage;
    const char* pszCode;
};

// The two reports of a failed write of one exported class: "EVP010" when a
// file could not be opened, "EVP020" for any other failure.
struct WriteReports {
    Report fileOpen;
    Report fatal;
};

// The file writer's reports, which the tools' write gives as well.
constexpr WriteReports kFileWriterReports = {
    {"VellPDFFileWriter", 29, kMessageFileOpen, kCodeFileOpen},
    {"VellPDFFileWriter", 32, kMessageFatal, kCodeFatal},
};

// The document's reports. Its "EVP010" carries the parameter message, not
// the file-open one: the table of reports fixes it so for the document.
constexpr WriteReports kDocumentReports = {
    {"VellPDFDocument", 52, kMessageParameter, kCodeFileOpen},
    {"VellPDFDocument", 55, kMessageFatal, kCodeFatal},
};

// The report of a write that failed with the writer's error kind nError
// (CPDFWriter::GetError).
inline const Report& WriteFailureReport(const WriteReports& reports, int nError)
{
    return nError == CPDFWriter::kErrorFile ? reports.fileOpen : reports.fatal;
}

}  // namespace VellErrors

#endif
