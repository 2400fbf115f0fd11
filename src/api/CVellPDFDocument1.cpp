/*
 * Keeps the pages of a document, hands them out by index and turns pages and elements into
 * print-data records. Write wraps the document in a CVellPDFDocumentLines, which calls the two
 * ToTSV functions for one record at a time while CPDFWriter reads. Elements carry only geometry,
 * size, width, shade and text; what else a record needs comes from the constants below.
 */
#include <vellpdf/CVellPDFDocument1.h>

#include <vellpdf/CVellPDFBox1.h>
#include <vellpdf/CVellPDFLine1.h>
#include <vellpdf/CVellPDFText1.h>
#include <vellpdf/VellPDF.h>

#include "api/CVellPDFDocumentLines.h"
#include "api/RecordLine.h"
#include "api/VellErrors.h"
#include "render/CPDFWriter.h"
#include "render/RecordKeywords.h"
#include "render/RecordSchema.h"

namespace {

const char* const kSource = "VellPDFDocument";
const long kLineBadIndex = 85;

// Every line and frame is solid and black; every text is set horizontally
// in black, in the fixed-pitch Gothic font "ＭＳ ゴシック" (character set
// 128, high quality, 100 % height and width).
const char* const kLineStyle = RecordKeywords::kSolid;
const int kColorBlack = 0;
const char* const kTextFontName = RecordKeywords::kFaceGothic;
const char* const kTextCharSet = RecordKeywords::kCharSetShiftJis;
const char* const kTextPitch = RecordKeywords::kFixedPitch;
const char* const kTextQuality = RecordKeywords::kHighQuality;
const int kTextScalePercent = 100;
const char* const kTextDirection = RecordKeywords::kHorizontal;

}  // namespace

CVellPDFDocument1::CVellPDFDocument1() = default;

CVellPDFDocument1::~CVellPDFDocument1() = default;

int CVellPDFDocument1::AddPage(VELLPDF_PAPERTYPE nPaperType, CVellPDFPage1** ppPage)
{
    CLPVell<CVellPDFPage1> pPage;
    VellPDFCreateInstance(CIDPDF_PAGE, pPage.ReceiveBase());
    // The page joins m_pages only once its paper type is accepted, so a refused type leaves the
    // count, the indexes and *ppPage as they were. The failure value is -1 because 0 is the index
    // of the first page.
    if (!pPage || !pPage->Initialize(nPaperType))
        return -1;
    int nIndex = static_cast<int>(m_pages.Add(pPage));
    // A null ppPage is allowed, as the page can be fetched later with GetPage. Otherwise the
    // caller gets a reference of its own beside the one the document keeps, and must give it up
    // with Release.
    if (ppPage) {
        pPage->AddRef();
        *ppPage = pPage;
    }
    return nIndex;
}

int CVellPDFDocument1::GetPage(int nIndex, CVellPDFPage1** ppPage)
{
    // Both checks come before the array is touched. In a document without pages every index is
    // refused, 0 included, since 0 >= 0.
    if (!ppPage || nIndex < 0 || nIndex >= m_pages.GetSize()) {
        SetVellErrorInfo(VellErrors::kModule, kSource, kLineBadIndex, VellErrors::kMessageParameter,
                         VellErrors::kCodeParameter);
        return 0;
    }
    CVellPDFPage1* pPage = m_pages[nIndex];
    pPage->AddRef();
    *ppPage = pPage;
    return 1;
}

int CVellPDFDocument1::GetPageCount() const
{
    return static_cast<int>(m_pages.GetSize());
}

CString CVellPDFDocument1::ToTSV(CVellPDFPage1* pPage) const
{
    if (!pPage)
        return CString();
    using namespace RecordSchemas::PageField;
    VELLPDF_PAPERTYPE nPaperType = pPage->GetPaperType();
    // The size is in tenths of a millimetre: portrait A4 gives height 2970 and width 2100.
    CSize size = GetPaperSize(nPaperType);
    const CString strPaperName = GetPaperName(nPaperType);
    RecordLine line(RecordSchemas::kPage);
    line.Set(kPaperName, strPaperName);
    line.SetNumber(kHeight, static_cast<int>(size.cy));
    line.SetNumber(kWidth, static_cast<int>(size.cx));
    return line.Join();
}

