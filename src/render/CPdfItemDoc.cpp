#include "render/CPdfItemDoc.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "hpdf/HPdfException.h"
#include "hpdf/HPdfPermission.h"
#include "platform/COutputFile.h"
#include "qpdf/QpdfEncrypt.h"
#include "render/CFieldScanner.h"
#include "render/CFontEmbedder.h"
#include "render/CPdfItemPage.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemDoc, CPdfItem)

namespace {

const char* const kPageModes[] = {"NONE", "OUTLINE", "THUMBS", "FULLSCREEN"};
const HPDF_PageMode kHpdfPageModes[] = {HPDF_PAGE_MODE_USE_NONE, HPDF_PAGE_MODE_USE_OUTLINE, HPDF_PAGE_MODE_USE_THUMBS,
                                        HPDF_PAGE_MODE_FULL_SCREEN};
// The creator and producer of every PDF: the text the table of the
// document's settings fixes for both entries, whatever the print data says.
const char* const kCreator = "K4718 Application";
// The texts of the document information go to libharu in UTF-8, which its
// UTF-8 encoder writes as UTF-16BE text strings.
const char* const kInfoEncoding = "UTF-8";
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
        const unsigned char a = i < nA ? static_cast<unsigned char>(pszA[i]) : kRc4Padding[i - nA];
        const unsigned char b = i < nB ? static_cast<unsigned char>(pszB[i]) : kRc4Padding[i - nB];
        if (a != b)
            return false;
    }
    return true;
}

}  // namespace

CPdfItemDoc::CPdfItemDoc() : m_nPageMode(0)
{
    if (!m_doc.GetHandle())
        throw new CMemoryException();
}

CPdfItemDoc::~CPdfItemDoc() = default;

RecordFault CPdfItemDoc::ReadPageMode(std::string_view record, int& nPageMode)
{
    using namespace RecordSchemas::DocumentField;
    std::string_view fields[kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return fault;
    for (int i = 0; i < 4; ++i) {
        if (fields[kPageMode] == kPageModes[i]) {
            nPageMode = i;
            return RecordFault::None;
        }
    }
    return RecordFault::BadKeyword;
}

int CPdfItemDoc::Parse(std::string_view record)
{
    RecordFault fault = ReadPageMode(record, m_nPageMode);
    return fault == RecordFault::None ? 1 : Refuse(fault);
}

void CPdfItemDoc::Draw(DrawContext&)
{
    m_doc.UseJPEncodings();
    m_doc.UseJPFonts();
    m_doc.SetPageMode(kHpdfPageModes[m_nPageMode]);
    m_doc.SetInfoAttr(HPDF_INFO_CREATOR, kCreator);
    m_doc.SetInfoAttr(HPDF_INFO_PRODUCER, kCreator);
    if (m_info.IsEmpty())
        return;
    // The encoder reads only the texts set from here on: creator and
    // producer keep their plain strings.
    const struct {
        HPDF_InfoType nType;
        const std::string& strText;
    } texts[] = {{HPDF_INFO_TITLE, m_info.strTitle},
                 {HPDF_INFO_AUTHOR, m_info.strAuthor},
                 {HPDF_INFO_SUBJECT, m_info.strSubject},
                 {HPDF_INFO_KEYWORDS, m_info.strKeywords}};
    bool bEncoder = false;
    for (const auto& text : texts) {
        if (text.strText.empty())
            continue;
        if (!bEncoder) {
            m_doc.UseUTFEncodings();
            m_doc.SetCurrentEncoder(kInfoEncoding);
            bEncoder = true;
        }
        const std::string strUtf8 = InfoTextUtf8(text.strText);
        m_doc.SetInfoAttr(text.nType, CString(strUtf8.data(), static_cast<int>(strUtf8.size())));
    }
    HPDF_Date date;
    if (m_info.bDate && UtcDate(m_info.nDate, date)) {
        m_doc.SetInfoDateAttr(HPDF_INFO_CREATION_DATE, date);
        m_doc.SetInfoDateAttr(HPDF_INFO_MOD_DATE, date);
    }
}

DrawContext& CPdfItemDoc::BeginDrawing(INT_PTR nPages)
{
    m_context = DrawContext();
    m_context.pDoc = &m_doc;
    m_context.pFonts = &m_fonts;
    m_context.pImages = &m_images;
    m_context.pObserver = m_pObserver;
    m_context.nPages = nPages;
    m_context.nLineAtWork = GetLineIndex();
    Draw(m_context);
    if (m_pEmbedder) {
        m_pEmbedder->Begin(m_doc.GetHandle());
        m_context.pEmbedder = m_pEmbedder;
    }
    return m_context;
}

void CPdfItemDoc::Save(COutputFile& output, VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                       const CString& strUserPassword)
{
    m_context.nLineAtWork = -1;
    if (m_pEmbedder)
        m_pEmbedder->Finish(m_doc.GetHandle(), m_pObserver);
    if ((!strOwnerPassword.IsEmpty() || !strUserPassword.IsEmpty()) && m_encryption == Encryption::Aes256) {
        SaveAes256(output, nPermission, strOwnerPassword, strUserPassword);
        return;
    }
    if (!strOwnerPassword.IsEmpty() || !strUserPassword.IsEmpty()) {
        if (SameForRc4(strOwnerPassword, strUserPassword))
            throw new HPdfException(HPDF_ENCRYPT_INVALID_PASSWORD, 0);
        m_doc.SetPassword(strOwnerPassword, strUserPassword);
        m_doc.SetEncryptionMode(HPDF_ENCRYPT_R3, kKeyLengthBytes);
        if (nPermission != VELLPDF_PERMISSION_DEFAULT)
            m_doc.SetPermission(HPdfPermissionEntry(nPermission));
    }
    m_doc.SaveToFile(output);
}

void CPdfItemDoc::SaveAes256(COutputFile& output, VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                             const CString& strUserPassword)
{
    // libharu's rules for the pair hold for both kinds of encryption.
    if (strOwnerPassword.IsEmpty() || strOwnerPassword == strUserPassword)
        throw new HPdfException(HPDF_ENCRYPT_INVALID_PASSWORD, 0);
    // libharu saves the PDF unencrypted into memory; only libqpdf's
    // encrypted form reaches the output.
    m_doc.SaveToStream();
    std::vector<unsigned char> pdf(m_doc.GetStreamSize());
    std::size_t nRead = 0;
    while (nRead < pdf.size()) {
        HPDF_UINT32 nBytes = m_doc.ReadFromStream(pdf.data() + nRead, static_cast<HPDF_UINT32>(pdf.size() - nRead));
        if (nBytes == 0)
            break;
        nRead += nBytes;
    }
    if (int nError = output.Begin())
        HPdfThrowSaveError(nError, true);
    QpdfEncryptAes256(pdf.data(), nRead, strOwnerPassword.GetString(), strUserPassword.GetString(),
                      static_cast<int>(nPermission), output);
    if (int nError = output.Commit())
        HPdfThrowSaveError(nError, false);
}
