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
#include "render/CFontEmbedder.h"
#include "render/CPdfItemBox.h"
#include "render/CPdfItemCircle.h"
#include "render/CPdfItemDoc.h"
#include "render/CPdfItemImage.h"
#include "render/CPdfItemLine.h"
#include "render/CPdfItemPage.h"
#include "render/CPdfItemString.h"
#include "render/CWriteObserver.h"
#include "render/FieldSpace.h"
#include "render/RecordKeywords.h"

namespace {

template <class T>
CPdfItem* NewItem()
{
    return new T();
}

enum class RecordType { Document, Page, Line, Box, Circle, String, Image };

struct RecordKind {
    std::string_view keyword;
    RecordType type;
    CPdfItem* (*pfnCreate)();
    // Why a record the item accepts is not read as written; for strict
    // writes only.
    RecordFault (*pfnStrictFault)(std::string_view record);
};

constexpr RecordKind kRecordKinds[] = {
    {RecordKeywords::kDocument, RecordType::Document, &NewItem<CPdfItemDoc>, &CPdfItemDoc::StrictFault},
    {RecordKeywords::kPage, RecordType::Page, &NewItem<CPdfItemPage>, &CPdfItemPage::StrictFault},
    {RecordKeywords::kLine, RecordType::Line, &NewItem<CPdfItemLine>, &CPdfItemLine::StrictFault},
    {RecordKeywords::kBox, RecordType::Box, &NewItem<CPdfItemBox>, &CPdfItemBox::StrictFault},
    {RecordKeywords::kCircle, RecordType::Circle, &NewItem<CPdfItemCircle>, &CPdfItemCircle::StrictFault},
    {RecordKeywords::kString, RecordType::String, &NewItem<CPdfItemString>, &CPdfItemString::StrictFault},
    {RecordKeywords::kImage, RecordType::Image, &NewItem<CPdfItemImage>, &CPdfItemImage::StrictFault},
};

// n when the text at p (nLength bytes, then a NUL) begins with the keyword
// of kRecordKinds[n] as its first token: the keyword's bytes, then white
// space, a NUL or the end; else -1.
template <int n>
int StartsWithKeyword(const char* p, std::size_t nLength)
{
    constexpr std::string_view keyword = kRecordKinds[n].keyword;
    if (nLength < keyword.size() || std::memcmp(p, keyword.data(), keyword.size()) != 0)
        return -1;
    const char c = p[keyword.size()];
    return c == '\0' || IsFieldSpace(c) ? n : -1;
}

// The place in kRecordKinds of the keyword the text at p (nLength bytes,
// then a NUL) begins with, -1 for none. The keywords are told apart by the
// byte after the mark ("■" or "◆"), and the two that begin with B by the
// byte after it: only one is compared.
int KindAt(const char* p, std::size_t nLength)
{
    if (nLength < 4)
        return -1;
    switch (p[2]) {
    case 'D':
        return StartsWithKeyword<0>(p, nLength);
    case 'P':
        return StartsWithKeyword<1>(p, nLength);
    case 'L':
        return StartsWithKeyword<2>(p, nLength);
    case 'B':
        return p[3] == 'o' ? StartsWithKeyword<3>(p, nLength) : StartsWithKeyword<6>(p, nLength);
    case 'C':
        return StartsWithKeyword<4>(p, nLength);
    case 'S':
        return StartsWithKeyword<5>(p, nLength);
    default:
        return -1;
    }
}

// The kind of record a line names by its keyword (its first token); null
// with the fault when it names none: BlankLine for a line without a token,
// UnknownRecord for any other token (one too long for a keyword among them).
const RecordKind* FindKind(const CString& strLine, RecordFault& fault)
{
    // Most lines begin with their keyword; only a line that begins with
    // white space has its first token looked for.
    const char* const p = strLine.GetString();
    const std::size_t nLength = static_cast<std::size_t>(strLine.GetLength());
    int nKind = KindAt(p, nLength);
    std::string_view keyword;
    if (nKind < 0) {
        keyword = LeadingToken(strLine);
        const std::size_t nBefore = static_cast<std::size_t>(keyword.data() - p);
        if (nBefore > 0)
            nKind = KindAt(keyword.data(), nLength - nBefore);
    }
    if (nKind >= 0)
        return &kRecordKinds[nKind];
    fault = keyword.empty() ? RecordFault::BlankLine : RecordFault::UnknownRecord;
    return nullptr;
}

// A new item of the kind that has accepted strLine, owned by the caller;
// null with the item's fault when it refuses the line.
CPdfItem* NewItemFor(const RecordKind& kind, const CString& strLine, RecordFault& fault)
{
    std::unique_ptr<CPdfItem> pItem(kind.pfnCreate());
    if (!pItem->Parse(strLine)) {
        fault = pItem->Fault();
        return nullptr;
    }
    return pItem.release();
}

// Reads the record text of a line into item, one the caller reads anew for
// each record of its kind; false with the fault when the item refuses it.
template <class T>
bool ReadInto(T& item, std::string_view record, RecordFault& fault)
{
    if (item.ParseRecord(record))
        return true;
    fault = item.Fault();
    return false;
}

// Why one of the passwords cannot encrypt with AES-256 so that readers open
// the PDF with it; null when both can.
const char* Aes256PasswordFault(const CString& strOwnerPassword, const CString& strUserPassword)
{
    const char* pszFault = QpdfAes256PasswordFault(strOwnerPassword.GetString());
    return pszFault ? pszFault : QpdfAes256PasswordFault(strUserPassword.GetString());
}

// Pages one array of libharu's page tree holds.
const INT_PTR kPagesInOneArray = 32767;
// Pages per node of the page tree for longer documents.
const unsigned kPagesPerNode = 1024;

}  // namespace

