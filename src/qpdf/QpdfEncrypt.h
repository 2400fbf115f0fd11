// QpdfEncryptAes256: encrypts a finished PDF with AES-256 (the standard
// security handler, revision 6) through libqpdf, which libharu cannot.
#ifndef VELLPDF_QPDF_QPDFENCRYPT_H
#define VELLPDF_QPDF_QPDFENCRYPT_H

#include <cstddef>

class COutputFile;

// The unencrypted PDF in pData (nBytes, in memory: it never reaches a file)
// is written encrypted into output, which must be open; Begin and Commit
// are left to the caller. nPermission is a set of libharu's permission flags
// (HPDF_ENABLE_PRINT, _EDIT_ALL, _COPY, _EDIT) or -1 for libharu's default,
// which allows everything: the PDF grants the rights that libharu's RC4
// output grants for it (HPdfPermissionEntry), and extraction for
// accessibility, which revision 6 always allows. Streams keep the compression they have. Throws HPdfException
// (HPDF_FILE_IO_ERROR with the errno value) when the output cannot be
// written, and std::exception when libqpdf fails.
void QpdfEncryptAes256(const unsigned char* pData, std::size_t nBytes, const char* pszOwnerPassword,
                       const char* pszUserPassword, int nPermission, COutputFile& output);

#endif
