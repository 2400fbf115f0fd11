// ◆Line, ◆Box and ◆Circle records with their pens and brushes: what each
// record puts into the content stream of its page, operator by operator, read
// back with qpdf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"
#include "render/CWriteObserver.h"

namespace {

using vtest::DropLog;
using vtest::kA4Y;
using vtest::Outcome;
using vtest::PdfFile;
using vtest::PdfOp;

// Height of an A4 portrait page in points.
const double kPageHeight = 841.88977;
// Coordinates come out of single-precision arithmetic and are written with
// five decimals.
const double kTolerance = 1e-4;

const int kMono = 0;
const int kColor = 1;

// Hundredths of a millimetre in points, and a y from the page top in PDF
// coordinates.
double Pt(double hundredths)
{
    return hundredths * 2.8346457 / 100.0;
}
double Y(double hundredths)
{
    return kPageHeight - Pt(hundredths);
}

// An expected operator: numbers are compared within kTolerance, anything
// else (dash arrays) as text; every operand as text when exact.
struct Op {
    std::string op;
    std::vector<std::string> args;
    bool exact = false;
};

std::string Num(double v)
{
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

Op O(const std::string& op, std::initializer_list<double> args = {})
{
    Op o{op, {}};
    for (double a : args)
        o.args.push_back(Num(a));
    return o;
}

Op Dash(const std::string& array)
{
    return Op{"d", {array, "0"}};
}

const std::string kSolid = "[ ]";

// The line width operator, its operand compared as written.
Op W(const std::string& width)
{
    return Op{"w", {width}, true};
}

// The pen of lines and circles: stroke colour, width, dash.
std::vector<Op> Pen(double r, double g, double b, const std::string& width, const std::string& dash)
{
    return {O("RG", {r, g, b}), W(width), Dash(dash)};
}

std::vector<Op> operator+(std::vector<Op> a, const std::vector<Op>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool IsNumber(const std::string& s, double& v)
{
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0';
}

void ExpectOps(const std::vector<PdfOp>& actual, const std::vector<Op>& expected, const std::string& label)
{
    ASSERT_EQ(actual.size(), expected.size()) << label << "\n" << vtest::DescribeOps(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PdfOp& a = actual[i];
        const Op& e = expected[i];
        ASSERT_EQ(a.op, e.op) << label << " operator " << i << "\n" << vtest::DescribeOps(actual);
        ASSERT_EQ(a.operands.size(), e.args.size()) << label << " operator " << i;
        for (std::size_t k = 0; k < e.args.size(); ++k) {
            double v;
            if (!e.exact && IsNumber(e.args[k], v))
                EXPECT_NEAR(a.num(k), v, kTolerance) << label << " operator " << i << " (" << a.op << ") operand " << k;
            else
                EXPECT_EQ(a.operands[k], e.args[k]) << label << " operator " << i << " (" << a.op << ") operand " << k;
        }
    }
}

class DrawingTest : public vtest::RenderTest {
protected:
    Outcome Write(int colorMode, const std::vector<std::string>& records) { return WriteOnA4(records, {colorMode}); }

    // The operators of the page that holds the records; the PDF must read
    // cleanly.
    std::vector<PdfOp> Content(int colorMode, const std::vector<std::string>& records)
    {
        Outcome o = Write(colorMode, records);
        if (o.result != 1) {
            ADD_FAILURE() << records.front() << ": " << o;
            return {};
        }
        return ReadBack(o).content(0);
    }
};

// Joins fields with tabs.
std::string Rec(std::initializer_list<std::string> fields)
{
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty())
            out += "\t";
        out += f;
    }
    return out;
}

// A documented pen width in millimetres as the content stream holds it: the
// width in points (72 / 25.4 per millimetre) in single precision, written
// with five decimals at most, as libharu writes its numbers.
std::string WrittenWidth(double millimetres)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(static_cast<float>(millimetres * 72.0 / 25.4)));
    std::string written = text;
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.')
        written.pop_back();
    return written;
}

