#include "render/CPDFWriter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <cstdio>
#include <cstring>

#include "hpdf/HPdfException.h"
#include "platform/COutputFile.h"
#include "platform/CReasonException.h"
#include "qpdf/QpdfEncrypt.h"
#include "render/CFieldScanner.h"
#include "render/CPdfItemBox.h"
#include "render/CPdfItemCircle.h"
#include "render/CPdfItemDoc.h"
#include "render/CPdfItemImage.h"
#include "render/CPdfItemLine.h"
#include "render/CPdfItemPage.h"
#include "render/CPdfItemString.h"
#include "render/CPdfSession.h"
#include "render/CWriteObserver.h"
#include "render/FieldSpace.h"
#include "render/RecordSchema.h"
#include "render/StrictReading.h"

namespace {

template <class T>
CPdfItem* NewItem()
{
    return new T();
}

// The item class of each record, in the order of kRecordSchemas.
struct ItemRow {
    const RecordSchema* pSchema;
    CPdfItem* (*pfnMake)();
};

template <class T>
constexpr ItemRow Row()
{
    return {T::kSchema, &NewItem<T>};
}

constexpr ItemRow kItemRows[kRecordCount] = {
    Row<CPdfItemDoc>(),    Row<CPdfItemPage>(),   Row<CPdfItemLine>(),  Row<CPdfItemBox>(),
    Row<CPdfItemCircle>(), Row<CPdfItemString>(), Row<CPdfItemImage>(),
};

constexpr bool RowsFollowTheSchemas()
{
    for (int i = 0; i < kRecordCount; ++i) {
        if (kItemRows[i].pSchema != kRecordSchemas[i])
            return false;
    }
    return true;
}
static_assert(RowsFollowTheSchemas(), "one item class per record schema, in their order");

// The record whose keyword the text at p (nLength bytes, then a NUL) begins
// with as its first token: the keyword's bytes, then white space, a NUL or
// the end; null for none. The keywords begin with a two-byte mark ("■" or
// "◆"): the byte after it rules out most of them without a call.
const RecordSchema* SchemaAt(const char* p, std::size_t nLength)
{
    if (nLength < 4)
        return nullptr;
    for (const RecordSchema* pSchema : kRecordSchemas) {
        const std::string_view keyword = pSchema->keyword;
        if (p[2] != keyword[2] || nLength < keyword.size() || std::memcmp(p, keyword.data(), keyword.size()) != 0)
            continue;
        const char c = p[keyword.size()];
        if (c == '\0' || IsFieldSpace(c))
            return pSchema;
    }
    return nullptr;
}

// The record a line names by its keyword (its first token); null with the
// fault when it names none: BlankLine for a line without a token,
// UnknownRecord for any other token (one too long for a keyword among them).
const RecordSchema* FindSchema(const CString& strLine, RecordFault& fault)
{
    // Most lines begin with their keyword; only a line that begins with
    // white space has its first token looked for.
    const char* const p = strLine.GetString();
    const std::size_t nLength = static_cast<std::size_t>(strLine.GetLength());
    const RecordSchema* pSchema = SchemaAt(p, nLength);
    std::string_view keyword;
    if (!pSchema) {
        keyword = LeadingToken(strLine);
        const std::size_t nBefore = static_cast<std::size_t>(keyword.data() - p);
        if (nBefore > 0)
            pSchema = SchemaAt(keyword.data(), nLength - nBefore);
    }
    if (pSchema)
        return pSchema;
    fault = keyword.empty() ? RecordFault::BlankLine : RecordFault::UnknownRecord;
    return nullptr;
}

// Why one of the passwords cannot encrypt with AES-256 so that readers open
// the PDF with it; null when both can.
const char* Aes256PasswordFault(const WriteSecurity& security)
{
    const char* pszFault = QpdfAes256PasswordFault(security.strOwnerPassword.GetString());
    return pszFault ? pszFault : QpdfAes256PasswordFault(security.strUserPassword.GetString());
}

// Pages one array of libharu's page tree holds.
const INT_PTR kPagesInOneArray = 32767;
// Pages per node of the page tree for longer documents.
const unsigned kPagesPerNode = 1024;

}  // namespace

// One item for each record, made when a line of it is first read, and read
// anew from each of its lines: a record is drawn as soon as it is read, and
// nothing keeps it, so that no record costs an item of its own.
class CPDFWriter::ItemSet {
public:
    CPdfItem& For(const RecordSchema& schema)
    {
        std::unique_ptr<CPdfItem>& pItem = m_items[static_cast<int>(schema.id)];
        if (!pItem)
            pItem.reset(kItemRows[static_cast<int>(schema.id)].pfnMake());
        return *pItem;
    }

private:
    std::unique_ptr<CPdfItem> m_items[kRecordCount];
};