CPDFWriter::CPDFWriter() : m_nError(kErrorNotFile), m_nErrorNo(0), m_nDetailNo(0) {}

CPDFWriter::~CPDFWriter() = default;

void CPDFWriter::Drop(INT_PTR nLine, RecordFault fault)
{
    if (m_bStrictPass)
        ++m_nStrictLines;
    if (m_pObserver)
        m_pObserver->OnLineDropped(nLine, fault);
}

void CPDFWriter::Prepare(CPdfItemDoc& doc)
{
    doc.SetObserver(m_pObserver);
    doc.SetMaxImageBytes(m_nMaxImageBytes);
    if (m_bCompress)
        doc.SetCompression();
    doc.SetEncryption(m_bAes256 ? CPdfItemDoc::Encryption::Aes256 : CPdfItemDoc::Encryption::Rc4_128);
    doc.SetFontEmbedder(m_pEmbedder.get());
    doc.SetDocumentInfo(m_info);
}

CPdfItem* CPDFWriter::CreateItem(const CString& strLine)
{
    const RecordKind* pKind = FindKind(strLine, m_lastFault);
    return pKind ? NewItemFor(*pKind, strLine, m_lastFault) : nullptr;
}

BOOL CPDFWriter::CanOpenOutput(const CString& strPath)
{
    COutputFile output;
    return output.Open(strPath.GetString()) == 0 ? TRUE : FALSE;
}

int CPDFWriter::Write(int nColorMode, const CString& strPath, const CStringArray& lines, VELLPDF_PERMISSION nPermission,
                      const CString& strOwnerPassword, const CString& strUserPassword)
{
    CArrayLineSource source(lines);
    return Write(nColorMode, strPath, source, nPermission, strOwnerPassword, strUserPassword);
}

