#include "render/CPdfItemPage.h"

#include <limits>

#include "hpdf/HPdfDoc.h"
#include "render/CFieldScanner.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/SplitFields.h"
#include "render/StrictReading.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemPage, CPdfItem)

namespace {

const std::size_t kMaxFieldBytes = 63;
const int kFieldsWithTitle = 5;
// The bookmark's destination keeps the viewer's zoom and shows the page from
// a little above its top edge.
const float kBookmarkTopMargin = 10.0f;
// Stands for a size that is not finite in single precision: finite, so that
// no infinity or NaN reaches libharu, and far beyond the 14400 points that
// libharu accepts, so that sizing the page fails as for any size too large.
const float kUnusableSize = std::numeric_limits<float>::max();
// The longest text libharu takes: 65,535 bytes.
const std::size_t kMaxTitleBytes = HPDF_LIMIT_MAX_STRING_LEN;

}  // namespace

CPdfItemPage::CPdfItemPage() : m_nColorMode(0), m_fHeight(0.0f), m_fWidth(0.0f) {}

CPdfItemPage::~CPdfItemPage() = default;

int CPdfItemPage::Parse(const CString& strLine)
{
    std::string_view text = RecordText(strLine);
    CFieldScanner scanner(text);
    std::string_view fields[4];
    RecordFault fault = scanner.Tokens(fields, 4, kMaxFieldBytes);
    if (fault != RecordFault::None)
        return Refuse(fault);

    // A size too large for single precision is no reason to drop the page:
    // like any size beyond libharu's range it fails the write when the page
    // is sized, with libharu's own error.
    float fHeight, fWidth;
    if (!ReadPaperLength(fields[2], fHeight))
        fHeight = kUnusableSize;
    if (!ReadPaperLength(fields[3], fWidth))
        fWidth = kUnusableSize;

    std::string_view title;
    if (CountTabFields(text, title) != kFieldsWithTitle)
        title = std::string_view();
    // libharu refuses a longer text, failing the whole document: the page
    // goes without its bookmark instead.
    const bool bTitleDropped = title.size() > kMaxTitleBytes;
    if (bTitleDropped)
        title = std::string_view();

    m_strPaperName = CString(fields[1].data(), static_cast<int>(fields[1].size()));
    m_fHeight = fHeight;
    m_fWidth = fWidth;
    m_strBookmark = CString(title.data(), static_cast<int>(title.size()));
    m_bTitleDropped = bTitleDropped;
    return 1;
}

RecordFault CPdfItemPage::StrictFault(std::string_view record)
{
    using F = StrictField;
    static const F kFields[] = {F::Any, F::Any, F::Number, F::Number};
    return StrictRecordFault(record, {kFields, 4, -1, StrictRecord::Text::Optional});
}

void CPdfItemPage::SetPage(HPdfPage page)
{
    m_page = page;
}

void CPdfItemPage::Draw(DrawContext& context)
{
    context.BeginPage(m_page, m_nColorMode);
    m_page.SetHeight(m_fHeight);
    m_page.SetWidth(m_fWidth);
    if (m_strBookmark.IsEmpty())
        return;

    HPdfDoc& doc = *context.pDoc;
    HPdfOutline outline = doc.CreateOutline(m_strBookmark, doc.GetTitleEncoder());
    HPdfDestination destination = m_page.CreateDestination();
    destination.SetXYZ(0.0f, context.PageHeight() + kBookmarkTopMargin, 0.0f);
    outline.SetDestination(destination);
}