CPDFWriter::CPDFWriter() : m_nError(kErrorNotFile), m_nErrorNo(0), m_nDetailNo(0) {}

CPDFWriter::~CPDFWriter() = default;

void CPDFWriter::Drop(INT_PTR nLine, RecordFault fault)
{
    if (m_bStrictPass)
        ++m_nStrictLines;
    if (m_pObserver)
        m_pObserver->OnLineDropped(nLine, fault);
}

int CPDFWriter::Write(const CStringArray& lines, const CString& strPath, const WriteSecurity& security,
                      const WriteOptions& options)
{
    CArrayLineSource source(lines);
    return Write(source, strPath, security, options);
}

int CPDFWriter::Write(CLineSource& lines, const CString& strPath, const WriteSecurity& security,
                      const WriteOptions& options)
{
    m_nError = kErrorNotFile;
    m_nErrorNo = 0;
    m_nDetailNo = 0;
    m_szReason[0] = '\0';
    m_szWarning[0] = '\0';
    m_nLineAtWork = -1;
    m_nPages = 0;
    m_bStrictPass = false;
    m_pOptions = &options;
    m_pObserver = options.pObserver;

    // Passwords that AES-256 cannot take fail the write before anything is
    // read or opened, as libharu's refused passwords do (its error number).
    const bool bAes256 = options.bAes256 && security.HasPassword();
    if (const char* pszFault = bAes256 ? Aes256PasswordFault(security) : nullptr) {
        m_nErrorNo = HPDF_ENCRYPT_INVALID_PASSWORD;
        std::snprintf(m_szReason, sizeof m_szReason, "%s", pszFault);
        if (m_pObserver)
            m_pObserver->OnWriteFailed(-1, m_nErrorNo, 0);
        return 0;
    }

    std::unique_ptr<CPdfSession> pSession;
    try {
        pSession = std::make_unique<CPdfSession>(options);
    } catch (CException* e) {
        e->Delete();
        m_nError = kErrorOther;
        return 0;
    } catch (const std::bad_alloc&) {
        m_nError = kErrorOther;
        return 0;
    }

    // Two passes over the lines: the first finds the document that is
    // written and adds its pages, the second reads each record and draws it
    // at once, so that no record is kept once drawn.
    int nResult = 0;
    CPdfItemDoc document;
    std::vector<PageLine> pages;
    try {
        // Document information that libharu cannot hold fails the write at
        // once; then the fonts are read: one that cannot be used fails the
        // write before the output is looked at.
        if (const char* pszFault = options.info.Fault())
            throw new CReasonException(pszFault, 0, false);
        pSession->Prepare();
        ReadStructure(lines, *pSession, document, pages);
        if (options.bStrict)
            ReadStrictly(lines, pages);
        nResult = Save(*pSession, document, pages, lines, strPath, security);
    } catch (...) {
        m_bStrictPass = false;
        NoteFailure();
    }
    if (!nResult && m_pObserver) {
        INT_PTR nFailedLine = m_nLineAtWork;
        if (nFailedLine < 0)
            nFailedLine = pSession->GetDrawingLine();
        m_pObserver->OnWriteFailed(nFailedLine, m_nErrorNo, m_nDetailNo);
    }
    pages.clear();
    pSession.reset();
    m_pOptions = nullptr;
    m_pObserver = nullptr;
    return nResult;
}

void CPDFWriter::ReadStructure(CLineSource& lines, CPdfSession& session, CPdfItemDoc& document,
                               std::vector<PageLine>& pages)
{
    // The document written is that of the last ■Document record that
    // parses (the default one without); every ■Page line is read here, once,
    // and what was read is kept by its line for the later passes. Only the
    // pages of the document written keep their items.
    m_nDocumentLine = -1;
    for (INT_PTR i = 0; i < lines.GetCount(); ++i) {
        if (lines.GetKind(i) == CLineSource::Kind::Drawing)
            continue;
        const CString& strLine = lines.GetLine(i);
        RecordFault fault = RecordFault::None;
        const RecordSchema* pSchema = FindSchema(strLine, fault);
        if (!pSchema)
            continue;
        if (pSchema->id == RecordId::Document) {
            // A record that is refused leaves the page mode read before.
            if (!document.Parse(RecordText(strLine)))
                continue;
            m_nDocumentLine = i;
            for (PageLine& page : pages)
                page.pPage.reset();
        } else if (pSchema->id == RecordId::Page) {
            m_nLineAtWork = i;
            pages.push_back(PageLine{i, RecordFault::None, false, std::make_unique<CPdfItemPage>()});
            PageLine& page = pages.back();
            if (!page.pPage->Parse(RecordText(strLine))) {
                page.fault = page.pPage->Fault();
                page.pPage.reset();
                continue;
            }
            page.bTitleDropped = page.pPage->HasDroppedTitle();
            page.pPage->SetLineIndex(i);
            page.pPage->SetColorMode(m_pOptions->nColorMode);
        }
    }
    document.SetLineIndex(m_nDocumentLine);
    // libharu's page tree holds 32,767 pages in one array; a longer document
    // gets a level of nodes, set before its first page. Documents within the
    // limit keep the plain tree (and their bytes).
    const auto nPages =
        std::count_if(pages.begin(), pages.end(), [](const PageLine& page) { return page.pPage != nullptr; });
    if (nPages > kPagesInOneArray)
        session.SetPagesConfiguration(kPagesPerNode);
    for (PageLine& page : pages) {
        if (!page.pPage)
            continue;
        m_nLineAtWork = page.nLine;
        page.pPage->SetPage(session.NewPage());
    }
    m_nPages = static_cast<INT_PTR>(nPages);
    m_nLineAtWork = -1;
}

