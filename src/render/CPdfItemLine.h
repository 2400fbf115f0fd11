// CPdfItemLine: the ◆Line record, a straight line between two points.
//
//   ◆Line  x1  y1  x2  y2  style  width  colour
//
// Fields as RecordSchemas::kLine declares them; positions in hundredths of a millimetre,
// y from the top edge of the page. The style "PRN_DOUBLE" draws a horizontal
// or vertical line as two lines 0.6 mm apart; "PRN_NULL" draws nothing.
#ifndef VELLPDF_RENDER_CPDFITEMLINE_H
#define VELLPDF_RENDER_CPDFITEMLINE_H

#include <string_view>

#include "render/CPdfItem.h"
#include "render/Pens.h"
#include "render/RecordSchema.h"

class CPdfItemLine : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemLine)
public:
    CPdfItemLine();
    ~CPdfItemLine() override;

    // Stroke colour, width and dash, then one path of one or two segments,
    // stroked once.
    void Draw(DrawContext& context) override;
    int Parse(std::string_view record) override;

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kLine;

private:
    float m_fX1;
    float m_fY1;
    float m_fX2;
    float m_fY2;
    PenStyle m_nStyle;
    PenWidth m_nWidth;
    int m_nColor;
};

#endif