CString CVellPDFDocument1::ToTSV(CVellPDFElement1* pElement) const
{
    if (!pElement)
        return CString();
    // The type decides the record; an element that is not of the class its
    // type names gives an empty line, like an unknown type.
    switch (pElement->GetElementType()) {
    case VELLPDF_ELEMENTTYPE_LINE: {
        const CVellPDFLine1* pLine = dynamic_cast<const CVellPDFLine1*>(pElement);
        if (!pLine)
            break;
        using namespace RecordSchemas::LineField;
        const CString strWidth = GetLineWidthKeyword(pLine->GetLineWidth());
        RecordLine line(RecordSchemas::kLine);
        line.SetNumber(kX1, pLine->GetPosX1());
        line.SetNumber(kY1, pLine->GetPosY1());
        line.SetNumber(kX2, pLine->GetPosX2());
        line.SetNumber(kY2, pLine->GetPosY2());
        line.Set(kStyle, kLineStyle);
        line.Set(kWidth, strWidth);
        line.SetNumber(kColor, kColorBlack);
        return line.Join();
    }
    case VELLPDF_ELEMENTTYPE_BOX: {
        const CVellPDFBox1* pBox = dynamic_cast<const CVellPDFBox1*>(pElement);
        if (!pBox)
            break;
        using namespace RecordSchemas::BoxField;
        // This is the same lookup that CVellPDFBox1::Initialize uses as its check, so a width it
        // accepted has a keyword here.
        const CString strWidth = GetLineWidthKeyword(pBox->GetLineWidth());
        RecordLine line(RecordSchemas::kBox);
        line.SetNumber(kX1, pBox->GetPosX1());
        line.SetNumber(kY1, pBox->GetPosY1());
        line.SetNumber(kX2, pBox->GetPosX2());
        line.SetNumber(kY2, pBox->GetPosY2());
        line.Set(kStyle, kLineStyle);
        line.Set(kWidth, strWidth);
        // Frame and fill share one colour, so the shade alone makes the fill of one box differ
        // from another's.
        line.SetNumber(kFrameColor, kColorBlack);
        line.SetNumber(kFillColor, kColorBlack);
        line.SetNumber(kShade, pBox->GetFillShade());
        return line.Join();
    }
    case VELLPDF_ELEMENTTYPE_TEXT: {
        const CVellPDFText1* pText = dynamic_cast<const CVellPDFText1*>(pElement);
        if (!pText)
            break;
        using namespace RecordSchemas::StringField;
        RecordLine line(RecordSchemas::kString);
        line.Set(kFace, kTextFontName);
        line.Set(kCharSet, kTextCharSet);
        line.Set(kPitch, kTextPitch);
        line.SetNumber(kSize, pText->GetFontSize());
        line.Set(kQuality, kTextQuality);
        line.SetNumber(kHeight, kTextScalePercent);
        line.SetNumber(kWidth, kTextScalePercent);
        line.Set(kDirection, kTextDirection);
        // Half the font size: 353 gives 176. The size is stored unchecked, so zero and negative
        // values arrive here too, and -5 gives -2.
        line.SetNumber(kCharPitch, pText->GetFontSize() / 2);  // truncated toward zero
        line.SetNumber(kColor, kColorBlack);
        line.SetNumber(kX, pText->GetPosX());
        line.SetNumber(kY, pText->GetPosY());
        // CVellPDFText1::Initialize refuses a tab that starts a character, so the text cannot
        // split into further fields of the record.
        line.Set(kText, pText->GetText());
        return line.Join();
    }
    }
    // Reached from the failed casts above and for a type without a case. The empty line names no
    // record, yet it keeps its place, so the indexes of later lines do not shift.
    return CString();
}

int CVellPDFDocument1::Write(const char* pszPath)
{
    // The pages and elements are indexed at this point, so the document must stay unchanged until
    // the writer returns.
    CVellPDFDocumentLines lines(*this);
    CPDFWriter writer;
    if (writer.Write(lines, CString(pszPath), WriteSecurity(), WriteOptions()))
        return 1;
    lines.ReportFailure(writer.GetError());
    return 0;
}