void CPDFWriter::ReadStrictly(CLineSource& lines, std::vector<PageLine>& pages)
{
    // Every line is read once before anything is drawn: each that is
    // dropped or not read as written is told, and any of them fails the
    // write before the output is opened.
    m_nStrictLines = 0;
    m_bStrictPass = true;
    DrawLines(lines, 0, nullptr, pages);
    m_bStrictPass = false;
    if (m_nStrictLines == 0 && m_nPages > 0)
        return;
    char szReason[96];
    if (m_nStrictLines == 0)
        std::snprintf(szReason, sizeof szReason, "strict: no page");
    else
        std::snprintf(szReason, sizeof szReason, "strict: %lld %s dropped or not read as written%s",
                      static_cast<long long>(m_nStrictLines), m_nStrictLines == 1 ? "line is" : "lines are",
                      m_nPages == 0 ? ", and no page" : "");
    throw new CReasonException(szReason, 0, false);
}

CPdfItem* CPDFWriter::ReadLine(INT_PTR nLine, const CString& strLine, const RecordSchema& schema, PageLine* pPageLine,
                               ItemSet& items, RecordFault& fault)
{
    // A ■Page line was read by the first pass, and only its fault is asked.
    if (pPageLine) {
        fault = pPageLine->fault;
        return fault == RecordFault::None ? pPageLine->pPage.get() : nullptr;
    }
    CPdfItem& item = items.For(schema);
    if (!item.Parse(RecordText(strLine))) {
        fault = item.Fault();
        return nullptr;
    }
    item.SetLineIndex(nLine);
    return &item;
}

void CPDFWriter::DrawLines(CLineSource& lines, INT_PTR nFrom, DrawContext* pContext, std::vector<PageLine>& pages)
{
    // The records of documents before the one written, and every record when
    // nothing is drawn, are only read: each line is dropped or kept just as
    // when it is drawn.
    const INT_PTR nLines = lines.GetCount();
    // The ■Page lines in order, from the first at nFrom or after.
    std::size_t nNextPage = static_cast<std::size_t>(
        std::lower_bound(pages.begin(), pages.end(), nFrom,
                         [](const PageLine& page, INT_PTR nLine) { return page.nLine < nLine; }) -
        pages.begin());
    // Lines from a failure on follow a page: the record that failed was on
    // one (or was one).
    bool bOnPage = nFrom > 0;
    // A strict reading also tells the lines that are kept but not read as
    // written, and a ■Document record after others, which it discards.
    const bool bStrictPass = m_bStrictPass;
    bool bRecordBefore = false;
    ItemSet items;
    for (INT_PTR i = nFrom; i < nLines; ++i) {
        if (m_pObserver) {
            m_pObserver->OnLinesRead(i, nLines);
            if (m_pObserver->ShouldStop())
                throw WriteStopped();
        }
        m_nLineAtWork = i;
        const CString& strLine = lines.GetLine(i);
        RecordFault fault = RecordFault::None;
        const RecordSchema* pSchema = FindSchema(strLine, fault);
        if (!pSchema) {
            Drop(i, fault);
            continue;
        }
        const RecordId id = pSchema->id;
        PageLine* pPageLine = nullptr;
        if (id == RecordId::Page && nNextPage < pages.size() && pages[nNextPage].nLine == i)
            pPageLine = &pages[nNextPage++];
        CPdfItem* pItem = ReadLine(i, strLine, *pSchema, pPageLine, items, fault);
        if (fault != RecordFault::None) {
            Drop(i, fault);
            continue;
        }
        if (pSchema->bDraws && !bOnPage) {
            // A drawing record needs a page to draw on.
            Drop(i, RecordFault::NoPage);
            continue;
        }
        if (bStrictPass) {
            const std::string_view record = RecordText(strLine);
            fault = StrictRecordFault(record, *pSchema);
            if (fault == RecordFault::None && record.size() != static_cast<std::size_t>(strLine.GetLength()))
                fault = RecordFault::NulByte;
            if (fault == RecordFault::None && id == RecordId::Document && bRecordBefore)
                fault = RecordFault::DocumentAfterRecords;
            if (fault != RecordFault::None)
                Drop(i, fault);
            bRecordBefore = true;
        }
        const bool bDrawn = pContext && i > m_nDocumentLine;
        if (id == RecordId::Document) {
            bOnPage = false;
        } else if (id == RecordId::Page) {
            bOnPage = true;
            // A title too long for libharu drops only the bookmark.
            const bool bTitleDropped =
                pPageLine ? pPageLine->bTitleDropped : static_cast<const CPdfItemPage*>(pItem)->HasDroppedTitle();
            if (bTitleDropped)
                Drop(i, RecordFault::TitleTooLong);
            // Only the pages of the document written have an item here.
            if (bDrawn && pPageLine && pItem) {
                if (pContext->IsPageOpen())
                    pContext->EndPage();
                pContext->nLineAtWork = i;
                pItem->Draw(*pContext);
            }
        } else if (bDrawn) {
            pContext->nLineAtWork = i;
            pItem->Draw(*pContext);
        }
    }
    if (pContext && pContext->IsPageOpen())
        pContext->EndPage();
    m_nLineAtWork = -1;
    if (m_pObserver)
        m_pObserver->OnLinesRead(nLines, nLines);
}

