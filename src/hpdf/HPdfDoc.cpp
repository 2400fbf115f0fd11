#include "hpdf/HPdfDoc.h"

#include "hpdf/HPdfErrorHandler.h"
#include "hpdf/HPdfException.h"
#include "hpdf/HPdfSecrets.h"
#include "hpdf/HPdfStreamSave.h"
#include "platform/COutputFile.h"

#include <cstring>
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

HPdfEncoder HPdfDoc::GetTitleEncoder()
{
    if (!m_pTitleEncoder)
        m_pTitleEncoder = std::make_unique<HPdfTitleEncoder>(GetEncoder("90ms-RKSJ-H").GetHandle());
    return HPdfEncoder(m_pTitleEncoder->GetHandle());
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

HPdfImage HPdfDoc::LoadRawImageFromMem(const uint8_t* pData, uint32_t nWidth, uint32_t nHeight, HPDF_ColorSpace nSpace,
                                       uint32_t nBitsPerComponent)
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

namespace {

const HPDF_UINT32 kSaveChunk = 256 * 1024;

// Gathers libharu's many small writes into large ones to the output, and
// keeps the first failure.
struct CSaveBuffer {
    explicit CSaveBuffer(COutputFile& output) : file(output), pBytes(new HPDF_BYTE[kSaveChunk]) {}

    static bool Take(void* pContext, const HPDF_BYTE* pData, HPDF_UINT nBytes)
    {
        auto* p = static_cast<CSaveBuffer*>(pContext);
        if (p->nError)
            return false;
        if (p->nUsed + nBytes > kSaveChunk && !p->Flush())
            return false;
        if (nBytes >= kSaveChunk) {
            p->nError = p->file.Write(pData, nBytes);
            return p->nError == 0;
        }
        std::memcpy(p->pBytes.get() + p->nUsed, pData, nBytes);
        p->nUsed += nBytes;
        return true;
    }
    bool Flush()
    {
        if (nUsed > 0 && !nError)
            nError = file.Write(pBytes.get(), nUsed);
        nUsed = 0;
        return nError == 0;
    }

    COutputFile& file;
    std::unique_ptr<HPDF_BYTE[]> pBytes;
    HPDF_UINT32 nUsed = 0;
    int nError = 0;
};

}  // namespace

void HPdfThrowSaveError(int nError, bool bOpening)
{
    bool bOpenError = bOpening && COutputFile::IsOpenError(nError);
    throw new HPdfException(bOpenError ? HPDF_FILE_OPEN_ERROR : HPDF_FILE_IO_ERROR, static_cast<uint32_t>(nError));
}

void HPdfDoc::SaveToFile(COutputFile& file)
{
    if (int nError = file.Begin())
        HPdfThrowSaveError(nError, true);
    CSaveBuffer buffer(file);
    if (!file.WritesInPlace()) {
        // Into the temporary file as libharu writes: no copy in memory.
        HPDF_STATUS nStatus = HPDF_OK;
        if (HPdfSaveToCallback(m_hDoc, &CSaveBuffer::Take, &buffer, nStatus)) {
            if (!buffer.Flush())
                HPdfThrowSaveError(buffer.nError, false);
            HPdfCheck(nStatus);
            if (int nError = file.Commit())
                HPdfThrowSaveError(nError, false);
            return;
        }
    }
    // Written in place, the content must be complete before the output
    // changes: the whole PDF goes into libharu's memory stream first, then
    // through the output's descriptor. (libharu's file save would open the
    // name again and ignores a failing close.)
    SaveToStream();
    if (int nError = file.Reserve(GetStreamSize()))
        HPdfThrowSaveError(nError, false);
    for (;;) {
        HPDF_UINT32 nBytes = ReadFromStream(buffer.pBytes.get(), kSaveChunk);
        if (nBytes == 0)
            break;
        if (int nError = file.Write(buffer.pBytes.get(), nBytes))
            HPdfThrowSaveError(nError, false);
    }
    if (int nError = file.Commit())
        HPdfThrowSaveError(nError, false);
}

void HPdfDoc::SaveToStream()
{
    HPdfCheck(HPDF_SaveToStream(m_hDoc));
}

HPDF_UINT32 HPdfDoc::GetStreamSize()
{
    return HPDF_GetStreamSize(m_hDoc);
}

HPDF_UINT32 HPdfDoc::ReadFromStream(HPDF_BYTE* pBuffer, HPDF_UINT32 nSize)
{
    HPDF_UINT32 nBytes = nSize;
    HPDF_STATUS nStatus = HPDF_ReadFromStream(m_hDoc, pBuffer, &nBytes);
    if (nStatus != HPDF_OK && nStatus != HPDF_STREAM_EOF)
        HPdfCheck(nStatus);
    return nBytes;
}

void HPdfDoc::SetCompressionMode(unsigned nMode)
{
    HPdfCheck(HPDF_SetCompressionMode(m_hDoc, nMode));
    m_nCompressionMode = nMode;
}

void HPdfDoc::SetPagesConfiguration(unsigned nPagesPerNode)
{
    HPdfCheck(HPDF_SetPagesConfiguration(m_hDoc, nPagesPerNode));
}

void HPdfDoc::SetEncryptionMode(HPDF_EncryptMode nMode, unsigned nKeyLength)
{
    HPdfCheck(HPDF_SetEncryptionMode(m_hDoc, nMode, nKeyLength));
}

void HPdfDoc::SetInfoAttr(HPDF_InfoType nType, const CString& strValue)
{
    HPdfCheck(HPDF_SetInfoAttr(m_hDoc, nType, strValue.GetString()));
}

void HPdfDoc::SetInfoDateAttr(HPDF_InfoType nType, const HPDF_Date& date)
{
    HPdfCheck(HPDF_SetInfoDateAttr(m_hDoc, nType, date));
}

void HPdfDoc::SetCurrentEncoder(const char* pszEncodingName)
{
    HPdfCheck(HPDF_SetCurrentEncoder(m_hDoc, pszEncodingName));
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

void HPdfDoc::UseUTFEncodings()
{
    HPdfCheck(HPDF_UseUTFEncodings(m_hDoc));
}

void HPdfDoc::UseJPFonts()
{
    HPdfCheck(HPDF_UseJPFonts(m_hDoc));
}