// PRN_THIN, PRN_MIDDLE and PRN_THICK: 0.1, 0.2 and 0.4 mm.
const std::string kThin = WrittenWidth(0.1);
const std::string kMiddle = WrittenWidth(0.2);
const std::string kThick = WrittenWidth(0.4);

TEST_F(DrawingTest, LinesDrawTheirPenThenOnePathAndOneStroke)
{
    struct Case {
        int mode;
        std::string record;
        std::vector<Op> ops;
    } cases[] = {
        // Two horizontal lines 0.3 mm above and below the given one, the upper
        // first, stroked together.
        {kMono, Rec({"◆Line", "1000", "2000", "5000", "2000", "PRN_DOUBLE", "PRN_THIN", "0"}),
         Pen(0, 0, 0, kThin, kSolid) + std::vector<Op>{O("m", {Pt(1000), Y(1970)}), O("l", {Pt(5000), Y(1970)}),
                                                       O("m", {Pt(1000), Y(2030)}), O("l", {Pt(5000), Y(2030)}),
                                                       O("S")}},
        // Vertical: 0.3 mm left and right of the given x.
        {kMono, Rec({"◆Line", "3000", "1000", "3000", "4000", "PRN_DOUBLE", "PRN_MIDDLE", "0"}),
         Pen(0, 0, 0, kMiddle, kSolid) + std::vector<Op>{O("m", {Pt(2970), Y(1000)}), O("l", {Pt(2970), Y(4000)}),
                                                         O("m", {Pt(3030), Y(1000)}), O("l", {Pt(3030), Y(4000)}),
                                                         O("S")}},
        // Slanted: one solid line.
        {kMono, Rec({"◆Line", "1000", "1000", "2000", "3000", "PRN_DOUBLE", "PRN_THIN", "0"}),
         Pen(0, 0, 0, kThin, kSolid) +
             std::vector<Op>{O("m", {Pt(1000), Y(1000)}), O("l", {Pt(2000), Y(3000)}), O("S")}},
        // Zero length counts as horizontal: two zero-length segments 0.6 mm
        // apart.
        {kMono, Rec({"◆Line", "2000", "2000", "2000", "2000", "PRN_DOUBLE", "PRN_THIN", "0"}),
         Pen(0, 0, 0, kThin, kSolid) + std::vector<Op>{O("m", {Pt(2000), Y(1970)}), O("l", {Pt(2000), Y(1970)}),
                                                       O("m", {Pt(2000), Y(2030)}), O("l", {Pt(2000), Y(2030)}),
                                                       O("S")}},
        // Colour only in colour mode; the top byte of a colour is ignored.
        {kColor, Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THICK", "255"}),
         Pen(1, 0, 0, kThick, kSolid) + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(100)}), O("S")}},
        {kMono, Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THICK", "255"}),
         Pen(0, 0, 0, kThick, kSolid) + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(100)}), O("S")}},
        {kColor, Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "-1"}),
         Pen(1, 1, 1, kThin, kSolid) + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(100)}), O("S")}},
        {kColor, Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "335478784"}),  // 0x13FF0000: blue
         Pen(0, 0, 1, kThin, kSolid) + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(100)}), O("S")}},
        {kColor, Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "8421376"}),  // 0x808000
         Pen(0, 128.0 / 255, 128.0 / 255, kThin, kSolid) +
             std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(100)}), O("S")}},
        // Dash patterns of the dotted styles; other words, lower case
        // included, are solid, and unknown widths are thin.
        {kMono, Rec({"◆Line", "0", "0", "100", "0", "PRN_DOT", "prn_thick", "0"}),
         Pen(0, 0, 0, kThin, "[ 1 ]") + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(0)}), O("S")}},
        {kMono, Rec({"◆Line", "0", "0", "100", "0", "PRN_DOT_SMALL", "PRN_THIN", "0"}),
         Pen(0, 0, 0, kThin, "[ 1 ]") + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(0)}), O("S")}},
        {kMono, Rec({"◆Line", "0", "0", "100", "0", "PRN_DOT_BIG", "PRN_THIN", "0"}),
         Pen(0, 0, 0, kThin, "[ 2 ]") + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(0)}), O("S")}},
        {kMono, Rec({"◆Line", "0", "0", "100", "0", "prn_dot", "NONE", "0"}),
         Pen(0, 0, 0, kThin, kSolid) + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(100), Y(0)}), O("S")}},
        // Blanks separate fields as tabs do; text that is no number reads 0;
        // text behind the eighth field is ignored; decimals count.
        {kMono, "  ◆Line 1000.5  x 2000 -50\tPRN_SOLID PRN_THIN 0 extra",
         Pen(0, 0, 0, kThin, kSolid) + std::vector<Op>{O("m", {Pt(1000.5), Y(0)}), O("l", {Pt(2000), Y(-50)}), O("S")}},
        // Only decimal forms are numbers: words such as inf and nan read 0,
        // and so does a value too small for single precision.
        {kMono, Rec({"◆Line", "inf", "2000", "5000", "NaN", "PRN_SOLID", "PRN_THIN", "0"}),
         Pen(0, 0, 0, kThin, kSolid) + std::vector<Op>{O("m", {0, Y(2000)}), O("l", {Pt(5000), Y(0)}), O("S")}},
        {kMono, Rec({"◆Line", "-Infinity", "1e-5000", "5000", "2000", "PRN_SOLID", "PRN_THIN", "0"}),
         Pen(0, 0, 0, kThin, kSolid) + std::vector<Op>{O("m", {0, Y(0)}), O("l", {Pt(5000), Y(2000)}), O("S")}},
        // No line: nothing at all, not even the pen.
        {kColor, Rec({"◆Line", "1000", "2000", "5000", "2000", "PRN_NULL", "PRN_THICK", "255"}), {}},
    };
    for (const Case& c : cases)
        ExpectOps(Content(c.mode, {c.record}), c.ops, c.record);
}

