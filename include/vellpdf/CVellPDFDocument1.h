// CVellPDFDocument1: a document of pages built through the exported objects,
// written to a PDF file by Write.
//
// A "(line N)" after an error code is the fixed report id that
// VellErrorInfo::line carries for that report, not a line of any source file.
#ifndef VELLPDF_CVELLPDFDOCUMENT1_H
#define VELLPDF_CVELLPDFDOCUMENT1_H

#include "CArray.h"
#include "CIDPDF.h"
#include "CLPVell.h"
#include "CString.h"
#include "CVellBaseClass.h"
#include "CVellPDFElement1.h"
#include "CVellPDFPage1.h"
#include "Export.h"

class VELLPDF_API CVellPDFDocument1 : public CVellBaseClass {
public:
    // A document without pages.
    CVellPDFDocument1();
    CVellPDFDocument1(const CVellPDFDocument1&) = delete;
    CVellPDFDocument1& operator=(const CVellPDFDocument1&) = delete;
    // Gives up the document's reference to each page, first to last; a page
    // the caller still holds lives on with its elements.
    ~CVellPDFDocument1() override;

    // Writes the pages and their elements, monochrome and unencrypted, into
    // the PDF file at pszPath (created or overwritten); returns 1. A file
    // that cannot be opened is reported as "EVP010" (line 52), any other
    // failure as "EVP020" (line 55); returns 0. The document is unchanged
    // either way.
    virtual int Write(const char* pszPath);
    // Appends a new page of the paper type and returns its zero-based index;
    // when ppPage is not null the page is also stored there with a reference
    // of the caller's own (given up with Release). A paper type that is
    // none of the four adds nothing and returns -1, *ppPage left as it was.
    virtual int AddPage(VELLPDF_PAPERTYPE nPaperType, CVellPDFPage1** ppPage);
    // Stores the page at nIndex in *ppPage with a reference of the caller's
    // own and returns 1. An index outside 0..GetPageCount()-1, or a null
    // ppPage, is reported as "EVP030" (line 85) and returns 0; *ppPage is left
    // as it was.
    virtual int GetPage(int nIndex, CVellPDFPage1** ppPage);
    virtual int GetPageCount() const;

protected:
    // The ■Page print-data line of a page: paper name, height, width.
    CString ToTSV(CVellPDFPage1* pPage) const;
    // The ◆Line, ◆Box or ◆String print-data line of an element; the empty
    // string for an element of any other type (or none).
    CString ToTSV(CVellPDFElement1* pElement) const;

private:
    // The library's own writes of a document (Write, and the tools' write)
    // read its pages and records through it.
    friend class CVellPDFDocumentLines;

    CArray<CLPVell<CVellPDFPage1>, CVellPDFPage1*> m_pages;
};

#endif