int CPDFWriter::Save(CPdfSession& session, CPdfItemDoc& document, std::vector<PageLine>& pages, CLineSource& lines,
                     const CString& strPath, const WriteSecurity& security)
{
    // The check opens an existing output and keeps it open and locked until
    // the save has written it.
    COutputFile output;
    if (m_pOptions->nOutputDescriptor >= 0)
        output.OpenDescriptor(m_pOptions->nOutputDescriptor);
    else if (output.Open(strPath.GetString()) != 0) {
        m_nError = kErrorFile;
        // Nothing is drawn; the lines are still read, for what they drop.
        DrawLines(lines, 0, nullptr, pages);
        return 0;
    }
    DrawContext& context = session.BeginDrawing(document, m_nPages);
    // The number of pages, known from the first pass, is told before any is
    // drawn: an observer may stop a write that would have none.
    if (m_pObserver) {
        m_pObserver->OnPageDrawn(0, m_nPages);
        if (m_pObserver->ShouldStop())
            throw WriteStopped();
    }
    try {
        DrawLines(lines, 0, &context, pages);
    } catch (const WriteStopped&) {
        throw;
    } catch (...) {
        // The failure ends the drawing; the rest of the lines are still read,
        // for what they drop. The failure stands.
        const INT_PTR nFailedLine = m_nLineAtWork;
        try {
            if (nFailedLine >= 0)
                DrawLines(lines, nFailedLine + 1, nullptr, pages);
        } catch (...) {
        }
        m_nLineAtWork = nFailedLine;
        throw;
    }
    session.Save(output, security);
    if (int nError = output.FolderSyncError()) {
        // The GNU strerror_r: returns the text, which may not be in szBuffer.
        char szBuffer[128];
        const char* pszText = ::strerror_r(nError, szBuffer, sizeof szBuffer);
        std::snprintf(m_szWarning, sizeof m_szWarning,
                      "written, but its folder could not be synced: %s; the new name may not survive a crash", pszText);
    }
    return 1;
}

void CPDFWriter::NoteFailure()
{
    try {
        throw;
    } catch (HPdfException* e) {
        m_nErrorNo = e->GetErrorNo();
        m_nDetailNo = e->GetDetailNo();
        if (m_nErrorNo == HPDF_FILE_OPEN_ERROR)
            m_nError = kErrorFile;
        e->Delete();
    } catch (CReasonException* e) {
        // An image or font file that cannot be opened is a file error, as
        // when libharu opened image files itself: its error number, errno as
        // the detail.
        if (e->IsOpenFailure()) {
            m_nError = kErrorFile;
            m_nErrorNo = HPDF_FILE_OPEN_ERROR;
            m_nDetailNo = static_cast<uint32_t>(e->GetErrno());
        }
        std::snprintf(m_szReason, sizeof m_szReason, "%s", e->GetReason());
        e->Delete();
    } catch (CException* e) {
        m_nError = kErrorOther;
        e->Delete();
    } catch (...) {
        // Memory exhaustion or any other exception: the write fails, the
        // process goes on.
        m_nError = kErrorOther;
    }
}
