#include "render/CPDFWriter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <cstdio>

#include "fonts/FontFault.h"
#include "hpdf/HPdfException.h"
#include "image/ImageFault.h"
#include "platform/COutputFile.h"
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
#include "render/RecordKeywords.h"

namespace {

// Longest record keyword token the writer reads.
const std::size_t kMaxKeywordBytes = 1023;

template <class T>
CPdfItem* NewItem()
{
    return new T();
}

struct RecordKind {
    std::string_view keyword;
    CPdfItem* (*pfnCreate)();
};

const RecordKind kRecordKinds[] = {
    {RecordKeywords::kDocument, &NewItem<CPdfItemDoc>},  {RecordKeywords::kPage, &NewItem<CPdfItemPage>},
    {RecordKeywords::kLine, &NewItem<CPdfItemLine>},     {RecordKeywords::kBox, &NewItem<CPdfItemBox>},
    {RecordKeywords::kCircle, &NewItem<CPdfItemCircle>}, {RecordKeywords::kString, &NewItem<CPdfItemString>},
    {RecordKeywords::kImage, &NewItem<CPdfItemImage>},
};

// Pages one array of libharu's page tree holds.
const INT_PTR kPagesInOneArray = 32767;
// Pages per node of the page tree for longer documents.
const unsigned kPagesPerNode = 1024;

// The record keyword of a line (its first token, within the longest a
// keyword can be); the scanner's fault when there is none.
RecordFault ReadKeyword(const CString& strLine, std::string_view& keyword)
{
    CFieldScanner scanner(strLine);
    return scanner.Token(keyword, kMaxKeywordBytes);
}

}  // namespace

CPDFWriter::CPDFWriter() : m_nError(kErrorNotFile), m_nErrorNo(0), m_nDetailNo(0) {}

CPDFWriter::~CPDFWriter() = default;

void CPDFWriter::Drop(INT_PTR nLine, RecordFault fault)
{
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
}

CPdfItem* CPDFWriter::CreateItem(const CString& strLine)
{
    std::string_view keyword;
    m_lastFault = ReadKeyword(strLine, keyword);
    if (m_lastFault != RecordFault::None) {
        // No token at all, or one longer than any record keyword.
        m_lastFault = m_lastFault == RecordFault::TooFewFields ? RecordFault::BlankLine : RecordFault::UnknownRecord;
        return nullptr;
    }
    for (const RecordKind& kind : kRecordKinds) {
        if (keyword != kind.keyword)
            continue;
        std::unique_ptr<CPdfItem> pItem(kind.pfnCreate());
        if (!pItem->Parse(strLine)) {
            m_lastFault = pItem->Fault();
            return nullptr;
        }
        return pItem.release();
    }
    m_lastFault = RecordFault::UnknownRecord;
    return nullptr;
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
    m_nLineAtWork = -1;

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
        // The fonts are read first: one that cannot be used fails the write
        // before the output is looked at.
        m_pEmbedder.reset();
        if (m_bEmbedFonts)
            m_pEmbedder = std::make_unique<CFontEmbedder>(m_strGothicFile, m_strMinchoFile);
        ReadStructure(nColorMode, lines, pDoc, pages);
        nResult = Save(*pDoc, pages, lines, strPath, nPermission, strOwnerPassword, strUserPassword);
    } catch (...) {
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
INT_PTR CPDFWriter::FindDocumentLine(CLineSource& lines)
{
    INT_PTR nDocumentLine = -1;
    for (INT_PTR i = 0; i < lines.GetCount(); ++i) {
        if (lines.GetKind(i) != CLineSource::Kind::Unknown)
            continue;
        const CString& strLine = lines.GetLine(i);
        std::string_view keyword;
        int nPageMode = 0;
        if (ReadKeyword(strLine, keyword) == RecordFault::None && keyword == RecordKeywords::kDocument &&
            CPdfItemDoc::ReadPageMode(strLine, nPageMode) == RecordFault::None)
            nDocumentLine = i;
    }
    return nDocumentLine;
}

void CPDFWriter::ReadStructure(int nColorMode, CLineSource& lines, std::unique_ptr<CPdfItemDoc>& pDoc,
                               std::vector<std::unique_ptr<CPdfItemPage>>& pages)
{
    m_nDocumentLine = FindDocumentLine(lines);
    if (m_nDocumentLine >= 0) {
        m_nLineAtWork = m_nDocumentLine;
        pDoc.reset(static_cast<CPdfItemDoc*>(CreateItem(lines.GetLine(m_nDocumentLine))));
        pDoc->SetLineIndex(m_nDocumentLine);
    }
    Prepare(*pDoc);
    for (INT_PTR i = m_nDocumentLine + 1; i < lines.GetCount(); ++i) {
        if (lines.GetKind(i) == CLineSource::Kind::Drawing)
            continue;
        const CString& strLine = lines.GetLine(i);
        std::string_view keyword;
        if (ReadKeyword(strLine, keyword) != RecordFault::None || keyword != RecordKeywords::kPage)
            continue;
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
    for (INT_PTR i = nFrom; i < nLines; ++i) {
        if (m_pObserver) {
            m_pObserver->OnLinesRead(i, nLines);
            if (m_pObserver->ShouldStop())
                throw WriteStopped();
        }
        m_nLineAtWork = i;
        std::unique_ptr<CPdfItem> pItem(CreateItem(lines.GetLine(i)));
        if (!pItem) {
            Drop(i, m_lastFault);
            continue;
        }
        pItem->SetLineIndex(i);
        const bool bDrawn = pContext && i > m_nDocumentLine;
        if (pItem->IsKindOf(VELL_RUNTIME_CLASS(CPdfItemDoc))) {
            bOnPage = false;
        } else if (pItem->IsKindOf(VELL_RUNTIME_CLASS(CPdfItemPage))) {
            bOnPage = true;
            if (bDrawn && nNextPage < pages.size()) {
                if (pContext->IsPageOpen())
                    pContext->EndPage();
                CPdfItemPage* pPage = pages[nNextPage++].get();
                pContext->nLineAtWork = i;
                pPage->Draw(*pContext);
            }
        } else if (!bOnPage) {
            // A drawing record needs a page to draw on.
            Drop(i, RecordFault::NoPage);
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
    } catch (CImageException* e) {
        // A file that cannot be opened is a file error, as when libharu
        // opened image files itself: its error number, errno as the detail.
        if (e->GetFault() == ImageFault::CannotOpen) {
            m_nError = kErrorFile;
            m_nErrorNo = HPDF_FILE_OPEN_ERROR;
            m_nDetailNo = static_cast<uint32_t>(e->GetErrno());
        }
        std::snprintf(m_szReason, sizeof m_szReason, "%s", e->GetReason());
        e->Delete();
    } catch (CFontException* e) {
        // As for images: a font file that cannot be opened is a file error.
        if (e->GetFault() == FontFault::CannotOpen) {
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
