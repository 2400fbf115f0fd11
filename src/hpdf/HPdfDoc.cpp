/*
 * Wraps a libharu document: adds pages, outlines, fonts and images, then writes the PDF to a file
 * or to memory. A null handle from libharu becomes an error code for HPdfCheck. Save picks the
 * route: plain and RC4 documents go through SaveToFile, while AES-256 ones are saved to memory and
 * encrypted by libqpdf on the way out. An output takes Begin, the writes and Commit, in that
 * order.
 */
#include "hpdf/HPdfDoc.h"

#include "hpdf/HPdfErrorHandler.h"
#include "hpdf/HPdfException.h"
#include "hpdf/HPdfPermission.h"
#include "hpdf/HPdfSecrets.h"
#include "hpdf/HPdfStreamSave.h"
#include "platform/COutputFile.h"
#include "qpdf/QpdfEncrypt.h"

#include <cstring>
#include <memory>

HPdfDoc::HPdfDoc() : m_hDoc(HPDF_New(HPdfErrorHandler, nullptr))
{
    HPdfDiscardError();
}

HPdfDoc::~HPdfDoc()
{
    // HPDF_New may have given null. The wipe needs the live document, so it comes before
    // HPDF_Free.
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
    // Made at the first call, then reused. libharu knows this encoding only after UseJPEncodings.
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

// libharu is given no length and works it out from the other arguments, so pData must hold it all:
// 100 by 50 RGB pixels at 8 bits take 15,000 bytes.
HPdfImage HPdfDoc::LoadRawImageFromMem(const uint8_t* pData, uint32_t nWidth, uint32_t nHeight, HPDF_ColorSpace nSpace,
                                       uint32_t nBitsPerComponent)
{
    // The mode is set only while the samples are loaded, so that pages and
    // JPEG files are written as before. A failure on the way ends the whole
    // write, mode and all.
    const unsigned nMode = m_nCompressionMode;
    SetCompressionMode(nMode | HPDF_COMP_IMAGE);
    HPDF_Image h = HPDF_LoadRawImageFromMem(m_hDoc, pData, nWidth, nHeight, nSpace, nBitsPerComponent);
    HPdfCheck(h ? HPDF_OK : HPDF_INVALID_IMAGE);
    // SetCompressionMode has overwritten m_nCompressionMode, so the old mode comes from the local
    // copy.
    SetCompressionMode(nMode);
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

// Encryption with 128-bit keys (16 bytes), revision 3.
const unsigned kKeyLengthBytes = 16;

// RC4 encryption takes the first 32 bytes of a password, and fills a
// shorter one up to 32 with the first bytes of this string.
const std::size_t kRc4PasswordBytes = 32;
const unsigned char kRc4Padding[kRc4PasswordBytes] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                                      0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                                      0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Whether RC4 makes the same 32 bytes of both passwords, so that either
// would open the PDF as its owner. libharu refuses only equal passwords.
bool SameForRc4(const CString& strOwnerPassword, const CString& strUserPassword)
{
    const char* pszA = strOwnerPassword.GetString();
    const char* pszB = strUserPassword.GetString();
    const std::size_t nA = ::strnlen(pszA, kRc4PasswordBytes);
    const std::size_t nB = ::strnlen(pszB, kRc4PasswordBytes);
    for (std::size_t i = 0; i < kRc4PasswordBytes; ++i) {
        // The padding starts at its first byte right after each password. So 31 characters match
        // the same 31 with an opening parenthesis added: at i = 31 one gives kRc4Padding[0], the
        // other its own last byte, both 0x28. Bytes past the 32nd are never compared.
        const unsigned char a = i < nA ? static_cast<unsigned char>(pszA[i]) : kRc4Padding[i - nA];
        const unsigned char b = i < nB ? static_cast<unsigned char>(pszB[i]) : kRc4Padding[i - nB];
        if (a != b)
            return false;
    }
    return true;
}

// Gathers libharu's many small writes into large ones to the output, and
// keeps the first failure.
struct CSaveBuffer {
    explicit CSaveBuffer(COutputFile& output) : file(output), pBytes(new HPDF_BYTE[kSaveChunk]) {}

    static bool Take(void* pContext, const HPDF_BYTE* pData, HPDF_UINT nBytes)
    {
        auto* p = static_cast<CSaveBuffer*>(pContext);
        if (p->nError)
            return false;
        // With 200 KiB held, 100 KiB more would pass the 256 KiB of kSaveChunk, so the 200 are
        // written first and the 100 start the buffer anew.
        if (p->nUsed + nBytes > kSaveChunk && !p->Flush())
            return false;
        // The buffer is empty here, since held bytes plus such a block exceed kSaveChunk and were
        // flushed above; writing directly keeps the order.
        if (nBytes >= kSaveChunk) {
            p->nError = p->file.Write(pData, nBytes);
            return p->nError == 0;
        }
        std::memcpy(p->pBytes.get() + p->nUsed, pData, nBytes);
        p->nUsed += nBytes;
        return true;
    }
    // Needed once more after the last Take, or the bytes still held would not reach the file.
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

// Does not return. Only failures of Begin pass bOpening as true, and IsOpenError then chooses the
// code; later ones are I/O errors.
void HPdfThrowSaveError(int nError, bool bOpening)
{
    bool bOpenError = bOpening && COutputFile::IsOpenError(nError);
    throw new HPdfException(bOpenError ? HPDF_FILE_OPEN_ERROR : HPDF_FILE_IO_ERROR, static_cast<uint32_t>(nError));
}

// fnTake gets the same buffer each time and must use the bytes before it returns. A PDF of 600 KiB
// read by kSaveChunk comes as 256, 256 and 88 KiB, then a read of 0 ends the loop.
template <class Fn>
void HPdfDoc::ReadStream(HPDF_BYTE* pBuffer, HPDF_UINT32 nSize, Fn&& fnTake)
{
    for (;;) {
        const HPDF_UINT32 nBytes = ReadFromStream(pBuffer, nSize);
        if (nBytes == 0)
            break;
        fnTake(pBuffer, nBytes);
    }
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
            // Flush also fails for an error met earlier in Take, so the output's error number is
            // thrown before libharu's status is looked at. Commit follows only when both are good.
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
    ReadStream(buffer.pBytes.get(), kSaveChunk, [&file](const HPDF_BYTE* pData, HPDF_UINT32 nBytes) {
        if (int nError = file.Write(pData, nBytes))
            HPdfThrowSaveError(nError, false);
    });
    if (int nError = file.Commit())
        HPdfThrowSaveError(nError, false);
}

void HPdfDoc::SaveToMemory(std::vector<unsigned char>& pdf)
{
    SaveToStream();
    // The old content is dropped only once libharu has saved. The PDF is then held twice, in
    // libharu's stream and in this vector.
    pdf.clear();
    pdf.reserve(GetStreamSize());
    std::unique_ptr<HPDF_BYTE[]> pBuffer(new HPDF_BYTE[kSaveChunk]);
    ReadStream(pBuffer.get(), kSaveChunk,
               [&pdf](const HPDF_BYTE* pData, HPDF_UINT32 nBytes) { pdf.insert(pdf.end(), pData, pData + nBytes); });
}

void HPdfDoc::Save(COutputFile& output, const HPdfSecurity& security)
{
    if (!security.HasPassword()) {
        SaveToFile(output);
        return;
    }
    if (security.encryption == HPdfSecurity::Encryption::Aes256) {
        SaveAes256(output, security);
        return;
    }
    if (SameForRc4(security.strOwnerPassword, security.strUserPassword))
        throw new HPdfException(HPDF_ENCRYPT_INVALID_PASSWORD, 0);
    // libharu refuses an encryption mode or permission before a password is set, so this comes
    // first. A permission of -1 keeps libharu's default.
    SetPassword(security.strOwnerPassword, security.strUserPassword);
    SetEncryptionMode(HPDF_ENCRYPT_R3, kKeyLengthBytes);
    if (security.nPermission != -1)
        SetPermission(HPdfPermissionEntry(security.nPermission));
    SaveToFile(output);
}

void HPdfDoc::SaveAes256(COutputFile& output, const HPdfSecurity& security)
{
    // libharu's rules for the pair hold for both kinds of encryption.
    if (security.strOwnerPassword.IsEmpty() || security.strOwnerPassword == security.strUserPassword)
        throw new HPdfException(HPDF_ENCRYPT_INVALID_PASSWORD, 0);
    // libharu saves the PDF unencrypted into memory; only libqpdf's
    // encrypted form reaches the output.
    std::vector<unsigned char> pdf;
    // Done first, so that a failing libharu save never reaches Begin.
    SaveToMemory(pdf);
    if (int nError = output.Begin())
        HPdfThrowSaveError(nError, true);
    QpdfEncryptAes256(pdf.data(), pdf.size(), security.strOwnerPassword.GetString(),
                      security.strUserPassword.GetString(), security.nPermission, output);
    if (int nError = output.Commit())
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
    // nBytes goes in as the room in the buffer and comes out as the count read. HPDF_STREAM_EOF is
    // accepted because it comes with the last, shorter block, whose bytes still count.
    HPDF_UINT32 nBytes = nSize;
    HPDF_STATUS nStatus = HPDF_ReadFromStream(m_hDoc, pBuffer, &nBytes);
    if (nStatus != HPDF_OK && nStatus != HPDF_STREAM_EOF)
        HPdfCheck(nStatus);
    return nBytes;
}

void HPdfDoc::SetCompressionMode(unsigned nMode)
{
    HPdfCheck(HPDF_SetCompressionMode(m_hDoc, nMode));
    // Recorded only once libharu has taken it, so LoadRawImageFromMem puts back a mode that was in
    // force.
    m_nCompressionMode = nMode;
}

// Must come before the first AddPage; libharu refuses it once a page exists.
void HPdfDoc::SetPagesConfiguration(unsigned nPagesPerNode)
{
    HPdfCheck(HPDF_SetPagesConfiguration(m_hDoc, nPagesPerNode));
}

void HPdfDoc::SetEncryptionMode(HPDF_EncryptMode nMode, unsigned nKeyLength)
{
    HPdfCheck(HPDF_SetEncryptionMode(m_hDoc, nMode, nKeyLength));
}

// libharu encodes the text with the current encoder, so SetCurrentEncoder comes first where the
// text needs one.
void HPdfDoc::SetInfoAttr(HPDF_InfoType nType, const CString& strValue)
{
    HPdfCheck(HPDF_SetInfoAttr(m_hDoc, nType, strValue.GetString()));
}

void HPdfDoc::SetInfoDateAttr(HPDF_InfoType nType, const HPDF_Date& date)
{
    HPdfCheck(HPDF_SetInfoDateAttr(m_hDoc, nType, date));
}

// Japanese and UTF-8 encodings must first be registered with UseJPEncodings or UseUTFEncodings.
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

// Registers libharu's Japanese fonts, which GetFont cannot find by name before this.
void HPdfDoc::UseJPFonts()
{
    HPdfCheck(HPDF_UseJPFonts(m_hDoc));
}
