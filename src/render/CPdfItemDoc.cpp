#include "render/CPdfItemDoc.h"

#include <cstdint>
#include <vector>

#include "hpdf/HPdfException.h"
#include "platform/COutputFile.h"
#include "qpdf/QpdfEncrypt.h"
#include "render/CFieldScanner.h"
#include "render/CFontEmbedder.h"
#include "render/CPdfItemPage.h"
#include "render/StrictReading.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemDoc, CPdfItem)

namespace {

const std::size_t kMaxFieldBytes = 63;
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

// Bits of the P entry of an encrypted PDF, numbered from 1 for the lowest.
// Bits 1 and 2 must be 0, bits 7, 8 and 13 to 32 must be 1; bit 12 allows
// printing at full quality, which revision 3 tells apart from bit 3 (any
// printing, low quality only without bit 12).
const uint32_t kReservedZeroBits = 0x00000003u;
const uint32_t kReservedOneBits = 0xFFFFF0C0u;
const uint32_t kPrintBit = 0x00000004u;
const uint32_t kPrintHighQualityBit = 0x00000800u;

// The P entry for a permission other than VELLPDF_PERMISSION_DEFAULT.
// libharu writes the value it is given as it is.
uint32_t PermissionEntry(VELLPDF_PERMISSION nPermission)
{
    uint32_t nBits = static_cast<uint32_t>(nPermission);
    nBits = (nBits & ~kReservedZeroBits) | kReservedOneBits;
    if (nBits & kPrintBit)
        nBits |= kPrintHighQualityBit;
    return nBits;
}

}  // namespace

CPdfItemDoc::CPdfItemDoc() : m_nPageMode(0)
{
    if (!m_doc.GetHandle())
        throw new CMemoryException();
}

CPdfItemDoc::~CPdfItemDoc() = default;

RecordFault CPdfItemDoc::ReadPageMode(const CString& strLine, int& nPageMode)
{
    CFieldScanner scanner(strLine);
    std::string_view fields[2];
    RecordFault fault = scanner.Tokens(fields, 2, kMaxFieldBytes);
    if (fault != RecordFault::None)
        return fault;
    for (int i = 0; i < 4; ++i) {
        if (fields[1] == kPageModes[i]) {
            nPageMode = i;
            return RecordFault::None;
        }
    }
    return RecordFault::BadKeyword;
}

RecordFault CPdfItemDoc::StrictFault(std::string_view record)
{
    // The page mode is one of the four, or the record is refused.
    static const StrictField kFields[] = {StrictField::Any, StrictField::Any};
    return StrictRecordFault(record, {kFields, 2, -1, StrictRecord::Text::None});
}

int CPdfItemDoc::Parse(const CString& strLine)
{
    RecordFault fault = ReadPageMode(strLine, m_nPageMode);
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
        m_pEmbedder->Finish(m_doc.GetHandle());
    if ((!strOwnerPassword.IsEmpty() || !strUserPassword.IsEmpty()) && m_encryption == Encryption::Aes256) {
        SaveAes256(output, nPermission, strOwnerPassword, strUserPassword);
        return;
    }
    if (!strOwnerPassword.IsEmpty() || !strUserPassword.IsEmpty()) {
        m_doc.SetPassword(strOwnerPassword, strUserPassword);
        m_doc.SetEncryptionMode(HPDF_ENCRYPT_R3, kKeyLengthBytes);
        if (nPermission != VELLPDF_PERMISSION_DEFAULT)
            m_doc.SetPermission(PermissionEntry(nPermission));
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