int CPDFWriter::Write(int nColorMode, const CString& strPath, CLineSource& lines, VELLPDF_PERMISSION nPermission,
                      const CString& strOwnerPassword, const CString& strUserPassword)
{
    m_nError = kErrorNotFile;
    m_nErrorNo = 0;
    m_nDetailNo = 0;
    m_szReason[0] = '\0';
    m_szWarning[0] = '\0';
    m_nLineAtWork = -1;
    m_bStrictPass = false;

    // Passwords that AES-256 cannot take fail the write before anything is
    // read or opened, as libharu's refused passwords do (its error number).
    const bool bAes256 = m_bAes256 && (!strOwnerPassword.IsEmpty() || !strUserPassword.IsEmpty());
    if (const char* pszFault = bAes256 ? Aes256PasswordFault(strOwnerPassword, strUserPassword) : nullptr) {
        m_nErrorNo = HPDF_ENCRYPT_INVALID_PASSWORD;
        std::snprintf(m_szReason, sizeof m_szReason, "%s", pszFault);
        if (m_pObserver)
            m_pObserver->OnWriteFailed(-1, m_nErrorNo, 0);
        return 0;
    }

    std::unique_ptr<CPdfItemDoc> pDoc;
    try {
        pDoc.reset(new CPdfItemDoc());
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
    std::vector<std::unique_ptr<CPdfItemPage>> pages;
    try {
        // Document information that libharu cannot hold fails the write at
        // once; then the fonts are read: one that cannot be used fails the
        // write before the output is looked at.
        if (const char* pszFault = m_info.Fault())
            throw new CReasonException(pszFault, 0, false);
        m_pEmbedder.reset();
        if (m_bEmbedFonts)
            m_pEmbedder = std::make_unique<CFontEmbedder>(m_strGothicFile, m_strMinchoFile);
        ReadStructure(nColorMode, lines, pDoc, pages);
        if (m_bStrict)
            ReadStrictly(lines, pages);
        nResult = Save(*pDoc, pages, lines, strPath, nPermission, strOwnerPassword, strUserPassword);
    } catch (...) {
        m_bStrictPass = false;
        NoteFailure();
    }
    if (!nResult && m_pObserver) {
        INT_PTR nFailedLine = m_nLineAtWork;
        if (nFailedLine < 0 && pDoc)
            nFailedLine = pDoc->GetDrawingLine();
        m_pObserver->OnWriteFailed(nFailedLine, m_nErrorNo, m_nDetailNo);
    }
    pages.clear();
    pDoc.reset();
    m_pEmbedder.reset();
    return nResult;
}

// The line of the ■Document record that starts the document a write of
// lines produces: the last one that parses (-1: the default document).
INT_PTR CPDFWriter::FindDocumentLine(CLineSource& lines, std::vector<INT_PTR>& pageLines)
{
    INT_PTR nDocumentLine = -1;
    for (INT_PTR i = 0; i < lines.GetCount(); ++i) {
        if (lines.GetKind(i) == CLineSource::Kind::Drawing)
            continue;
        const CString& strLine = lines.GetLine(i);
        RecordFault fault;
        const RecordKind* pKind = FindKind(strLine, fault);
        int nPageMode = 0;
        if (!pKind)
            continue;
        if (pKind->type == RecordType::Page)
            pageLines.push_back(i);
        else if (pKind->type == RecordType::Document &&
                 CPdfItemDoc::ReadPageMode(strLine, nPageMode) == RecordFault::None)
            nDocumentLine = i;
    }
    return nDocumentLine;
}

void CPDFWriter::ReadStructure(int nColorMode, CLineSource& lines, std::unique_ptr<CPdfItemDoc>& pDoc,
                               std::vector<std::unique_ptr<CPdfItemPage>>& pages)
{
    // The lines of ■Page records are found on the way: only they are read
    // again.
    std::vector<INT_PTR> pageLines;
    m_nDocumentLine = FindDocumentLine(lines, pageLines);
    if (m_nDocumentLine >= 0) {
        m_nLineAtWork = m_nDocumentLine;
        pDoc.reset(static_cast<CPdfItemDoc*>(CreateItem(lines.GetLine(m_nDocumentLine))));
        pDoc->SetLineIndex(m_nDocumentLine);
    }
    Prepare(*pDoc);
    for (const INT_PTR i : pageLines) {
        if (i <= m_nDocumentLine)
            continue;
        const CString& strLine = lines.GetLine(i);
        m_nLineAtWork = i;
        std::unique_ptr<CPdfItemPage> pPage(new CPdfItemPage());
        if (!pPage->Parse(strLine))
            continue;
        pPage->SetLineIndex(i);
        pPage->SetColorMode(nColorMode);
        pages.push_back(std::move(pPage));
    }
    // libharu's page tree holds 32,767 pages in one array; a longer document
    // gets a level of nodes, set before its first page. Documents within the
    // limit keep the plain tree (and their bytes).
    if (static_cast<INT_PTR>(pages.size()) > kPagesInOneArray)
        pDoc->SetPagesConfiguration(kPagesPerNode);
    for (const std::unique_ptr<CPdfItemPage>& pPage : pages) {
        m_nLineAtWork = pPage->GetLineIndex();
        pPage->SetPage(pDoc->NewPage());
    }
    m_nLineAtWork = -1;
}

void CPDFWriter::ReadStrictly(CLineSource& lines, std::vector<std::unique_ptr<CPdfItemPage>>& pages)
{
    // Every line is read once before anything is drawn: each that is
    // dropped or not read as written is told, and any of them fails the
    // write before the output is opened.
    m_nStrictLines = 0;
    m_bStrictPass = true;
    DrawLines(lines, 0, nullptr, pages);
    m_bStrictPass = false;
    if (m_nStrictLines == 0 && !pages.empty())
        return;
    char szReason[96];
    if (m_nStrictLines == 0)
        std::snprintf(szReason, sizeof szReason, "strict: no page");
    else
        std::snprintf(szReason, sizeof szReason, "strict: %lld %s dropped or not read as written%s",
                      static_cast<long long>(m_nStrictLines), m_nStrictLines == 1 ? "line is" : "lines are",
                      pages.empty() ? ", and no page" : "");
    throw new CReasonException(szReason, 0, false);
}

void CPDFWriter::DrawLines(CLineSource& lines, INT_PTR nFrom, DrawContext* pContext,
                           std::vector<std::unique_ptr<CPdfItemPage>>& pages)
{
    // The records of documents before the one written, and every record when
    // nothing is drawn, are only read: each line is dropped or kept just as
    // when it is drawn.
    const INT_PTR nLines = lines.GetCount();
    std::size_t nNextPage = 0;
    // Lines from a failure on follow a page: the record that failed was on
    // one (or was one).
    bool bOnPage = nFrom > 0;
    // A strict reading also tells the lines that are kept but not read as
    // written, and a ■Document record after others, which it discards.
    const bool bStrictPass = m_bStrictPass;
    bool bRecordBefore = false;
    // One item for each kind of drawing record, read anew from each of its
    // lines: a record is drawn as soon as it is read, and nothing keeps it,
    // so that no record costs an item of its own.
    CPdfItemLine lineItem;
    CPdfItemBox boxItem;
    CPdfItemCircle circleItem;
    CPdfItemString stringItem;
    for (INT_PTR i = nFrom; i < nLines; ++i) {
        if (m_pObserver) {
            m_pObserver->OnLinesRead(i, nLines);
            if (m_pObserver->ShouldStop())
                throw WriteStopped();
        }
        m_nLineAtWork = i;
        const CString& strLine = lines.GetLine(i);
        RecordFault fault = RecordFault::None;
        const RecordKind* pKind = FindKind(strLine, fault);
        if (!pKind) {
            Drop(i, fault);
            continue;
        }
        // The drawing records are read into the items above; the others get
        // items of their own, as CreateItem makes them.
        CPdfItem* pItem = nullptr;
        std::unique_ptr<CPdfItem> pOwnItem;
        bool bRead = false;
        const std::string_view record = RecordText(strLine);
        switch (pKind->type) {
        case RecordType::Line:
            bRead = ReadInto(lineItem, record, fault);
            pItem = &lineItem;
            break;
        case RecordType::Box:
            bRead = ReadInto(boxItem, record, fault);
            pItem = &boxItem;
            break;
        case RecordType::Circle:
            bRead = ReadInto(circleItem, record, fault);
            pItem = &circleItem;
            break;
        case RecordType::String:
            bRead = ReadInto(stringItem, record, fault);
            pItem = &stringItem;
            break;
        default:
            pOwnItem.reset(NewItemFor(*pKind, strLine, fault));
            pItem = pOwnItem.get();
            bRead = pItem != nullptr;
            break;
        }
        if (!bRead) {
            Drop(i, fault);
            continue;
        }
        pItem->SetLineIndex(i);
        const bool bPageOrDocument = pKind->type == RecordType::Document || pKind->type == RecordType::Page;
        if (!bPageOrDocument && !bOnPage) {
            // A drawing record needs a page to draw on.
            Drop(i, RecordFault::NoPage);
            continue;
        }
        if (bStrictPass) {
            fault = pKind->pfnStrictFault(record);
            if (fault == RecordFault::None && record.size() != static_cast<std::size_t>(strLine.GetLength()))
                fault = RecordFault::NulByte;
            if (fault == RecordFault::None && pKind->type == RecordType::Document && bRecordBefore)
                fault = RecordFault::DocumentAfterRecords;
            if (fault != RecordFault::None)
                Drop(i, fault);
            bRecordBefore = true;
        }
        const bool bDrawn = pContext && i > m_nDocumentLine;
        if (pKind->type == RecordType::Document) {
            bOnPage = false;
        } else if (pKind->type == RecordType::Page) {
            bOnPage = true;
            // A title too long for libharu drops only the bookmark.
            if (static_cast<const CPdfItemPage*>(pItem)->HasDroppedTitle())
                Drop(i, RecordFault::TitleTooLong);
            if (bDrawn && nNextPage < pages.size()) {
                if (pContext->IsPageOpen())
                    pContext->EndPage();
                CPdfItemPage* pPage = pages[nNextPage++].get();
                pContext->nLineAtWork = i;
                pPage->Draw(*pContext);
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

int CPDFWriter::Save(CPdfItemDoc& doc, std::vector<std::unique_ptr<CPdfItemPage>>& pages, CLineSource& lines,
                     const CString& strPath, VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                     const CString& strUserPassword)
{
    // The check opens an existing output and keeps it open and locked until
    // the save has written it.
    COutputFile output;
    if (m_nOutputDescriptor >= 0)
        output.OpenDescriptor(m_nOutputDescriptor);
    else if (output.Open(strPath.GetString()) != 0) {
        m_nError = kErrorFile;
        // Nothing is drawn; the lines are still read, for what they drop.
        DrawLines(lines, 0, nullptr, pages);
        return 0;
    }
    DrawContext& context = doc.BeginDrawing(static_cast<INT_PTR>(pages.size()));
    // The number of pages, known from the first pass, is told before any is
    // drawn: an observer may stop a write that would have none.
    if (m_pObserver) {
        m_pObserver->OnPageDrawn(0, static_cast<INT_PTR>(pages.size()));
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
    doc.Save(output, nPermission, strOwnerPassword, strUserPassword);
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
