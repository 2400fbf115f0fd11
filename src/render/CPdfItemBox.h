// CPdfItemBox: the ◆Box record, an axis-parallel rectangle with an optional
// frame and an optional fill.
//
//   ◆Box  x1  y1  x2  y2  style  width  frame colour  fill colour  shade
//
// Fields as RecordSchemas::kBox declares them; corners in hundredths of a millimetre, y
// from the top edge of the page; the shade in percent, 0 meaning no fill. In
// monochrome output a shade outside 0 to 100, one too large to hold
// included, fails the write when the box is drawn.
// The first corner is always the top-left corner of the drawn box.
#ifndef VELLPDF_RENDER_CPDFITEMBOX_H
#define VELLPDF_RENDER_CPDFITEMBOX_H

#include <string_view>

#include "render/CPdfItem.h"
#include "render/Pens.h"
#include "render/RecordSchema.h"

class CPdfItemBox : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemBox)
public:
    CPdfItemBox();
    ~CPdfItemBox() override;

    // Width, stroke colour, fill (absent for shade 0), dash, rectangle, then
    // fill-and-stroke, fill or stroke. Nothing at all for an unfilled box
    // without frame.
    void Draw(DrawContext& context) override;
    int Parse(std::string_view record) override;

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kBox;

private:
    float m_fX1;
    float m_fY1;
    float m_fX2;
    float m_fY2;
    PenStyle m_nStyle;
    PenWidth m_nWidth;
    int m_nFrameColor;
    int m_nFillColor;
    float m_fShade;
};

#endif
