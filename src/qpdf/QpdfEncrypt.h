// QpdfEncryptAes256: encrypts a finished PDF with AES-256 (the standard
// security handler, revision 6) through libqpdf, which libharu cannot.
#ifndef VELLPDF_QPDF_QPDFENCRYPT_H
#define VELLPDF_QPDF_QPDFENCRYPT_H

#include <cstddef>

class COutputFile;

// The unencrypted PDF in pData (nBytes, in memory: it never reaches a file)
// is written encrypted into output, which must be begun; Commit is left to
// the caller. An output written in place (see COutputFile::WritesInPlace)
// gets the encrypted PDF whole from memory once its size is reserved, so
// that a full disk fails before its old content changes; a replacement gets
// it as libqpdf writes it. nPermission is a set of libharu's permission
// flags (HPDF_ENABLE_PRINT, _EDIT_ALL, _COPY, _EDIT) or -1 for libharu's
// default, which allows everything: the PDF grants the rights that
// libharu's RC4 output grants for it (HPdfPermissionEntry), and extraction
// for accessibility, which revision 6 always allows. Streams keep the
// compression they have. Throws HPdfException (HPDF_FILE_IO_ERROR with the
// errno value of the first failure) when the output cannot be written, and
// std::exception when libqpdf fails.
void QpdfEncryptAes256(const unsigned char* pData, std::size_t nBytes, const char* pszOwnerPassword,
                       const char* pszUserPassword, int nPermission, COutputFile& output);

// Why readers would not open an AES-256 PDF with this password: null when
// they would; "AES-256 password longer than 127 bytes" (libqpdf keeps 127,
// readers take them all) or "AES-256 password is not UTF-8" (readers take
// the password as UTF-8 text). The text never shows the password.
const char* QpdfAes256PasswordFault(const char* pszPassword);

#endif
