// HPdfDoc: owns one libharu document, created with HPdfErrorHandler.
//
// Every other wrapper borrows a handle that this document owns; all of them
// become invalid when the HPdfDoc is destroyed.
#ifndef VELLPDF_HPDF_HPDFDOC_H
#define VELLPDF_HPDF_HPDFDOC_H

#include <hpdf.h>

#include <vellpdf/CString.h>

#include "hpdf/HPdfEncoder.h"
#include "hpdf/HPdfFont.h"
#include "hpdf/HPdfImage.h"
#include "hpdf/HPdfOutline.h"
#include "hpdf/HPdfPage.h"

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
    HPdfFont GetFont(const CString& strFontName, const char* pszEncodingName);
    // A file that cannot be opened fails with HPDF_FILE_OPEN_ERROR and the
    // errno value, as libharu reports it. A file that is not a JPEG, or
    // whose header is truncated or damaged, fails with HPDF_INVALID_JPEG_DATA
    // before libharu sees it: libharu returns no image and no error for the
    // first kind and embeds the second as it is.
    HPdfImage LoadJpegImageFromFile(const CString& strFileName);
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
    // Applies to the pages and streams made after the call.
    void SetCompressionMode(HPDF_UINT nMode);
    void SetEncryptionMode(HPDF_EncryptMode nMode, unsigned nKeyLength);
    void SetInfoAttr(HPDF_InfoType nType, const CString& strValue);
    void SetPageMode(HPDF_PageMode nMode);
    void SetPassword(const CString& strOwnerPassword, const CString& strUserPassword);
    void SetPermission(unsigned nPermission);
    void UseJPEncodings();
    void UseJPFonts();

private:
    HPDF_Doc m_hDoc;
};

// Throws the HPdfException for errno value nError of the output: libharu's
// file-open error (detail nError) when it came from opening or creating the
// output (bOpening, and COutputFile says it is such an error), its I/O error
// otherwise.
[[noreturn]] void HPdfThrowSaveError(int nError, bool bOpening);

#endif
