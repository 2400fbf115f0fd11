// HPdfDoc: owns one libharu document, created with HPdfErrorHandler.
//
// Every other wrapper borrows a handle that this document owns; all of them
// become invalid when the HPdfDoc is destroyed.
#ifndef VELLPDF_HPDF_HPDFDOC_H
#define VELLPDF_HPDF_HPDFDOC_H

#include <hpdf.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <vellpdf/CString.h>

#include "hpdf/HPdfEncoder.h"
#include "hpdf/HPdfFont.h"
#include "hpdf/HPdfImage.h"
#include "hpdf/HPdfOutline.h"
#include "hpdf/HPdfPage.h"
#include "hpdf/HPdfTitleEncoder.h"

class COutputFile;

// How the one save (HPdfDoc::Save) writes the document: unencrypted without
// a password, else encrypted with libharu's RC4 and 128-bit keys (revision
// 3) or with AES-256 (revision 6) through libqpdf.
struct HPdfSecurity {
    enum class Encryption { Rc4_128, Aes256 };
    Encryption encryption = Encryption::Rc4_128;
    CString strOwnerPassword;
    CString strUserPassword;
    // libharu's permission flags, or -1 for libharu's default (see
    // HPdfPermissionEntry).
    int nPermission = -1;

    bool HasPassword() const { return !strOwnerPassword.IsEmpty() || !strUserPassword.IsEmpty(); }
};

class HPdfDoc {
public:
    // The handle stays null when libharu cannot create a document.
    HPdfDoc();
    virtual ~HPdfDoc();
    HPdfDoc(const HPdfDoc&) = delete;
    HPdfDoc& operator=(const HPdfDoc&) = delete;

    HPDF_Doc GetHandle() const { return m_hDoc; }

    HPdfPage AddPage();
    HPdfOutline CreateOutline(const HPdfOutline* pParent, const CString& strTitle, const HPdfEncoder* pEncoder);
    // A top-level outline entry, appended after the existing ones.
    HPdfOutline CreateOutline(const CString& strTitle, HPdfEncoder encoder);
    HPdfEncoder GetEncoder(const CString& strEncodingName);
    // The CP932 encoder of bookmark titles (90ms-RKSJ-H, see
    // HPdfTitleEncoder), made at the first call.
    HPdfEncoder GetTitleEncoder();
    HPdfFont GetFont(const CString& strFontName, const char* pszEncodingName);
    // A JPEG file held in memory, embedded as it is. libharu reads only the
    // header (returning no image and no error for data that does not start
    // with a JPEG marker: that fails with HPDF_INVALID_JPEG_DATA here), so
    // the caller checks the data first.
    HPdfImage LoadJpegImageFromMem(const uint8_t* pData, uint32_t nSize);
    // Samples of nBitsPerComponent bits, rows from the top without padding:
    // nWidth * nHeight * (1 for grey, 3 for RGB, 4 for CMYK) bytes at 8 bits,
    // always written compressed (the compression mode of pages and fonts is
    // kept as it is).
    HPdfImage LoadRawImageFromMem(const uint8_t* pData, uint32_t nWidth, uint32_t nHeight, HPDF_ColorSpace nSpace,
                                  uint32_t nBitsPerComponent);
    // HPDF_COMP_NONE, or libharu's flags of what to compress; pages made and
    // images loaded while their flag is set are written with the Flate
    // filter.
    void SetCompressionMode(unsigned nMode);
    // The one save of a finished document into an output already opened
    // (and so checked), as security says. A password pair that libharu
    // refuses, or that RC4 makes the same (equal in their first 32 bytes
    // with the padding: either would open the PDF as its owner), fails with
    // HPDF_ENCRYPT_INVALID_PASSWORD; AES-256 refuses the pairs libharu
    // refuses (no owner password, or both the same). Other failures as
    // SaveToFile says, and as QpdfEncryptAes256 says for AES-256.
    void Save(COutputFile& output, const HPdfSecurity& security);
    // Writes the document to the file through COutputFile. A file that
    // cannot be opened or created fails with HPDF_FILE_OPEN_ERROR, one that
    // cannot be written (a full disk, an I/O error, a reader gone) with
    // HPDF_FILE_IO_ERROR; the detail is the errno value.
    void SaveToFile(const CString& strFileName);
    // The same into an output already opened (and so checked).
    void SaveToFile(COutputFile& file);
    // libharu's memory stream: the whole document saved into it, its size,
    // and up to nSize of its next bytes (0 at its end).
    void SaveToStream();
    HPDF_UINT32 GetStreamSize();
    HPDF_UINT32 ReadFromStream(HPDF_BYTE* pBuffer, HPDF_UINT32 nSize);
    // The whole document saved into pdf through the memory stream.
    void SaveToMemory(std::vector<unsigned char>& pdf);
    // Before the first page: libharu's page tree gets a level of nodes of
    // nPagesPerNode pages each, so that it can hold more pages than one
    // array (32,767).
    void SetPagesConfiguration(unsigned nPagesPerNode);
    void SetEncryptionMode(HPDF_EncryptMode nMode, unsigned nKeyLength);
    void SetInfoAttr(HPDF_InfoType nType, const CString& strValue);
    // A date of the document information (HPDF_INFO_CREATION_DATE or
    // HPDF_INFO_MOD_DATE).
    void SetInfoDateAttr(HPDF_InfoType nType, const HPDF_Date& date);
    // The encoder through which SetInfoAttr reads the texts it is given
    // from now on (libharu uses it for nothing else): with one, a text is
    // written as UTF-16BE with a byte-order mark, each character converted
    // by the encoder; without one, the default, its bytes as they are.
    void SetCurrentEncoder(const char* pszEncodingName);
    void SetPageMode(HPDF_PageMode nMode);
    void SetPassword(const CString& strOwnerPassword, const CString& strUserPassword);
    void SetPermission(unsigned nPermission);
    void UseJPEncodings();
    // libharu's encoder "UTF-8".
    void UseUTFEncodings();
    void UseJPFonts();

private:
    // Hands the memory stream, saved already, to fnTake(pData, nBytes) in
    // pieces of at most nSize bytes, through pBuffer.
    template <class Fn>
    void ReadStream(HPDF_BYTE* pBuffer, HPDF_UINT32 nSize, Fn&& fnTake);
    void SaveAes256(COutputFile& output, const HPdfSecurity& security);

    HPDF_Doc m_hDoc;
    unsigned m_nCompressionMode = HPDF_COMP_NONE;
    // Freed after the document, whose titles point to it.
    std::unique_ptr<HPdfTitleEncoder> m_pTitleEncoder;
};

// Throws the HPdfException for errno value nError of the output: libharu's
// file-open error (detail nError) when it came from opening or creating the
// output (bOpening, and COutputFile says it is such an error), its I/O error
// otherwise.
[[noreturn]] void HPdfThrowSaveError(int nError, bool bOpening);

#endif
