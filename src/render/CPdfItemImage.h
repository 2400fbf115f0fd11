// CPdfItemImage: the ◆BMPImage record, a JPEG file scaled into a rectangle.
//
//   ◆BMPImage  file name  x  y  width  height
//
// The file name runs up to the next tab, blanks included (at most 263
// bytes); the four numbers are tokens of at most 63 bytes, in hundredths of
// a millimetre, (x, y) the top-left corner from the left and top edges of the
// page. Whatever the keyword says, the file is read as a JPEG file.
#ifndef VELLPDF_RENDER_CPDFITEMIMAGE_H
#define VELLPDF_RENDER_CPDFITEMIMAGE_H

#include <vellpdf/CString.h>

#include "render/CPdfItem.h"

class CPdfItemImage : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemImage)
public:
    CPdfItemImage();
    ~CPdfItemImage() override;

    // Loads the file into the document (anew for every record, so a file
    // named twice is embedded twice) and draws it, without keeping its
    // aspect ratio. A file that cannot be opened or is not a JPEG fails the
    // write.
    void Draw() override;
    // Reads the fields only; the file is not touched until Draw.
    int Parse(const CString& strLine) override;

private:
    CString m_strFileName;
    float m_fX;
    float m_fY;
    float m_fWidth;
    float m_fHeight;
};

#endif
