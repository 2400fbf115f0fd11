#include "render/CPdfItemImage.h"

#include "render/CFieldScanner.h"
#include "render/CImageStore.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"
#include "render/StrictReading.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemImage, CPdfItem)

namespace {

const std::size_t kMaxFieldBytes = 63;
const std::size_t kMaxFileNameBytes = 263;
const int kNumberCount = 4;

}  // namespace

CPdfItemImage::CPdfItemImage() : m_fX(0.0f), m_fY(0.0f), m_fWidth(0.0f), m_fHeight(0.0f) {}

CPdfItemImage::~CPdfItemImage() = default;

int CPdfItemImage::Parse(const CString& strLine)
{
    CFieldScanner scanner(strLine);
    std::string_view keyword, name, numbers[kNumberCount];
    RecordFault fault = scanner.Token(keyword, kMaxFieldBytes);
    if (fault == RecordFault::None)
        fault = scanner.UpToTab(name, kMaxFileNameBytes);
    if (fault == RecordFault::None)
        fault = scanner.Tokens(numbers, kNumberCount, kMaxFieldBytes);
    if (fault != RecordFault::None)
        return Refuse(fault);

    float fX, fY, fWidth, fHeight;
    if (!ReadLength(numbers[0], fX) || !ReadLength(numbers[1], fY) || !ReadLength(numbers[2], fWidth) ||
        !ReadLength(numbers[3], fHeight))
        return Refuse(RecordFault::NotFinite);

    m_strFileName = CString(name.data(), static_cast<int>(name.size()));
    m_fX = fX;
    m_fY = fY;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
    return 1;
}

RecordFault CPdfItemImage::StrictFault(std::string_view record)
{
    using F = StrictField;
    static const F kFields[2 + kNumberCount] = {F::Any, F::Any, F::Number, F::Number, F::Number, F::Number};
    return StrictRecordFault(record, {kFields, 2 + kNumberCount, 1, StrictRecord::Text::None});
}

void CPdfItemImage::Draw(DrawContext& context)
{
    HPdfPage page = context.page;

    // A relative name is resolved against the current directory.
    HPdfImage image = context.pImages->Get(m_strFileName);
    const float fPageHeight = context.PageHeight();
    page.DrawImage(image, m_fX, fPageHeight - m_fY - m_fHeight, m_fWidth, m_fHeight);
}
