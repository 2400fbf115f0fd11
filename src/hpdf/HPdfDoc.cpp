#include "hpdf/HPdfDoc.h"

#include "hpdf/HPdfErrorHandler.h"
#include "hpdf/HPdfException.h"
#include "hpdf/HPdfSecrets.h"
#include "platform/COutputFile.h"

#include <memory>

HPdfDoc::HPdfDoc() : m_hDoc(HPDF_New(HPdfErrorHandler, nullptr))
{
    HPdfDiscardError();
}

HPdfDoc::~HPdfDoc()
{
    if (m_hDoc) {
        HPdfWipeSecrets(m_hDoc);
        HPDF_Free(m_hDoc);
    }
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

HPdfImage HPdfDoc::LoadJpegImageFromMem(const uint8_t* pData, uint32_t nSize)
{
    HPDF_Image h = HPDF_LoadJpegImageFromMem(m_hDoc, pData, nSize);
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_JPEG_DATA);
    return HPdfImage(h);
}

HPdfImage HPdfDoc::LoadRawImageFromMem(const uint8_t* pData, uint32_t nWidth, uint32_t nHeight,
                                       HPDF_ColorSpace nSpace, uint32_t nBitsPerComponent)
{
    HPDF_Image h = HPDF_LoadRawImageFromMem(m_hDoc, pData, nWidth, nHeight, nSpace, nBitsPerComponent);
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_IMAGE);
    return HPdfImage(h);
}

void HPdfDoc::SaveToFile(const CString& strFileName)
{
    COutputFile file;
    if (int nError = file.Open(strFileName.GetString()))
        throw new HPdfException(HPDF_FILE_OPEN_ERROR, static_cast<uint32_t>(nError));
    SaveToFile(file);
}

void HPdfDoc::SaveToFile(COutputFile& file)
{
    // The whole PDF is made in libharu's memory stream first, so nothing
    // reaches the output before it is complete, and then copied through the
    // output's own descriptor (libharu's file save would open the name again
    // and ignores a failing close).
    HPdfCheck(HPDF_SaveToStream(m_hDoc));
    if (int nError = file.Begin(HPDF_GetStreamSize(m_hDoc)))
        throw new HPdfException(COutputFile::IsOpenError(nError) ? HPDF_FILE_OPEN_ERROR : HPDF_FILE_IO_ERROR,
                                static_cast<uint32_t>(nError));
    const HPDF_UINT32 kChunk = 256 * 1024;
    std::unique_ptr<HPDF_BYTE[]> pBuffer(new HPDF_BYTE[kChunk]);
    for (;;) {
        HPDF_UINT32 nBytes = kChunk;
        HPDF_STATUS nStatus = HPDF_ReadFromStream(m_hDoc, pBuffer.get(), &nBytes);
        if (nStatus != HPDF_OK && nStatus != HPDF_STREAM_EOF)
            HPdfCheck(nStatus);
        if (nBytes > 0) {
            if (int nError = file.Write(pBuffer.get(), nBytes))
                throw new HPdfException(HPDF_FILE_IO_ERROR, static_cast<uint32_t>(nError));
        }
        if (nStatus == HPDF_STREAM_EOF || nBytes < kChunk)
            break;
    }
    if (int nError = file.Commit())
        throw new HPdfException(HPDF_FILE_IO_ERROR, static_cast<uint32_t>(nError));
}

void HPdfDoc::SetCompressionMode(unsigned nMode)
{
    HPdfCheck(HPDF_SetCompressionMode(m_hDoc, nMode));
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
