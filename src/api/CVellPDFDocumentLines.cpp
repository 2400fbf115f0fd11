/*
 * Gives each record of a document a number, so that the writer can ask for it by index. The
 * constructor lays out the order, GetLine makes the text on demand, and ReportFailure puts a
 * failed write's report on the document.
 */
#include "api/CVellPDFDocumentLines.h"

#include "api/VellErrors.h"

CVellPDFDocumentLines::CVellPDFDocumentLines(CVellPDFDocument1& document) : m_document(document)
{
    const auto& pages = document.m_pages;
    // One entry per page plus one per element: pages with 3 and 0 elements give 2 + 3 + 0 = 5.
    std::size_t nLines = static_cast<std::size_t>(pages.GetSize());
    for (INT_PTR i = 0; i < pages.GetSize(); ++i)
        nLines += static_cast<std::size_t>(pages[i]->GetElementCount());
    m_entries.reserve(nLines);
    for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
        m_entries.push_back({static_cast<int>(i), -1});
        const int nCount = pages[i]->GetElementCount();
        for (int j = 0; j < nCount; ++j)
            m_entries.push_back({static_cast<int>(i), j});
    }
}

const CString& CVellPDFDocumentLines::GetLine(INT_PTR nIndex)
{
    const Entry& entry = m_entries[static_cast<std::size_t>(nIndex)];
    CVellPDFPage1* pPage = m_document.m_pages[entry.nPage];
    if (entry.nElement < 0) {
        m_strLine = m_document.ToTSV(pPage);
    } else {
        CLPVell<CVellPDFElement1> pElement;
        m_strLine = pPage->GetElement(entry.nElement, pElement.Receive()) ? m_document.ToTSV(pElement) : CString();
    }
    // Refers to the one string that each call overwrites, so a caller must copy a line to keep it
    // past the next call.
    return m_strLine;
}

void CVellPDFDocumentLines::ReportFailure(int nError)
{
    // A file that cannot be opened gives "EVP010" with the parameter message
    // (kDocumentReports): the table of reports fixes it so for the document.
    const VellErrors::Report& report = VellErrors::WriteFailureReport(VellErrors::kDocumentReports, nError);
    m_document.SetVellErrorInfo(VellErrors::kModule, report.pszSource, report.nLine, report.pszMessage, report.pszCode);
}
