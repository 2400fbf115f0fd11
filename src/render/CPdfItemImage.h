// CPdfItemImage: the ◆BMPImage record, a JPEG file scaled into a rectangle.
//
//   ◆BMPImage  file name  x  y  width  height
//
// Fields as RecordSchemas::kImage declares them: the file name runs up to
// the next tab, blanks included; the four numbers are in hundredths of a
// millimetre, (x, y) the top-left corner from the left and top edges of the
// page. Whatever the keyword and the name say, the file's signature decides
// what it is: JPEG, PNG or Windows BMP.
#ifndef VELLPDF_RENDER_CPDFITEMIMAGE_H
#define VELLPDF_RENDER_CPDFITEMIMAGE_H

#include <string_view>

#include <vellpdf/CString.h>

#include "render/CPdfItem.h"
#include "render/RecordSchema.h"

class CPdfItemImage : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemImage)
public:
    CPdfItemImage();
    ~CPdfItemImage() override;

    // Draws the file's image object, loaded into the document on the first
    // record that names the file (CImageStore), without keeping its aspect
    // ratio. A file that cannot be opened fails the write as a file error, one
    // that is too large or not a sound image of a known format as a general
    // failure (CImageException).
    void Draw(DrawContext& context) override;
    // Reads the fields only; the file is not touched until Draw.
    int Parse(std::string_view record) override;

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kImage;

private:
    CString m_strFileName;
    float m_fX;
    float m_fY;
    float m_fWidth;
    float m_fHeight;
};

#endif
