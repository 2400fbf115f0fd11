// The error reports of the exported classes: module name, codes and the
// Japanese messages, in CP932.
#ifndef VELLPDF_API_VELLERRORS_H
#define VELLPDF_API_VELLERRORS_H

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

}  // namespace VellErrors

#endif
