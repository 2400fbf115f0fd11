// CPdfItemCircle: the ◆Circle record, the outline of a circle, an ellipse or
// an arc, the arc optionally closed by a chord or by two lines through the
// centre.
//
//   ◆Circle  start  end  kind  rx  ry  cx  cy  style  width  colour
//            p1x  p1y  p2x  p2y
//
// Fields as RecordSchemas::kCircle declares them. Angles in degrees, measured
// counterclockwise from straight up; lengths in hundredths of a millimetre,
// y from the top edge of the page. The kind is "PRN_CIRCLE" (a whole circle,
// an ellipse when the radii differ, or an arc), "PRN_CHORD" (arc and the line
// p1-p2) or "PRN_ARC" (arc and the lines p1-centre-p2). Circles are never
// filled.
#ifndef VELLPDF_RENDER_CPDFITEMCIRCLE_H
#define VELLPDF_RENDER_CPDFITEMCIRCLE_H

#include <cstdint>
#include <string_view>

#include "hpdf/HPdfPage.h"
#include "render/CPdfItem.h"
#include "render/Pens.h"
#include "render/RecordSchema.h"

class CPdfItemCircle : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemCircle)
public:
    CPdfItemCircle();
    ~CPdfItemCircle() override;

    // Stroke colour, width and dash, then the path and one stroke. An
    // unknown kind sets the pen like any other and draws no path;
    // "PRN_NULL" emits nothing at all.
    void Draw(DrawContext& context) override;
    int Parse(std::string_view record) override;

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kCircle;

    // Turns record angles (counterclockwise from straight up, from start to
    // end) into the angles of HPdfPage::Arc (clockwise from straight up):
    // a start greater than the end first loses 360, then each angle a
    // becomes 360 - a. In single precision.
    static void ConvertAngles(float& fStart, float& fEnd);

private:
    // Adds the arc of the record's angles, converted, around (x, y) with the
    // record's x radius to the page's path (HPdfPage::Arc); an angle of the
    // record beyond 1,000,000 degrees either way fails the write
    // (HPDF_PAGE_OUT_OF_RANGE) where an arc would be added. Returns whether
    // the arc was added.
    bool AddArc(HPdfPage page, float x, float y) const;

    // The kind keyword, read once when the record is parsed.
    enum class Kind : uint8_t { Circle, Chord, Arc, Other };
    static Kind ReadKind(std::string_view keyword);

    float m_fStartAngle;
    float m_fEndAngle;
    Kind m_nKind;
    float m_fRadiusX;
    float m_fRadiusY;
    float m_fCenterX;
    float m_fCenterY;
    PenStyle m_nStyle;
    PenWidth m_nWidth;
    int m_nColor;
    float m_fPoint1X;
    float m_fPoint1Y;
    float m_fPoint2X;
    float m_fPoint2Y;
};

#endif
