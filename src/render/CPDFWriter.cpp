#include "render/CPDFWriter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <cstdio>

#include "hpdf/HPdfException.h"
#include "image/ImageFault.h"
#include "platform/COutputFile.h"
#include "render/CFieldScanner.h"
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
}

namespace {

// Pages one array of libharu's page tree holds.
const INT_PTR kPagesInOneArray = 32767;
// Pages per node of the page tree for longer documents.
const unsigned kPagesPerNode = 1024;

// The documents of lines that have more pages than one array holds: the
// line of the ■Document record that starts each (-1: the default document
// at the start), in order. A document's pages are the ■Page records that
// parse up to the next ■Document record that parses.
std::vector<INT_PTR> LongDocuments(const CStringArray& lines)
{
    std::vector<INT_PTR> starts;
    INT_PTR nStart = -1;
    INT_PTR nPages = 0;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        CFieldScanner scanner(lines[i]);
        std::string_view keyword;
        if (scanner.Token(keyword, kMaxKeywordBytes) != RecordFault::None)
            continue;
        int nPageMode = 0;
        if (keyword == RecordKeywords::kDocument &&
            CPdfItemDoc::ReadPageMode(lines[i], nPageMode) == RecordFault::None) {
            if (nPages > kPagesInOneArray)
                starts.push_back(nStart);
            nStart = i;
            nPages = 0;
        } else if (keyword == RecordKeywords::kPage) {
            CPdfItemPage page;
            nPages += page.Parse(lines[i]) ? 1 : 0;
        }
    }
    if (nPages > kPagesInOneArray)
        starts.push_back(nStart);
    return starts;
}

}  // namespace

CPdfItem* CPDFWriter::CreateItem(const CString& strLine)
{
    CFieldScanner scanner(strLine);
    std::string_view keyword;
    m_lastFault = scanner.Token(keyword, kMaxKeywordBytes);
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

    int nResult = 0;
    try {
        ReadLines(nColorMode, lines, pDoc);
        nResult = Save(*pDoc, strPath, nPermission, strOwnerPassword, strUserPassword);
    } catch (...) {
        NoteFailure();
    }
    if (!nResult && m_pObserver) {
        INT_PTR nFailedLine = m_nLineAtWork;
        if (nFailedLine < 0 && pDoc)
            nFailedLine = pDoc->GetDrawingLine();
        m_pObserver->OnWriteFailed(nFailedLine, m_nErrorNo, m_nDetailNo);
    }
    pDoc.reset();
    return nResult;
}

void CPDFWriter::ReadLines(int nColorMode, const CStringArray& lines, std::unique_ptr<CPdfItemDoc>& pDoc)
{
    // libharu's page tree holds 32,767 pages in one array; a document with
    // more gets a level of nodes, set before its first page. Documents within
    // the limit keep the plain tree (and their bytes).
    std::vector<INT_PTR> longDocuments;
    if (lines.GetSize() > kPagesInOneArray)
        longDocuments = LongDocuments(lines);
    auto isLong = [&longDocuments](INT_PTR nStart) {
        return std::binary_search(longDocuments.begin(), longDocuments.end(), nStart);
    };
    Prepare(*pDoc);
    if (isLong(-1))
        pDoc->SetPagesConfiguration(kPagesPerNode);
    CPdfItemPage* pPage = nullptr;
    const INT_PTR nLines = lines.GetSize();
    for (INT_PTR i = 0; i < nLines; ++i) {
        if (m_pObserver) {
            m_pObserver->OnLinesRead(i, nLines);
            if (m_pObserver->ShouldStop())
                throw WriteStopped();
        }
        m_nLineAtWork = i;
        CPdfItem* pItem = CreateItem(lines[i]);
        if (!pItem) {
            Drop(i, m_lastFault);
            continue;
        }
        pItem->SetLineIndex(i);
        if (pItem->IsKindOf(VELL_RUNTIME_CLASS(CPdfItemDoc))) {
            pDoc.reset(static_cast<CPdfItemDoc*>(pItem));
            Prepare(*pDoc);
            if (isLong(i))
                pDoc->SetPagesConfiguration(kPagesPerNode);
            pPage = nullptr;
        } else if (pItem->IsKindOf(VELL_RUNTIME_CLASS(CPdfItemPage))) {
            pPage = static_cast<CPdfItemPage*>(pItem);
            pPage->SetColorMode(nColorMode);
            pDoc->AddPage(pPage);
        } else if (pPage) {
            pPage->AddChild(pItem);
        } else {
            // A drawing record needs a page to draw on.
            delete pItem;
            Drop(i, RecordFault::NoPage);
        }
    }
    m_nLineAtWork = -1;
    if (m_pObserver)
        m_pObserver->OnLinesRead(nLines, nLines);
}

int CPDFWriter::Save(CPdfItemDoc& doc, const CString& strPath, VELLPDF_PERMISSION nPermission,
                     const CString& strOwnerPassword, const CString& strUserPassword)
{
    // The check opens an existing output and keeps it open and locked until
    // the save has written it.
    COutputFile output;
    if (m_nOutputDescriptor >= 0)
        output.OpenDescriptor(m_nOutputDescriptor);
    else if (output.Open(strPath.GetString()) != 0) {
        m_nError = kErrorFile;
        return 0;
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
    } catch (CException* e) {
        m_nError = kErrorOther;
        e->Delete();
    } catch (...) {
        // Memory exhaustion or any other exception: the write fails, the
        // process goes on.
        m_nError = kErrorOther;
    }
}
