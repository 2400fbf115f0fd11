/*
 * Parse keeps the file name and the rectangle in points; Draw gets the image from the context's
 * store and places it on the current page.
 */
#include "render/CPdfItemImage.h"

#include "render/CFieldScanner.h"
#include "render/CImageStore.h"
#include "render/DrawContext.h"
#include "render/FieldNumbers.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItemImage, CPdfItem)

CPdfItemImage::CPdfItemImage() : m_fX(0.0f), m_fY(0.0f), m_fWidth(0.0f), m_fHeight(0.0f) {}

CPdfItemImage::~CPdfItemImage() = default;

int CPdfItemImage::Parse(std::string_view record)
{
    using namespace RecordSchemas::ImageField;
    std::string_view fields[kCount];
    RecordFault fault = ReadRecord(record, *kSchema, fields);
    if (fault != RecordFault::None)
        return Refuse(fault);

    // Read into locals first, so that a refusal at any number leaves the members untouched.
    float fX, fY, fWidth, fHeight;
    if (!ReadLength(fields[kX], fX) || !ReadLength(fields[kY], fY) || !ReadLength(fields[kWidth], fWidth) ||
        !ReadLength(fields[kHeight], fHeight))
        return Refuse(RecordFault::NotFinite);

    const std::string_view name = fields[kFileName];
    m_strFileName = CString(name.data(), static_cast<int>(name.size()));
    m_fX = fX;
    m_fY = fY;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
    return 1;
}

void CPdfItemImage::Draw(DrawContext& context)
{
    HPdfPage page = context.page;

    // A relative name is resolved against the current directory.
    HPdfImage image = context.pImages->Get(m_strFileName);
    // PDF places an image by its lower-left corner with y upwards, so the height comes off: a top
    // edge at 700 and a height of 200 give 500.
    page.DrawImage(image, m_fX, context.FromTop(m_fY) - m_fHeight, m_fWidth, m_fHeight);
}
