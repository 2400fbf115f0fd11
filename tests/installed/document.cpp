// A caller of the installed library: builds a document with one page of each
// paper type through the exported objects, reads it back and writes it, then
// writes it again through the tools: without options into the same bytes,
// with them strictly, compressed and with a title.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>

namespace {

// Returns the exit code, so main can report a failure and leave in one statement.
int Fail(const char* what)
{
    std::fprintf(stderr, "document: %s\n", what);
    return 1;
}

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The steps build on one another, so the first failure ends the program; the holders give back
// their references on each way out.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: document OUTPUT.pdf\n");
        return 2;
    }
    CLPVell<CVellPDFDocument1> doc;
    // The result of the call is not looked at: the holder stays empty when nothing was created,
    // and the next line tests that.
    VellPDFCreateInstance(CIDPDF_DOCUMENT, doc.ReceiveBase());
    if (!doc)
        return Fail("no document");

    // The order matters: AddPage returns the index of the new page, which the loop compares with
    // the value of the paper type, and the reading loop looks up papers[i] for page i.
    const VELLPDF_PAPERTYPE papers[] = {VELLPDF_PAPERTYPE_A4Y, VELLPDF_PAPERTYPE_A4X, VELLPDF_PAPERTYPE_A3Y,
                                        VELLPDF_PAPERTYPE_A3X};
    for (VELLPDF_PAPERTYPE paper : papers) {
        CLPVell<CVellPDFPage1> page;
        if (doc->AddPage(paper, page.Receive()) != static_cast<int>(paper))
            return Fail("AddPage");
        // For A4Y the size is 2100 by 2970 tenths, so width becomes 21000 and height 29700, and
        // the outer box runs from 1000 to 20000 across and to 28700 down.
        CSize size = GetPaperSize(paper);  // tenths of a millimetre
        int width = size.cx * 10;          // hundredths
        int height = size.cy * 10;
        // The elements are added from left to right, which puts the paper name at index 3, where
        // it is read back below.
        if (!page->AddBox(1000, 1000, width - 1000, height - 1000, VELLPDF_LINEWIDTH_THICK, 0) ||
            !page->AddLine(1000, 3000, width - 1000, 3000, VELLPDF_LINEWIDTH_THIN) ||
            !page->AddBox(1000, 3500, 6000, 5000, VELLPDF_LINEWIDTH_MIDDLE, 20) ||
            !page->AddText(1500, 2000, 500, GetPaperName(paper)) ||
            // "請求書" (invoice) in CP932
            !page->AddText(1500, 4000, 400, "\x90\xbf\x8b\x81\x8f\x91"))
            return Fail("adding elements");
        // A fill shade of 101 is refused with 0, and the count must stay at the five elements
        // added above.
        if (page->AddBox(0, 0, 1, 1, VELLPDF_LINEWIDTH_THIN, 101) != 0 || page->GetElementCount() != 5)
            return Fail("a refused box was added");
    }

    if (doc->GetPageCount() != 4)
        return Fail("page count");
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        CLPVell<CVellPDFPage1> page;
        CLPVell<CVellPDFElement1> element;
        if (!doc->GetPage(i, page.Receive()) || page->GetPaperType() != papers[i] ||
            !page->GetElement(3, element.Receive()) || element->GetElementType() != VELLPDF_ELEMENTTYPE_TEXT)
            return Fail("reading back");
        // The inner cast takes the plain pointer out of the holder. The outer one is valid because
        // the element type was checked just before.
        const CString& text = static_cast<CVellPDFText1*>(static_cast<CVellPDFElement1*>(element))->GetText();
        if (text != GetPaperName(papers[i]))
            return Fail("text read back");
    }
    // Index 4 is one past the last of the four pages: the pointer must stay null, and both the
    // recorded line and the code must match exactly.
    CVellPDFPage1* none = nullptr;
    if (doc->GetPage(4, &none) != 0 || none != nullptr || doc->GetVellErrorInfo().line != 85 ||
        std::strcmp(doc->GetVellErrorInfo().code, "EVP030") != 0)
        return Fail("bad index not reported");

    if (!doc->Write(argv[1])) {
        const VellErrorInfo& e = doc->GetVellErrorInfo();
        std::fprintf(stderr, "document: write failed: %s line %ld\n", e.code.GetString(), e.line);
        return 1;
    }

    // A second path keeps the first output in place to compare with.
    const std::string tools = std::string(argv[1]) + ".tools.pdf";
    VellPDFToolsResult result;
    if (VellPDFToolsWriteDocument(doc, tools.c_str(), VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, nullptr, &result) !=
            1 ||
        ReadAll(tools) != ReadAll(argv[1]))
        return Fail("the tools' write differs from Write");
    // This write replaces the tools' first file. It must come out smaller than the plain output,
    // even with the title added.
    VellPDFToolsOptions options;
    options.bCompress = 1;
    options.bStrict = 1;
    options.pszTitle = "\x90\xbf\x8b\x81\x8f\x91";  // "請求書"
    if (VellPDFToolsWriteDocument(doc, tools.c_str(), VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, &options, &result) !=
            1 ||
        ReadAll(tools).size() >= ReadAll(argv[1]).size())
        return Fail("the tools' write with options");
    return 0;
}
