// CVellPDFDocumentLines: the print-data lines of a document built from the
// exported objects, which both CVellPDFDocument1::Write and
// VellPDFToolsWriteDocument hand to the writer.
//
// The lines are a page's ■Page record, then one record per element, page
// after page; each is made when the writer reads it, from an index of pages
// and elements, never all at once. A friend of the document: it reads the
// pages and their records, and records the report of a failed write on it.
#ifndef VELLPDF_API_CVELLPDFDOCUMENTLINES_H
#define VELLPDF_API_CVELLPDFDOCUMENTLINES_H

#include <vector>

#include <vellpdf/CString.h>
#include <vellpdf/CVellPDFDocument1.h>

#include "render/CLineSource.h"

class CVellPDFDocumentLines : public CLineSource {
public:
    // The pages of document as they are now; it must not change while the
    // lines are read.
    explicit CVellPDFDocumentLines(CVellPDFDocument1& document);

    INT_PTR GetCount() const override { return static_cast<INT_PTR>(m_entries.size()); }
    const CString& GetLine(INT_PTR nIndex) override;
    Kind GetKind(INT_PTR nIndex) const override
    {
        return m_entries[static_cast<std::size_t>(nIndex)].nElement < 0 ? Kind::Page : Kind::Drawing;
    }

    // Records on the document the report of a write that failed with the
    // writer's error kind nError (CPDFWriter::GetError): "EVP010" with the
    // parameter message, or "EVP020".
    void ReportFailure(int nError);

private:
    struct Entry {
        int nPage;
        int nElement;  // -1: the page's own record
    };

    CVellPDFDocument1& m_document;
    std::vector<Entry> m_entries;
    CString m_strLine;
};

#endif
