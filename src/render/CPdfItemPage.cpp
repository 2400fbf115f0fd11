#include "render/CPdfItemPage.h"

#include <limits>

#include "hpdf/HPdfDoc.h"
#include "render/CFieldScanner.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemPage, CPdfItem)

namespace {

// The bookmark's destination keeps the viewer's zoom and shows the page from
// a little above its top edge.
const float kBookmarkTopMargin = 10.0f;
// Stands for a size that is not finite in single precision: finite, so that
// no infinity or NaN reaches libharu, and far beyond the 14400 points that
// libharu accepts, so that sizing the page fails as for any size too large.
const float kUnusableSize = std::numeric_limits<float>::max();
// The longest text libharu takes.
const std::size_t kMaxTitleBytes = RecordSchemas::kPageFields[RecordSchemas::PageField::kTitle].nMaxBytes;
static_assert(kMaxTitleBytes == HPDF_LIMIT_MAX_STRING_LEN, "a bookmark title as long as libharu takes");

}  // namespace

CPdfItemPage::CPdfItemPage() : m_nColorMode(0), m_fHeight(0.0f), m_fWidth(0.0f) {}

CPdfItemPage::~CPdfItemPage() = default;

int CPdfItemPage::Parse(std::string_view record)
{
    using namespace RecordSchemas::PageField;
    std::string_view fields[kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return Refuse(fault);

    // A size too large for single precision is no reason to drop the page:
    // like any size beyond libharu's range it fails the write when the page
    // is sized, with libharu's own error.
    float fHeight, fWidth;
    if (!ReadPaperLength(fields[kHeight], fHeight))
        fHeight = kUnusableSize;
    if (!ReadPaperLength(fields[kWidth], fWidth))
        fWidth = kUnusableSize;

    std::string_view title = fields[kTitle];
    // libharu refuses a longer text, failing the whole document: the page
    // goes without its bookmark instead.
    const bool bTitleDropped = title.size() > kMaxTitleBytes;
    if (bTitleDropped)
        title = std::string_view();

    m_strPaperName = CString(fields[kPaperName].data(), static_cast<int>(fields[kPaperName].size()));
    m_fHeight = fHeight;
    m_fWidth = fWidth;
    m_strBookmark = CString(title.data(), static_cast<int>(title.size()));
    m_bTitleDropped = bTitleDropped;
    return 1;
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
