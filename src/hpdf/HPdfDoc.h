// HPdfDoc: owns one libharu document, created with HPdfErrorHandler.
//
// Every other wrapper borrows a handle that this document owns; all of them
// become invalid when the HPdfDoc is destroyed.
#ifndef VELLPDF_HPDF_HPDFDOC_H
#define VELLPDF_HPDF_HPDFDOC_H

#include <hpdf.h>

#include <cstdint>
#include <memory>

#include <vellpdf/CString.h>

#include "hpdf/HPdfEncoder.h"
#include "hpdf/HPdfFont.h"
#include "hpdf/HPdfImage.h"
#include "hpdf/HPdfOutline.h"
#include "hpdf/HPdfPage.h"
#include "hpdf/HPdfTitleEncoder.h"

class COutputFile;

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
    // nWidth * nHeight * (1 for grey, 3 for RGB, 4 for CMYK) bytes at 8 bits.
    HPdfImage LoadRawImageFromMem(const uint8_t* pData, uint32_t nWidth, uint32_t nHeight, HPDF_ColorSpace nSpace,
                                  uint32_t nBitsPerComponent);
    // HPDF_COMP_NONE, or libharu's flags of what to compress; pages made and
    // images loaded while their flag is set are written with the Flate
    // filter. The mode last set (libharu has no call that tells it).
    void SetCompressionMode(unsigned nMode);
    unsigned GetCompressionMode() const { return m_nCompressionMode; }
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
