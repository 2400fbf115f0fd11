#include "hpdf/HPdfDoc.h"

#include "hpdf/HPdfErrorHandler.h"
#include "hpdf/HPdfException.h"
#include "hpdf/JpegFileCheck.h"
#include "platform/CReplaceFile.h"

HPdfDoc::HPdfDoc() : m_hDoc(HPDF_New(HPdfErrorHandler, nullptr))
{
    HPdfDiscardError();
}

HPdfDoc::~HPdfDoc()
{
    if (m_hDoc)
        HPDF_Free(m_hDoc);
    HPdfDiscardError();
}

HPdfPage HPdfDoc::AddPage()
{
    HPDF_Page h = HPDF_AddPage(m_hDoc);
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_DOCUMENT);
    return HPdfPage(h);
}

HPdfOutline HPdfDoc::CreateOutline(const HPdfOutline* pParent, const CString& strTitle, const HPdfEncoder* pEncoder)
{
    HPDF_Outline h = HPDF_CreateOutline(m_hDoc, pParent ? pParent->GetHandle() : nullptr, strTitle.GetString(),
                                        pEncoder ? pEncoder->GetHandle() : nullptr);
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_OBJECT);
    return HPdfOutline(h);
}

HPdfOutline HPdfDoc::CreateOutline(const CString& strTitle, HPdfEncoder encoder)
{
    return CreateOutline(nullptr, strTitle, &encoder);
}

HPdfEncoder HPdfDoc::GetEncoder(const CString& strEncodingName)
{
    HPDF_Encoder h = HPDF_GetEncoder(m_hDoc, strEncodingName.GetString());
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_ENCODER);
    return HPdfEncoder(h);
}

HPdfFont HPdfDoc::GetFont(const CString& strFontName, const char* pszEncodingName)
{
    HPDF_Font h = HPDF_GetFont(m_hDoc, strFontName.GetString(), pszEncodingName);
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_FONT_NAME);
    return HPdfFont(h);
}

HPdfImage HPdfDoc::LoadJpegImageFromFile(const CString& strFileName)
{
    int nErrno = 0;
    switch (CheckJpegFile(strFileName.GetString(), nErrno)) {
    case JpegFileCheck::CannotOpen:
        // What libharu reports when it cannot open the file.
        throw new HPdfException(HPDF_FILE_OPEN_ERROR, static_cast<uint32_t>(nErrno));
    case JpegFileCheck::NotJpeg:
        throw new HPdfException(HPDF_INVALID_JPEG_DATA, 0);
    case JpegFileCheck::Ok:
        break;
    }
    HPDF_Image h = HPDF_LoadJpegImageFromFile(m_hDoc, strFileName.GetString());
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_JPEG_DATA);
    return HPdfImage(h);
}

void HPdfDoc::SaveToFile(const CString& strFileName)
{
    // libharu writes in place; a failure halfway (a full disk) would leave a
    // truncated file and no old one. Save under a temporary name, then
    // replace the target.
    CReplaceFile file;
    if (int nError = file.Begin(strFileName.GetString()))
        throw new HPdfException(HPDF_FILE_OPEN_ERROR, static_cast<uint32_t>(nError));
    HPdfCheck(HPDF_SaveToFile(m_hDoc, file.GetWritePath()));
    if (int nError = file.Commit())
        throw new HPdfException(HPDF_FILE_IO_ERROR, static_cast<uint32_t>(nError));
}

void HPdfDoc::SetEncryptionMode(HPDF_EncryptMode nMode, unsigned nKeyLength)
{
    HPdfCheck(HPDF_SetEncryptionMode(m_hDoc, nMode, nKeyLength));
}

void HPdfDoc::SetInfoAttr(HPDF_InfoType nType, const CString& strValue)
{
    HPdfCheck(HPDF_SetInfoAttr(m_hDoc, nType, strValue.GetString()));
}

void HPdfDoc::SetPageMode(HPDF_PageMode nMode)
{
    HPdfCheck(HPDF_SetPageMode(m_hDoc, nMode));
}

void HPdfDoc::SetPassword(const CString& strOwnerPassword, const CString& strUserPassword)
{
    HPdfCheck(HPDF_SetPassword(m_hDoc, strOwnerPassword.GetString(), strUserPassword.GetString()));
}

void HPdfDoc::SetPermission(unsigned nPermission)
{
    HPdfCheck(HPDF_SetPermission(m_hDoc, nPermission));
}

void HPdfDoc::UseJPEncodings()
{
    HPdfCheck(HPDF_UseJPEncodings(m_hDoc));
}

void HPdfDoc::UseJPFonts()
{
    HPdfCheck(HPDF_UseJPFonts(m_hDoc));
}