// The rectangle operands of a box with corners (x1, y1) and (x2, y2): the
// first corner is the top-left corner.
Op Re(double x1, double y1, double x2, double y2)
{
    double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    return O("re", {Pt(x1), Y(y1 + h), Pt(w), Pt(h)});
}

TEST_F(DrawingTest, BoxesDrawWidthColoursDashRectangleAndPaint)
{
    struct Case {
        int mode;
        std::string record;
        std::vector<Op> ops;
    } cases[] = {
        // Neither fill nor frame: nothing.
        {kColor, Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_NULL", "PRN_THICK", "255", "255", "0"}), {}},
        {kColor, Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_NULL", "PRN_THICK", "255", "255", "-0"}), {}},
        // Frame only: no fill colour, a stroke.
        {kColor,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_SOLID", "PRN_MIDDLE", "255", "65280", "0"}),
         {W(kMiddle), O("RG", {1, 0, 0}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("S")}},
        // Fill only: grey by the shade in monochrome mode, the fill colour in
        // colour mode.
        {kMono,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_NULL", "PRN_THIN", "255", "65280", "30"}),
         {W(kThin), O("RG", {0, 0, 0}), O("g", {0.7}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("f")}},
        {kColor,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_NULL", "PRN_THIN", "255", "65280", "30"}),
         {W(kThin), O("RG", {1, 0, 0}), O("rg", {0, 1, 0}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("f")}},
        // Fill and frame in one operation.
        {kMono,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_SOLID", "PRN_THIN", "0", "0", "30"}),
         {W(kThin), O("RG", {0, 0, 0}), O("g", {0.7}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("B")}},
        {kMono,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_SOLID", "PRN_THIN", "0", "16777215", "100"}),
         {W(kThin), O("RG", {0, 0, 0}), O("g", {0}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("B")}},
        {kMono,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_SOLID", "PRN_THIN", "0", "0", "25"}),
         {W(kThin), O("RG", {0, 0, 0}), O("g", {0.75}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("B")}},
        // In colour mode the size of the shade does not matter, 150 included,
        // and one too large to hold.
        {kColor,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_NULL", "PRN_THIN", "0", "16711680", "-1e39"}),
         {W(kThin), O("RG", {0, 0, 0}), O("rg", {0, 0, 1}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("f")}},
        {kColor,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_SOLID", "PRN_THIN", "0", "16711680", "1"}),
         {W(kThin), O("RG", {0, 0, 0}), O("rg", {0, 0, 1}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("B")}},
        {kColor,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_SOLID", "PRN_THIN", "0", "16711680", "100"}),
         {W(kThin), O("RG", {0, 0, 0}), O("rg", {0, 0, 1}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("B")}},
        {kColor,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_SOLID", "PRN_THIN", "0", "0", "150"}),
         {W(kThin), O("RG", {0, 0, 0}), O("rg", {0, 0, 0}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("B")}},
        // The first corner is the top-left corner, wherever the second lies.
        {kMono,
         Rec({"◆Box", "5000", "5000", "1000", "1000", "PRN_SOLID", "PRN_THIN", "0", "0", "0"}),
         {W(kThin), O("RG", {0, 0, 0}), Dash(kSolid), O("re", {Pt(5000), Y(9000), Pt(4000), Pt(4000)}), O("S")}},
        {kMono,
         Rec({"◆Box", "1000", "5000", "5000", "1000", "PRN_SOLID", "PRN_THIN", "0", "0", "0"}),
         {W(kThin), O("RG", {0, 0, 0}), Dash(kSolid), O("re", {Pt(1000), Y(9000), Pt(4000), Pt(4000)}), O("S")}},
        // Width 0: a vertical line.
        {kMono,
         Rec({"◆Box", "3000", "1000", "3000", "2000", "PRN_SOLID", "PRN_THIN", "0", "0", "0"}),
         {W(kThin), O("RG", {0, 0, 0}), Dash(kSolid), O("re", {Pt(3000), Y(2000), 0, Pt(1000)}), O("S")}},
        // No double frame; dotted frames.
        {kMono,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_DOUBLE", "PRN_THICK", "0", "0", "0"}),
         {W(kThick), O("RG", {0, 0, 0}), Dash(kSolid), Re(1000, 1000, 2000, 2000), O("S")}},
        {kColor,
         Rec({"◆Box", "1000", "1000", "2000", "2000", "PRN_DOT_BIG", "PRN_THIN", "65280", "0", "50"}),
         {W(kThin), O("RG", {0, 1, 0}), O("rg", {0, 0, 0}), Dash("[ 2 ]"), Re(1000, 1000, 2000, 2000), O("B")}},
    };
    for (const Case& c : cases)
        ExpectOps(Content(c.mode, {c.record}), c.ops, c.record);
}

TEST_F(DrawingTest, AnUnfilledBoxKeepsTheFillColourOfTheOneBefore)
{
    std::vector<PdfOp> ops =
        Content(kColor, {Rec({"◆Box", "0", "0", "100", "100", "PRN_NULL", "PRN_THIN", "0", "255", "30"}),
                         Rec({"◆Box", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0", "65280", "0"})});
    ExpectOps(ops,
              {W(kThin), O("RG", {0, 0, 0}), O("rg", {1, 0, 0}), Dash(kSolid), Re(0, 0, 100, 100), O("f"), W(kThin),
               O("RG", {0, 0, 0}), Dash(kSolid), Re(0, 0, 100, 100), O("S")},
              "two boxes");
}

TEST_F(DrawingTest, GreyOutsideZeroToOneFailsTheWriteInMonochromeMode)
{
    // Numbers too large to hold are out of range too, never a reason to drop
    // the record.
    for (const char* shade : {"150", "-1", "100.001", "1e30", "1e38", "1e39", "-1e39", "1e5000"}) {
        Outcome o = Write(kMono, {Rec({"◆Box", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0", "0", shade})});
        EXPECT_EQ(o.result, 0) << shade;
        EXPECT_EQ(o.kind, 0) << shade;
        EXPECT_EQ(o.errorNo, 0x1056u) << shade;  // HPDF_PAGE_OUT_OF_RANGE
    }
}

// A circle record with the centre (50 mm, 50 mm) and the radius 10 mm unless
// the case says otherwise.
std::string Circle(const std::string& start, const std::string& end, const std::string& kind,
                   const std::string& style = "PRN_SOLID", const std::string& rx = "1000",
                   const std::string& ry = "1000")
{
    return Rec({"◆Circle", start, end, kind, rx, ry, "5000", "5000", style, "PRN_THIN", "255", "1000", "2000", "3000",
                "4000"});
}

const double kPi = 3.14159265358979323846;
const double kCx = Pt(5000);
const double kCy = Y(5000);
const double kR = Pt(1000);

// The point of the circle at a libharu angle (degrees clockwise from
// straight up).
std::pair<double, double> OnCircle(double degrees)
{
    double a = degrees * kPi / 180.0;
    return {kCx + kR * std::sin(a), kCy + kR * std::cos(a)};
}

// libharu computes arcs with pi as 3.14159.
const double kArcTolerance = 1e-3;

struct PointAt {
    std::size_t op;  // the last two operands of this operator
    std::pair<double, double> point;
};

TEST_F(DrawingTest, CirclesDrawWholeCirclesEllipsesAndArcs)
{
    const auto left = OnCircle(270), top = OnCircle(0), right = OnCircle(90), bottom = OnCircle(180);
    const std::pair<double, double> p1 = {Pt(1000), Y(2000)}, p2 = {Pt(3000), Y(4000)}, centre = {kCx, kCy};
    struct Case {
        std::string record;
        std::string ops;  // operator names, blank-separated
        std::vector<PointAt> points;
    } cases[] = {
        // Different radii: a whole ellipse 20 mm wide and 10 mm high,
        // whatever the angles.
        {Circle("0", "90", "PRN_CIRCLE", "PRN_SOLID", "1000", "500"),
         "RG w d m c c c c S",
         {{3, {kCx - kR, kCy}},
          {4, {kCx, kCy + Pt(500)}},
          {5, {kCx + kR, kCy}},
          {6, {kCx, kCy - Pt(500)}},
          {7, {kCx - kR, kCy}}}},
        // Equal radii and a span of 0 or 360: a whole circle.
        {Circle("0", "0", "PRN_CIRCLE"),
         "RG w d m c c c c S",
         {{3, left}, {4, top}, {5, right}, {6, bottom}, {7, left}}},
        {Circle("0", "360", "PRN_CIRCLE"), "RG w d m c c c c S", {{3, left}, {5, right}}},
        {Circle("30", "390", "PRN_CIRCLE"), "RG w d m c c c c S", {{3, left}, {5, right}}},
        // 0 to 90: the quarter between the top and the left, drawn from the
        // left clockwise to the top.
        {Circle("0", "90", "PRN_CIRCLE"), "RG w d m c S", {{3, left}, {4, top}}},
        // 270 to 90: the upper half, from the left over the top to the right.
        {Circle("270", "90", "PRN_CIRCLE"), "RG w d m c c S", {{3, left}, {4, top}, {5, right}}},
        // 90 to 0: three quarters, counterclockwise from the left through the
        // bottom to the top, drawn from the top.
        {Circle("90", "0", "PRN_CIRCLE"), "RG w d m c c c S", {{3, top}, {4, right}, {5, bottom}, {6, left}}},
        // Angles far from 0 to 360 still draw.
        {Circle("-719", "-700", "PRN_CIRCLE"), "RG w d m c S", {{3, OnCircle(340)}, {4, OnCircle(359)}}},
        // A chord: the arc, then the line from point 1 to point 2.
        {Circle("0", "90", "PRN_CHORD"), "RG w d m c m l S", {{3, left}, {4, top}, {5, p1}, {6, p2}}},
        // Equal angles: no arc, but the line.
        {Circle("45", "45", "PRN_CHORD"), "RG w d m l S", {{3, p1}, {4, p2}}},
        // A sector: the arc, then point 1 to the centre to point 2.
        {Circle("0", "90", "PRN_ARC"), "RG w d m c m l l S", {{3, left}, {4, top}, {5, p1}, {6, centre}, {7, p2}}},
        // A kind that is none of the three: the pen and nothing else.
        {Circle("0", "90", "PRN_PIE"), "RG w d", {}},
        {Circle("0", "90", "prn_circle"), "RG w d", {}},
        // No line: nothing, whatever the kind.
        {Circle("0", "90", "PRN_CIRCLE", "PRN_NULL"), "", {}},
        {Circle("0", "90", "PRN_ARC", "PRN_NULL"), "", {}},
        {Circle("0", "90", "PRN_PIE", "PRN_NULL"), "", {}},
        // An arc that adds nothing to the path leaves nothing to stroke: a
        // radius of 0, or a sweep too small to tell its ends apart.
        {Circle("0", "90", "PRN_CIRCLE", "PRN_SOLID", "0", "0"), "RG w d", {}},
        {Circle("0", "0.000001", "PRN_CIRCLE"), "RG w d", {}},
        {Circle("0", "90", "PRN_CHORD", "PRN_SOLID", "0", "0"), "RG w d m l S", {{3, p1}, {4, p2}}},
        {Circle("0", "90", "PRN_ARC", "PRN_SOLID", "0", "0"), "RG w d m l l S", {{3, p1}, {4, centre}, {5, p2}}},
        // A whole circle of radius 0 is a point.
        {Circle("0", "0", "PRN_CIRCLE", "PRN_SOLID", "0", "0"), "RG w d m c c c c S", {{3, centre}}},
    };
    for (const Case& c : cases) {
        std::vector<PdfOp> ops = Content(kColor, {c.record});
        std::string names;
        for (const PdfOp& op : ops)
            names += (names.empty() ? "" : " ") + op.op;
        ASSERT_EQ(names, c.ops) << c.record << "\n" << vtest::DescribeOps(ops);
        if (!ops.empty()) {
            ExpectOps({ops.begin(), ops.begin() + 3}, Pen(1, 0, 0, kThin, kSolid), c.record);
        }
        for (const PointAt& p : c.points) {
            const PdfOp& op = ops[p.op];
            std::size_t n = op.operands.size();
            EXPECT_NEAR(op.num(n - 2), p.point.first, kArcTolerance) << c.record << " operator " << p.op;
            EXPECT_NEAR(op.num(n - 1), p.point.second, kArcTolerance) << c.record << " operator " << p.op;
        }
    }
}

TEST_F(DrawingTest, ADottedStyleDashesTheArcAndItsLinesInMonochrome)
{
    std::vector<PdfOp> ops = Content(kMono, {Circle("0", "90", "PRN_ARC", "PRN_DOT")});
    ASSERT_EQ(ops.size(), 9u) << vtest::DescribeOps(ops);
    ExpectOps({ops.begin(), ops.begin() + 3}, Pen(0, 0, 0, kThin, "[ 1 ]"), "dotted sector");
    EXPECT_EQ(ops[8].op, "S");
}

TEST_F(DrawingTest, SweepsOfAFullTurnOrMoreAndHugeAnglesFailTheWrite)
{
    const std::string huge = "123456789012345678901234567890";
    for (const std::string& record : {
             Circle("0", "360", "PRN_CHORD"),
             Circle("0", "360", "PRN_ARC"),
             Circle("0", "450", "PRN_CIRCLE"),
             Circle("-360", "0", "PRN_CHORD"),
             Circle("1e30", "-1e30", "PRN_CIRCLE"),
             Circle("-1e30", "0", "PRN_CHORD"),
             Circle("0", "1e30", "PRN_ARC"),
             Circle("1e10", "1.0000001e10", "PRN_CIRCLE"),
             Circle("-1e10", "90", "PRN_CIRCLE"),
             Circle(huge, "0", "PRN_ARC"),
             Circle("-3e38", "3e38", "PRN_CIRCLE"),
         }) {
        Outcome o = Write(kColor, {record});
        EXPECT_EQ(o.result, 0) << record;
        EXPECT_EQ(o.kind, 0) << record;
        EXPECT_EQ(o.errorNo, 0x1056u) << record;
    }
    // Huge but equal angles add no arc and fail nothing.
    EXPECT_EQ(Write(kColor, {Circle("1e30", "1e30", "PRN_CHORD"), Circle(huge, huge, "PRN_CIRCLE")}).result, 1);
}

TEST_F(DrawingTest, ArcAnglesHoldToAMillionDegreesEitherWay)
{
    // The limit is the record's: the same for both signs, whichever angle
    // and whatever the kind of arc.
    struct Case {
        const char* start;
        const char* end;
        bool ok;
    } cases[] = {
        {"-1000000", "-999990", true},  {"-1000001", "-999990", false}, {"-999990", "-1000000", true},
        {"-999990", "-1000001", false}, {"1000000", "999990", true},    {"1000001", "999990", false},
        {"999990", "1000000", true},    {"999990", "1000001", false},   {"-999999.5", "-1000000.5", false},
    };
    for (const char* kind : {"PRN_CIRCLE", "PRN_CHORD", "PRN_ARC"}) {
        for (const Case& c : cases) {
            const std::string record = Circle(c.start, c.end, kind);
            Outcome o = Write(kMono, {record});
            EXPECT_EQ(o.result, c.ok ? 1 : 0) << record;
            EXPECT_EQ(o.errorNo, c.ok ? 0u : 0x1056u) << record;
        }
    }
}

TEST_F(DrawingTest, HugeAndTinyLengthsStayWithinThePdf)
{
    // libharu writes coordinates beyond its limit as the limit; the page must
    // still read cleanly.
    std::vector<PdfOp> ops =
        Content(kColor, {Rec({"◆Line", "-1e38", "1e38", "1e38", "-1e38", "PRN_DOUBLE", "PRN_THIN", "0"}),
                         Rec({"◆Box", "-1e38", "-1e38", "1e38", "1e38", "PRN_SOLID", "PRN_THIN", "0", "0", "1"}),
                         Circle("0", "90", "PRN_ARC", "PRN_SOLID", "1e38", "1e38"),
                         Circle("0", "90", "PRN_CIRCLE", "PRN_SOLID", "1e-40", "1e-40"),
                         Rec({"◆Circle", "0", "0", "PRN_CIRCLE", "1e38", "1e-3", "-1e38", "1e38", "PRN_SOLID",
                              "PRN_THIN", "0", "0", "0", "0", "0"})});
    EXPECT_FALSE(ops.empty());
    for (const PdfOp& op : ops) {
        for (std::size_t i = 0; i < op.operands.size(); ++i) {
            if (op.op == "d")
                continue;
            double v = op.num(i);
            EXPECT_LE(std::fabs(v), 32767.0) << op.op;
        }
    }
}

TEST_F(DrawingTest, RefusedRecordsAreDroppedAndTheRestIsWritten)
{
    const std::string f64(64, '1');
    struct Case {
        std::string record;
        RecordFault fault;
    } cases[] = {
        {Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN"}), RecordFault::TooFewFields},
        {"◆Line\t0\t\t0\t100\t100\tPRN_SOLID\tPRN_THIN", RecordFault::TooFewFields},  // an empty field is not seen
        {Rec({"◆Line", f64, "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0"}), RecordFault::FieldTooLong},
        {Rec({"◆Line", "1e39", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0"}), RecordFault::NotFinite},
        {Rec({"◆Line", "0", "3.4e38", "100", "100", "PRN_SOLID", "PRN_THIN", "0"}), RecordFault::NotFinite},
        {Rec({"◆line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0"}), RecordFault::UnknownRecord},
        {Rec({"◆Box", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0", "0"}), RecordFault::TooFewFields},
        {Rec({"◆Box", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0", f64, "1"}), RecordFault::FieldTooLong},
        {Rec({"◆Circle", "0", "90", "PRN_CIRCLE", "1000", "1000", "5000", "5000", "PRN_SOLID", "PRN_THIN", "0", "0",
              "0", "0"}),
         RecordFault::TooFewFields},
        {Rec({"◆Circle", "1e39", "90", "PRN_CIRCLE", "1000", "1000", "5000", "5000", "PRN_SOLID", "PRN_THIN", "0", "0",
              "0", "0", "0"}),
         RecordFault::NotFinite},
        {Rec({"◆Circle", "0", "90", "PRN_CIRCLE", "1000", "1000", "5000", "5000", "PRN_SOLID", "PRN_THIN", "0", "0",
              "0", "0", "-1e39"}),
         RecordFault::NotFinite},
        {Rec({"◆Circle", "0", "90", "PRN_CIRCLE", "1000", "1000", "5000", "5000", "PRN_SOLID", "PRN_THIN", "0", "0",
              "0", "0", f64}),
         RecordFault::FieldTooLong},
    };
    std::vector<std::string> lines = {kA4Y};
    std::vector<std::pair<INT_PTR, RecordFault>> expected;
    for (const Case& c : cases) {
        expected.emplace_back(static_cast<INT_PTR>(lines.size()), c.fault);
        lines.push_back(c.record);
    }
    lines.push_back(Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0"}));
    lines.push_back(Rec({"◆Box", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0", "0", "0"}));

    CPDFWriter writer;
    DropLog log;
    WriteOptions options;
    options.pObserver = &log;
    std::string path = dir.file("out.pdf");
    ASSERT_EQ(writer.Write(vtest::Lines(lines), path.c_str(), {}, options), 1);
    EXPECT_EQ(log.drops, expected);
    PdfFile pdf(path);
    EXPECT_EQ(pdf.content(0, "S").size(), 2u);
}

TEST_F(DrawingTest, DrawingRecordsGoToTheMostRecentPage)
{
    CPDFWriter writer;
    std::string path = dir.file("pages.pdf");
    CStringArray lines = vtest::Lines({
        kA4Y,
        Rec({"◆Line", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0"}),
        "■Page\tA4X\t2100\t2970",
        Rec({"◆Box", "0", "0", "100", "100", "PRN_SOLID", "PRN_THIN", "0", "0", "0"}),
        Circle("0", "0", "PRN_CIRCLE"),
    });
    ASSERT_EQ(writer.Write(lines, path.c_str(), {}, vtest::ColorOptions(kMono)), 1);
    PdfFile pdf(path);
    ASSERT_EQ(pdf.page_count(), 2);
    EXPECT_EQ(pdf.content(0, "l").size(), 1u);
    EXPECT_EQ(pdf.content(0, "re").size(), 0u);
    EXPECT_EQ(pdf.content(1, "re").size(), 1u);
    EXPECT_EQ(pdf.content(1, "S").size(), 2u);
    // y is measured from the top of each item's own page: A4 landscape is
    // 595.27557 points high.
    std::vector<PdfOp> re = pdf.content(1, "re");
    EXPECT_NEAR(re[0].num(1), 595.27557 - Pt(100), kTolerance);
}

}  // namespace
