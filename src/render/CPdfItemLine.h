// CPdfItemLine: the ◆Line record, a straight line between two points.
//
//   ◆Line  x1  y1  x2  y2  style  width  colour
//
// Eight tokens of at most 63 bytes; positions in hundredths of a millimetre,
// y from the top edge of the page. The style "PRN_DOUBLE" draws a horizontal
// or vertical line as two lines 0.6 mm apart; "PRN_NULL" draws nothing.
#ifndef VELLPDF_RENDER_CPDFITEMLINE_H
#define VELLPDF_RENDER_CPDFITEMLINE_H

#include <string_view>

#include <vellpdf/CString.h>

#include "render/CPdfItem.h"
#include "render/Pens.h"

class CPdfItemLine : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemLine)
public:
    CPdfItemLine();
    ~CPdfItemLine() override;

    // Stroke colour, width and dash, then one path of one or two segments,
    // stroked once.
    void Draw(DrawContext& context) override;
    int Parse(const CString& strLine) override;
    // Parse, from the record text of the line (RecordText), which the
    // writer has found already.
    int ParseRecord(std::string_view record);
    // Why a record that Parse accepts is not read as written (see
    // StrictRecordFault); RecordFault::None when it is.
    static RecordFault StrictFault(std::string_view record);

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
