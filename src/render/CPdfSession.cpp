#include "render/CPdfSession.h"

#include <string>

#include <vellpdf/CException.h>

#include "render/CFontEmbedder.h"
#include "render/CPdfItemDoc.h"

namespace {

// The creator and producer of every PDF: the text the table of the
// document's settings fixes for both entries, whatever the print data says.
const char* const kCreator = "K4718 Application";
// The texts of the document information go to libharu in UTF-8, which its
// UTF-8 encoder writes as UTF-16BE text strings.
const char* const kInfoEncoding = "UTF-8";

}  // namespace

CPdfSession::CPdfSession(const WriteOptions& options) : m_options(options), m_images(m_doc, options.nMaxImageBytes)
{
    if (!m_doc.GetHandle())
        throw new CMemoryException();
}

CPdfSession::~CPdfSession() = default;

void CPdfSession::Prepare()
{
    if (m_options.bCompress)
        m_doc.SetCompressionMode(HPDF_COMP_ALL);
    if (m_options.bEmbedFonts)
        m_pEmbedder = std::make_unique<CFontEmbedder>(m_options.strGothicFile, m_options.strMinchoFile);
}

DrawContext& CPdfSession::BeginDrawing(CPdfItemDoc& document, INT_PTR nPages)
{
    m_context = DrawContext();
    m_context.pDoc = &m_doc;
    m_context.pFonts = &m_fonts;
    m_context.pImages = &m_images;
    m_context.pObserver = m_options.pObserver;
    m_context.nPages = nPages;
    m_context.nLineAtWork = document.GetLineIndex();
    m_doc.UseJPEncodings();
    m_doc.UseJPFonts();
    document.Draw(m_context);
    m_doc.SetInfoAttr(HPDF_INFO_CREATOR, kCreator);
    m_doc.SetInfoAttr(HPDF_INFO_PRODUCER, kCreator);
    WriteDocumentInfo();
    if (m_pEmbedder) {
        m_pEmbedder->Begin(m_doc);
        m_context.pEmbedder = m_pEmbedder.get();
    }
    return m_context;
}

void CPdfSession::WriteDocumentInfo()
{
    const DocumentInfo& info = m_options.info;
    if (info.IsEmpty())
        return;
    // The encoder reads only the texts set from here on: creator and
    // producer keep their plain strings.
    const struct {
        HPDF_InfoType nType;
        const std::string& strText;
    } texts[] = {{HPDF_INFO_TITLE, info.strTitle},
                 {HPDF_INFO_AUTHOR, info.strAuthor},
                 {HPDF_INFO_SUBJECT, info.strSubject},
                 {HPDF_INFO_KEYWORDS, info.strKeywords}};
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
    if (info.bDate && UtcDate(info.nDate, date)) {
        m_doc.SetInfoDateAttr(HPDF_INFO_CREATION_DATE, date);
        m_doc.SetInfoDateAttr(HPDF_INFO_MOD_DATE, date);
    }
}

void CPdfSession::Save(COutputFile& output, const WriteSecurity& security)
{
    m_context.nLineAtWork = -1;
    if (m_pEmbedder)
        m_pEmbedder->Finish(m_doc, m_options.pObserver);
    HPdfSecurity save;
    save.encryption = m_options.bAes256 ? HPdfSecurity::Encryption::Aes256 : HPdfSecurity::Encryption::Rc4_128;
    save.strOwnerPassword = security.strOwnerPassword;
    save.strUserPassword = security.strUserPassword;
    save.nPermission = security.nPermission;
    m_doc.Save(output, save);
}
