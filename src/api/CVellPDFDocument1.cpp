#include <vellpdf/CVellPDFDocument1.h>

#include <vellpdf/CVellPDFBox1.h>
#include <vellpdf/CVellPDFLine1.h>
#include <vellpdf/CVellPDFText1.h>
#include <vellpdf/VellPDF.h>

#include "api/CVellPDFDocumentLines.h"
#include "api/FieldList.h"
#include "api/VellErrors.h"
#include "render/CPDFWriter.h"
#include "render/RecordKeywords.h"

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

// Room made in a field list up front: a page line has 4 fields, the longest
// element line (◆String) 14.
const INT_PTR kPageFields = 4;
const INT_PTR kMostElementFields = 14;

}  // namespace

CVellPDFDocument1::CVellPDFDocument1() = default;

CVellPDFDocument1::~CVellPDFDocument1() = default;

int CVellPDFDocument1::AddPage(VELLPDF_PAPERTYPE nPaperType, CVellPDFPage1** ppPage)
{
    CLPVell<CVellPDFPage1> pPage;
    VellPDFCreateInstance(CIDPDF_PAGE, pPage.ReceiveBase());
    if (!pPage || !pPage->Initialize(nPaperType))
        return -1;
    int nIndex = static_cast<int>(m_pages.Add(pPage));
    if (ppPage) {
        pPage->AddRef();
        *ppPage = pPage;
    }
    return nIndex;
}

int CVellPDFDocument1::GetPage(int nIndex, CVellPDFPage1** ppPage)
{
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
    VELLPDF_PAPERTYPE nPaperType = pPage->GetPaperType();
    CSize size = GetPaperSize(nPaperType);
    CStringArray fields;
    fields.SetSize(0, kPageFields);
    AddField(fields, RecordKeywords::kPage);
    AddField(fields, GetPaperName(nPaperType));
    AddFieldFormat(fields, "%d", static_cast<int>(size.cy));  // the height comes first
    AddFieldFormat(fields, "%d", static_cast<int>(size.cx));
    return JoinFields(fields);
}

CString CVellPDFDocument1::ToTSV(CVellPDFElement1* pElement) const
{
    if (!pElement)
        return CString();
    // The type decides the record; an element that is not of the class its
    // type names gives an empty line, like an unknown type.
    CStringArray fields;
    fields.SetSize(0, kMostElementFields);
    switch (pElement->GetElementType()) {
    case VELLPDF_ELEMENTTYPE_LINE: {
        const CVellPDFLine1* pLine = dynamic_cast<const CVellPDFLine1*>(pElement);
        if (!pLine)
            break;
        AddField(fields, RecordKeywords::kLine);
        AddFieldFormat(fields, "%d", pLine->GetPosX1());
        AddFieldFormat(fields, "%d", pLine->GetPosY1());
        AddFieldFormat(fields, "%d", pLine->GetPosX2());
        AddFieldFormat(fields, "%d", pLine->GetPosY2());
        AddField(fields, kLineStyle);
        AddField(fields, GetLineWidthKeyword(pLine->GetLineWidth()));
        AddFieldFormat(fields, "%d", kColorBlack);
        break;
    }
    case VELLPDF_ELEMENTTYPE_BOX: {
        const CVellPDFBox1* pBox = dynamic_cast<const CVellPDFBox1*>(pElement);
        if (!pBox)
            break;
        AddField(fields, RecordKeywords::kBox);
        AddFieldFormat(fields, "%d", pBox->GetPosX1());
        AddFieldFormat(fields, "%d", pBox->GetPosY1());
        AddFieldFormat(fields, "%d", pBox->GetPosX2());
        AddFieldFormat(fields, "%d", pBox->GetPosY2());
        AddField(fields, kLineStyle);
        AddField(fields, GetLineWidthKeyword(pBox->GetLineWidth()));
        AddFieldFormat(fields, "%d", kColorBlack);  // frame
        AddFieldFormat(fields, "%d", kColorBlack);  // fill
        AddFieldFormat(fields, "%d", pBox->GetFillShade());
        break;
    }
    case VELLPDF_ELEMENTTYPE_TEXT: {
        const CVellPDFText1* pText = dynamic_cast<const CVellPDFText1*>(pElement);
        if (!pText)
            break;
        AddField(fields, RecordKeywords::kString);
        AddField(fields, kTextFontName);
        AddField(fields, kTextCharSet);
        AddField(fields, kTextPitch);
        AddFieldFormat(fields, "%d", pText->GetFontSize());
        AddField(fields, kTextQuality);
        AddFieldFormat(fields, "%d", kTextScalePercent);  // height
        AddFieldFormat(fields, "%d", kTextScalePercent);  // width
        AddField(fields, kTextDirection);
        AddFieldFormat(fields, "%d", pText->GetFontSize() / 2);  // truncated toward zero
        AddFieldFormat(fields, "%d", kColorBlack);
        AddFieldFormat(fields, "%d", pText->GetPosX());
        AddFieldFormat(fields, "%d", pText->GetPosY());
        AddField(fields, pText->GetText());
        break;
    }
    }
    return JoinFields(fields);
}

int CVellPDFDocument1::Write(const char* pszPath)
{
    CVellPDFDocumentLines lines(*this);
    CPDFWriter writer;
    if (writer.Write(0, CString(pszPath), lines, VELLPDF_PERMISSION_DEFAULT, CString(), CString()))
        return 1;
    lines.ReportFailure(writer.GetError());
    return 0;
}
