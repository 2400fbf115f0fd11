// The ◆String record: what CPdfItemString reads from a line, how it cuts the
// text into runs, and what it draws. PDFs are read back with qpdf; the text
// is extracted again with poppler's pdftotext and pdffonts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <hpdf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"
#include "render/CPdfItemString.h"
#include "render/CWriteObserver.h"
#include "render/FieldNumbers.h"

extern char** environ;

namespace {

using vtest::DropLog;
using vtest::kA4Y;
using vtest::Outcome;
using vtest::PdfFile;
using vtest::PdfOp;

// The fields of a ◆String record, in UTF-8; the defaults are the horizontal
// example: Gothic, 5 mm high, pitch 2.5 mm, at (10 mm, 20 mm).
struct Rec {
    std::string face = "ＭＳ ゴシック";
    std::string charset = "128";
    std::string pitchKeyword = "PRN_FIX_FONT";
    std::string size = "500";
    std::string quality = "PRN_HIGH";
    std::string height = "100";
    std::string width = "100";
    std::string direction = "PRN_HORIZONTAL";
    std::string pitch = "250";
    std::string color = "0";
    std::string x = "1000";
    std::string y = "2000";
    std::string text = "ABCあいう";

    std::string Line() const
    {
        return "◆String\t" + face + "\t" + charset + "\t" + pitchKeyword + "\t" + size + "\t" + quality + "\t" +
               height + "\t" + width + "\t" + direction + "\t" + pitch + "\t" + color + "\t" + x + "\t" + y + "\t" +
               text;
    }
};

// The vertical example: Mincho, 10 mm, pitch 5 mm, column at (50 mm, 10 mm).
Rec Vertical(const std::string& text)
{
    Rec r;
    r.face = "ＭＳ 明朝";
    r.size = "1000";
    r.direction = "PRN_VERTICAL";
    r.pitch = "500";
    r.x = "5000";
    r.y = "1000";
    r.text = text;
    return r;
}

// Lines already in CP932, for bytes that UTF-8 cannot carry.
CStringArray RawLines(const std::vector<std::string>& cp932Lines)
{
    CStringArray lines;
    for (const std::string& line : cp932Lines)
        lines.Add(CString(line.data(), static_cast<int>(line.size())));
    return lines;
}

// A string shown on the page and where it starts: the text line matrix
// (the place of the last Tm or Td), which is where every string starts that
// a Tm or Td precedes.
struct Placed {
    std::string bytes;
    double x, y;
    double a, b, c, d;
    std::string font;  // the resource name of the font it is shown in
};

// Follows the text state of a content stream as a viewer does.
std::vector<Placed> PlacedText(const std::vector<PdfOp>& ops)
{
    std::vector<Placed> placed;
    double m[6] = {1, 0, 0, 1, 0, 0};
    std::string font;
    for (const PdfOp& op : ops) {
        if (op.op == "Tf") {
            font = op.operands.at(0);
        } else if (op.op == "BT") {
            const double identity[6] = {1, 0, 0, 1, 0, 0};
            std::copy(identity, identity + 6, m);
        } else if (op.op == "Tm") {
            for (int i = 0; i < 6; ++i)
                m[i] = op.num(static_cast<std::size_t>(i));
        } else if (op.op == "Td") {
            double tx = op.num(0), ty = op.num(1);
            m[4] += tx * m[0] + ty * m[2];
            m[5] += tx * m[1] + ty * m[3];
        } else if (op.op == "Tj") {
            placed.push_back({op.str(0), m[4], m[5], m[0], m[1], m[2], m[3], font});
        }
    }
    return placed;
}

std::vector<std::string> OpNames(const std::vector<PdfOp>& ops)
{
    std::vector<std::string> names;
    for (const PdfOp& op : ops)
        names.push_back(op.op);
    return names;
}

std::vector<double> CharSpacings(const std::vector<PdfOp>& ops)
{
    std::vector<double> spacings;
    for (const PdfOp& op : ops) {
        if (op.op == "Tc")
            spacings.push_back(op.num(0));
    }
    return spacings;
}

class StringTest : public vtest::RenderTest {
protected:
    Outcome Write(const CStringArray& lines, int colorMode = 0) { return vtest::Write(out, lines, {colorMode, &log}); }

    // Writes an A4 portrait page with the records, expects success and a
    // PDF that qpdf reads without warnings.
    PdfFile Render(const std::vector<std::string>& records, int colorMode = 0)
    {
        return RenderRaw(vtest::Lines(vtest::OnA4Page(records)), colorMode);
    }

    PdfFile RenderRaw(const CStringArray& lines, int colorMode = 0) { return ReadBack(Write(lines, colorMode)); }

    std::vector<PdfOp> Ops(const Rec& rec, int colorMode = 0) { return Render({rec.Line()}, colorMode).content(0); }

    DropLog log;
};

TEST_F(StringTest, HorizontalExampleStartsOnItsBaselineAndShowsEachRun)
{
    PdfFile pdf = Render({Rec().Line()});
    std::vector<PdfOp> ops = pdf.content(0);
    std::vector<std::string> expected = {"g", "BT", "Tf", "Td", "Tc", "Tj", "Tc", "Tj", "ET"};
    ASSERT_EQ(OpNames(ops), expected);  // no text matrix: the text is not scaled
    EXPECT_EQ(ops[0].num(0), 0.0);      // black, shade 100
    EXPECT_NEAR(ops[2].num(1), 14.173229, 1e-5);
    EXPECT_NEAR(ops[3].num(0), 28.346458, 1e-5);
    EXPECT_NEAR(ops[3].num(1), 773.00989, 1e-5);
    EXPECT_EQ(ops[4].num(0), 0.0);
    EXPECT_EQ(ops[5].str(0), "ABC");
    EXPECT_EQ(ops[6].num(0), 0.0);
    EXPECT_EQ(ops[7].str(0), vtest::Cp932("あいう"));
    EXPECT_EQ(pdf.font_base_names(0), std::vector<std::string>{"/MS-Gothic"});
}

TEST_F(StringTest, ScaledHorizontalTextHasAMatrixAndAnUnscaledDescent)
{
    Rec r;
    r.height = "200";
    r.width = "50";
    std::vector<PdfOp> ops = Ops(r);
    std::vector<PdfOp> tm;
    for (const PdfOp& op : ops) {
        if (op.op == "Tm")
            tm.push_back(op);
    }
    ASSERT_EQ(tm.size(), 1u);
    EXPECT_EQ(tm[0].operands, (std::vector<std::string>{"0.5", "0", "0", "2", "0", "0"}));
    std::vector<Placed> placed = PlacedText(ops);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NEAR(placed[0].x, 28.346458, 1e-4);
    EXPECT_NEAR(placed[0].y, 758.83667, 1e-4);
}

TEST_F(StringTest, CharacterSpacingFollowsPitchAndKindOfRun)
{
    struct Case {
        const char* size;
        const char* pitch;
        const char* text;
        std::vector<double> spacings;
    } cases[] = {
        // As the object interface writes size 7: pitch 3.
        {"7", "3", "Aあ", {-0.014173232, -0.028346464}},
        {"500", "300", "あAい", {2.8346462, 1.4173231, 2.8346462}},
        {"500", "300", "ABC ", {1.4173231}},  // single-byte only: set once
        {"500", "250", "漢字", {0}},
    };
    for (const Case& c : cases) {
        Rec r;
        r.size = c.size;
        r.pitch = c.pitch;
        r.text = c.text;
        std::vector<double> spacings = CharSpacings(Ops(r));
        ASSERT_EQ(spacings.size(), c.spacings.size()) << c.text;
        for (std::size_t i = 0; i < spacings.size(); ++i)
            EXPECT_NEAR(spacings[i], c.spacings[i], 1e-5) << c.text << " run " << i;
    }
}

// Where a turned single-byte character's horizontal origin lies on the
// page: from (x, y), where the vertical encoding had the glyph's vertical
// origin, half its width (500 thousandths for both faces) and the vertical
// origin's y (the DW2 of the font) back in the turned frame of the placed
// character, as its matrix is written.
std::pair<double, double> TurnedOrigin(const Placed& placed, double x, double y, double size, double originY)
{
    double dx = -0.5 * 500 / 1000 * size;
    double dy = -originY / 1000 * size;
    return {x + dx * placed.a + dy * placed.c, y + dx * placed.b + dy * placed.d};
}

TEST_F(StringTest, VerticalColumnStepsDownByPitchAndTurnsSingleByteCharacters)
{
    std::vector<Placed> placed = PlacedText(Ops(Vertical("日本")));
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].bytes, vtest::Cp932("日"));
    EXPECT_NEAR(placed[0].x, 127.55905, 1e-4);
    EXPECT_NEAR(placed[0].y, 813.54333, 1e-4);
    EXPECT_NEAR(placed[1].x, 127.55905, 1e-4);
    EXPECT_NEAR(placed[1].y, 785.1969, 1e-4);
    EXPECT_EQ(placed[1].a, 1.0);  // never scaled, never turned
    EXPECT_EQ(placed[1].d, 1.0);

    PdfFile pdf = Render({Vertical("A本").Line()});
    std::vector<PdfOp> ops = pdf.content(0);
    EXPECT_TRUE(CharSpacings(ops).empty());
    std::vector<std::string> expected = {"g", "BT", "Tf", "Tm", "Td", "Td", "Tj", "Tm", "Tf", "Td", "Tj", "ET"};
    EXPECT_EQ(OpNames(ops), expected);
    placed = PlacedText(ops);
    ASSERT_EQ(placed.size(), 2u);
    // -89.9 degrees, not -90: cos 0.0017453 is written as 0.00175.
    EXPECT_EQ(placed[0].bytes, "A");
    EXPECT_NEAR(placed[0].a, 0.00175, 1e-9);
    EXPECT_NEAR(placed[0].b, -1.0, 1e-9);
    EXPECT_NEAR(placed[0].c, 1.0, 1e-9);
    EXPECT_NEAR(placed[0].d, 0.00175, 1e-9);
    // The turned character is shown in the face's horizontal encoding, 本 in
    // its vertical one: two fonts of one face.
    std::map<std::string, vtest::PdfFont> fonts;
    for (const vtest::PdfFont& f : pdf.fonts(0))
        fonts[f.resource] = f;
    const vtest::PdfFont& turned = fonts[placed[0].font];
    const vtest::PdfFont& upright = fonts[placed[1].font];
    EXPECT_EQ(turned.base_font, "/MS-Mincho");
    EXPECT_EQ(turned.encoding, "/90ms-RKSJ-H");
    EXPECT_EQ(upright.base_font, "/MS-Mincho");
    EXPECT_EQ(upright.encoding, "/90ms-RKSJ-V");
    // First the point where the vertical encoding had A's vertical origin,
    // (141.73228, 806.45673), then the step back to its horizontal origin:
    // (-0.25, -0.88) times the size in the turned frame, from the glyph's
    // half width and the vertical origin the file declares (880).
    ASSERT_EQ(upright.dw2.size(), 2u);
    EXPECT_EQ(upright.dw2[0], 880);
    EXPECT_NEAR(ops[5].num(0), -0.25 * 28.346458, 1e-4);
    EXPECT_NEAR(ops[5].num(1), -0.88 * 28.346458, 1e-4);
    // The matrix as written holds five decimals, so a viewer places the
    // point within a hundredth of a point.
    std::pair<double, double> origin = TurnedOrigin(placed[0], 141.73228, 806.45673, 28.346458, upright.dw2[0]);
    EXPECT_NEAR(placed[0].x, origin.first, 0.01);
    EXPECT_NEAR(placed[0].y, origin.second, 0.01);
    // Then the identity again, and 本 one pitch lower.
    EXPECT_EQ(placed[1].bytes, vtest::Cp932("本"));
    EXPECT_EQ((std::vector<double>{placed[1].a, placed[1].b, placed[1].c, placed[1].d}),
              (std::vector<double>{1, 0, 0, 1}));
    EXPECT_NEAR(placed[1].x, 127.55905, 1e-4);
    EXPECT_NEAR(placed[1].y, 799.37012, 1e-4);
}

TEST_F(StringTest, EachRunOfAColumnSetsItsFontOnce)
{
    struct Case {
        std::string text;
        std::vector<std::string> encodings;  // of each Tf in order
    } cases[] = {
        {"日本", {"/90ms-RKSJ-V"}},
        {"AB", {"/90ms-RKSJ-H"}},  // no font of the vertical encoding at all
        {"12ｱｲ本", {"/90ms-RKSJ-H", "/90ms-RKSJ-V"}},
        {"第12期ｱｲ決算", {"/90ms-RKSJ-V", "/90ms-RKSJ-H", "/90ms-RKSJ-V", "/90ms-RKSJ-H", "/90ms-RKSJ-V"}},
    };
    for (const Case& c : cases) {
        PdfFile pdf = Render({Vertical(c.text).Line()});
        std::map<std::string, std::string> encodings;
        for (const vtest::PdfFont& f : pdf.fonts(0))
            encodings[f.resource] = f.encoding;
        std::vector<std::string> set;
        for (const PdfOp& op : pdf.content(0, "Tf")) {
            set.push_back(encodings[op.operands.at(0)]);
            EXPECT_NEAR(op.num(1), 28.346458, 1e-4) << c.text;
        }
        EXPECT_EQ(set, c.encodings) << c.text;
        EXPECT_EQ(pdf.fonts(0).size(), std::set<std::string>(set.begin(), set.end()).size()) << c.text;
    }
}

TEST_F(StringTest, ScaledColumnLosesItsScaleAfterTheFirstSingleByteCharacter)
{
    // Height 200 % across the column, width 50 % along it.
    Rec r = Vertical("本A本");
    r.height = "200";
    r.width = "50";
    std::vector<Placed> placed = PlacedText(Ops(r));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ((std::vector<double>{placed[0].a, placed[0].b, placed[0].c, placed[0].d}),
              (std::vector<double>{2, 0, 0, 0.5}));
    EXPECT_NEAR(placed[0].x, 113.38583, 1e-4);
    EXPECT_NEAR(placed[0].y, 813.54333, 1e-4);
    EXPECT_NEAR(placed[1].b, -1.0, 1e-9);  // turned, and never scaled
    std::pair<double, double> origin = TurnedOrigin(placed[1], 120.47244, 785.1969, 28.346458, 880);
    EXPECT_NEAR(placed[1].x, origin.first, 0.01);
    EXPECT_NEAR(placed[1].y, origin.second, 0.01);
    // Unscaled now; the steps stay scaled: half a pitch for the A.
    EXPECT_EQ((std::vector<double>{placed[2].a, placed[2].b, placed[2].c, placed[2].d}),
              (std::vector<double>{1, 0, 0, 1}));
    EXPECT_NEAR(placed[2].x, 113.38583, 1e-4);
    EXPECT_NEAR(placed[2].y, 792.28351, 1e-4);
}

TEST_F(StringTest, FaceNameChoosesTheFontAndDirectionKeywordTheWriting)
{
    struct Case {
        const char* face;
        const char* direction;
        const char* font;
        bool horizontal;
    } cases[] = {
        {"ＭＳ ゴシック", "PRN_HORIZONTAL", "MS-Gothic", true},
        {"@ＭＳ ゴシック", "PRN_HORIZONTAL", "MS-Gothic", true},  // "@" does not turn the text
        {"ＭＳ 明朝", "PRN_HORIZONTAL", "MS-Mincho", true},
        {"@ＭＳ 明朝", "PRN_VERTICAL", "MS-Mincho", false},
        {"ＭＳ ゴシック", "PRN_VERTICAL", "MS-Gothic", false},
        {"ＭＳゴシック", "PRN_HORIZONTAL", "MS-Mincho", true},    // no blank: another face
        {"ＭＳ　ゴシック", "PRN_HORIZONTAL", "MS-Mincho", true},  // full-width blank
        {"MS Gothic", "PRN_HORIZONTAL", "MS-Mincho", true},
        {"ＭＳ ゴシック ", "PRN_HORIZONTAL", "MS-Mincho", true},  // trailing blank is part of it
        {" ＭＳ ゴシック", "PRN_HORIZONTAL", "MS-Gothic", true},  // leading white space is skipped
        {"ＭＳ ゴシック", "prn_horizontal", "MS-Gothic", false},
        {"ＭＳ ゴシック", "PRN_HORIZONTALX", "MS-Gothic", false},
        {"ＭＳ ゴシック", "X", "MS-Gothic", false},
    };
    for (const Case& c : cases) {
        Rec r;
        r.face = c.face;
        r.direction = c.direction;
        PdfFile pdf = Render({r.Line()});
        // A column of ABCあいう has a font for each encoding, of the same face.
        std::vector<std::string> names(c.horizontal ? 1 : 2, std::string("/") + c.font);
        EXPECT_EQ(pdf.font_base_names(0), names) << c.face << " " << c.direction;
        // Only horizontal writing sets a character spacing.
        EXPECT_EQ(!CharSpacings(pdf.content(0)).empty(), c.horizontal) << c.face << " " << c.direction;
    }
}

TEST_F(StringTest, TextIsFilledInItsColourOrInBlack)
{
    Rec r;
    r.color = "255";
    std::vector<PdfOp> colour = Ops(r, 1);
    ASSERT_EQ(colour.front().op, "rg");
    EXPECT_EQ(colour.front().operands, (std::vector<std::string>{"1", "0", "0"}));
    std::vector<PdfOp> mono = Ops(r, 0);
    ASSERT_EQ(mono.front().op, "g");
    EXPECT_EQ(mono.front().num(0), 0.0);
}

TEST(StringSplitText, RunsAlternateAndKeepSecondBytesWithTheirCharacter)
{
    struct Case {
        std::string text;  // CP932
        std::vector<std::pair<int, std::string>> runs;
    } cases[] = {
        {vtest::Cp932("漢AB字"), {{1, vtest::Cp932("漢")}, {0, "AB"}, {1, vtest::Cp932("字")}}},
        {"\xb1\xb2", {{0, "\xb1\xb2"}}},  // half-width katakana are single bytes
        {"\x83\x5c", {{1, "\x83\x5c"}}},  // ソ: its second byte is a backslash
        {"\x81\x40"
         "a\x81\t",
         {{1, "\x81\x40"}, {0, "a"}, {1, "\x81\t"}}},  // even a tab
        {"", {}},
        // A lead byte that ends the text is no character: it is left out.
        {"A\x82", {{0, "A"}}},
        {vtest::Cp932("あ") + "\x82", {{1, vtest::Cp932("あ")}}},
        {"\x82", {}},
    };
    for (const Case& c : cases) {
        CPdfItemString::CStrPartArray parts;
        CPdfItemString::CStrPart stale;
        stale.m_strText = "stale";
        parts.Add(stale);
        CPdfItemString::SplitText(CString(c.text.data(), static_cast<int>(c.text.size())), parts);
        std::vector<std::pair<int, std::string>> runs;
        for (INT_PTR i = 0; i < parts.GetSize(); ++i)
            runs.emplace_back(parts[i].m_bDoubleByte, parts[i].m_strText.GetString());
        EXPECT_EQ(runs, c.runs) << ::testing::PrintToString(c.text);
    }
}

TEST_F(StringTest, LoneLeadByteAtTheEndIsNotDrawn)
{
    Rec h;
    h.text = "Aあ";
    Rec v = Vertical("本");
    PdfFile pdf =
        RenderRaw(RawLines({vtest::Cp932(kA4Y), vtest::Cp932(h.Line()) + "\x82", vtest::Cp932(v.Line()) + "\x82",
                            vtest::Cp932(v.Line().substr(0, v.Line().size() - v.text.size())) + "\x82"}));
    std::vector<Placed> placed = PlacedText(pdf.content(0));
    std::vector<std::string> shown;
    for (const Placed& p : placed)
        shown.push_back(p.bytes);
    EXPECT_EQ(shown, (std::vector<std::string>{"A", vtest::Cp932("あ"), vtest::Cp932("本")}));
}

TEST(StringParse, StoresEveryFieldConverted)
{
    Rec r;
    r.face = "ＭＳ 明朝";
    r.charset = "1";
    r.pitchKeyword = "PRN_PROP";
    r.size = "350.5";
    r.quality = "Q";
    r.height = "80.25";
    r.width = "-1e2";
    r.direction = "PRN_VERTICAL";
    r.pitch = "abc";  // no number: 0
    r.color = "16711680";
    r.x = "-100";
    r.y = "2e3";
    r.text = " 請求 書 ";  // blanks belong to the text
    std::string line = vtest::Cp932(r.Line());
    CPdfItemString item;
    ASSERT_EQ(item.Parse(line), 1);
    EXPECT_EQ(vtest::Utf8(item.GetFaceName().GetString()), "ＭＳ 明朝");
    EXPECT_EQ(item.GetCharSet(), "1");
    EXPECT_EQ(item.GetPitchKeyword(), "PRN_PROP");
    EXPECT_FLOAT_EQ(item.GetSize(), 350.5f * 2.8346457f / 100.0f);
    EXPECT_EQ(item.GetQuality(), "Q");
    EXPECT_EQ(item.GetHeightPercent(), 80.25f);
    EXPECT_EQ(item.GetWidthPercent(), -100.0f);
    EXPECT_EQ(item.GetDirection(), "PRN_VERTICAL");
    EXPECT_EQ(item.GetCharPitch(), 0.0f);
    EXPECT_EQ(item.GetColor(), 16711680);
    EXPECT_FLOAT_EQ(item.GetX(), -2.8346457f);
    EXPECT_FLOAT_EQ(item.GetY(), 56.692913f);
    EXPECT_EQ(vtest::Utf8(item.GetText().GetString()), " 請求 書 ");

    // A refused line leaves the values as they were.
    Rec bad = r;
    bad.size = "1e39";
    std::string badLine = vtest::Cp932(bad.Line());
    EXPECT_EQ(item.Parse(badLine), 0);
    EXPECT_EQ(item.Fault(), RecordFault::NotFinite);
    EXPECT_FLOAT_EQ(item.GetSize(), 350.5f * 2.8346457f / 100.0f);

    // The writer reads every ◆String into one item: read again, it holds
    // the new record's fields only, here the common texts and a shorter text.
    Rec common;
    common.text = "A";
    std::string commonLine = vtest::Cp932(common.Line());
    ASSERT_EQ(item.Parse(commonLine), 1);
    EXPECT_EQ(vtest::Utf8(item.GetFaceName().GetString()), "ＭＳ ゴシック");
    EXPECT_EQ(item.GetCharSet(), "128");
    EXPECT_EQ(item.GetPitchKeyword(), "PRN_FIX_FONT");
    EXPECT_EQ(item.GetQuality(), "PRN_HIGH");
    EXPECT_EQ(item.GetDirection(), "PRN_HORIZONTAL");
    EXPECT_EQ(item.GetText(), "A");
    EXPECT_EQ(item.GetColor(), 0);
}

std::string Repeat(const std::string& text, int nTimes)
{
    std::string out;
    for (int i = 0; i < nTimes; ++i)
        out += text;
    return out;
}

TEST_F(StringTest, MalformedRecordsAreDroppedWithTheirReason)
{
    auto with = [](std::string Rec::*field, const std::string& value) {
        Rec r;
        r.*field = value;
        return r.Line();
    };
    std::string long64(64, '9'), long63(63, '9');
    struct Case {
        std::string line;
        RecordFault fault;  // None: accepted
    } cases[] = {
        {with(&Rec::text, "A\tB"), RecordFault::WrongFieldCount},  // a tab in the text
        {with(&Rec::text, ""), RecordFault::EmptyText},
        {Rec().Line() + "\t", RecordFault::WrongFieldCount},  // fifteen fields
        {with(&Rec::text, " "), RecordFault::None},           // a blank is text
        // An empty face name would shift every later field: refused.
        {with(&Rec::face, ""), RecordFault::TooFewFields},
        {with(&Rec::face, "  "), RecordFault::TooFewFields},
        {"◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t500", RecordFault::TooFewFields},
        {with(&Rec::face, std::string(64, 'f')), RecordFault::FieldTooLong},
        {with(&Rec::face, std::string(63, 'f')), RecordFault::None},
        {with(&Rec::size, long64), RecordFault::FieldTooLong},
        {with(&Rec::y, long63), RecordFault::NotFinite},  // 63 digits: too large for a float
        // Each run of the text holds up to libharu's 65,535 bytes, in either
        // direction; the text may have any number of them.
        {with(&Rec::text, std::string(65535, 'T')), RecordFault::None},
        {with(&Rec::text, std::string(65536, 'T')), RecordFault::FieldTooLong},
        {with(&Rec::text, Repeat("あ", 32767) + "A"), RecordFault::None},  // CP932 bytes count
        {with(&Rec::text, Repeat("あ", 32768)), RecordFault::FieldTooLong},
        {with(&Rec::text, "A" + Repeat("あ", 32768)), RecordFault::FieldTooLong},  // the second run
        {with(&Rec::text, Repeat("あ", 32767) + std::string(65535, 'T') + "あ"), RecordFault::None},
        {Vertical(std::string(65536, 'T')).Line(), RecordFault::FieldTooLong},
        {Vertical(Repeat("T" + Repeat("あ", 4000), 20)).Line(), RecordFault::None},
        {with(&Rec::size, "1e39"), RecordFault::NotFinite},
        {with(&Rec::height, "1e40"), RecordFault::NotFinite},
        {with(&Rec::width, "-1e39"), RecordFault::NotFinite},
        {with(&Rec::x, "inf"), RecordFault::None},  // no decimal form: reads 0
        {with(&Rec::y, "1e-5000"), RecordFault::None},
        {with(&Rec::pitch, "3e38"), RecordFault::NotFinite},  // finite until made points
        {with(&Rec::x, "-1e39"), RecordFault::NotFinite},
        {with(&Rec::color, "99999999999"), RecordFault::None},  // saturates
    };
    for (const Case& c : cases) {
        log.drops.clear();
        Outcome o = Write(vtest::Lines({kA4Y, c.line}));
        EXPECT_EQ(o.result, 1) << c.line;
        std::vector<RecordFault> expected;
        if (c.fault != RecordFault::None)
            expected.push_back(c.fault);
        EXPECT_EQ(log.Faults(), expected) << c.line;
    }
}

TEST_F(StringTest, ATextOfManyRunsIsDrawnWholeWhateverItsLength)
{
    // 196,604 bytes: each run is one string libharu shows.
    Rec r;
    r.text = std::string(65535, 'A') + Repeat("あ", 32767) + std::string(65535, 'B');
    std::vector<Placed> placed = PlacedText(Ops(r));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].bytes, std::string(65535, 'A'));
    EXPECT_EQ(placed[1].bytes, vtest::Cp932(Repeat("あ", 32767)));
    EXPECT_EQ(placed[2].bytes, std::string(65535, 'B'));
    EXPECT_TRUE(log.drops.empty());
}

TEST_F(StringTest, LibharuLimitsEndTheWrite)
{
    struct Case {
        const char* size;
        const char* height;
        const char* width;
        const char* pitch;
        const char* text;
        uint32_t errorNo;  // 0: written
    } cases[] = {
        {"21166", "100", "100", "10583", "A", 0},       // 599.98 points
        {"21200", "100", "100", "10600", "A", 0x1050},  // 600.95 points: above 600
        {"0", "100", "100", "0", "A", 0x1050},
        {"-500", "100", "100", "-250", "A", 0x1050},
        {"500", "0", "100", "250", "A", 0x1039},  // a singular text matrix
        {"500", "100", "0", "250", "A", 0x1039},
        {"500", "0.0004", "100", "250", "A", 0x1039},  // written as 0: singular too
        {"500", "1e-40", "100", "250", "A", 0x1039},
        // Spacing from -30 to 300 points: half for single-byte runs, full
        // for double-byte runs. Size 3528 is 100 points: half is pitch - 50.
        {"3528", "100", "100", "705", "AB", 0x1056},    // half -30.02
        {"3528", "100", "100", "1059", "AB", 0},        // half -19.98
        {"3528", "100", "100", "1059", "Aあ", 0x1056},  // full -39.97
        {"500", "100", "100", "10590", "AB", 0},        // half 293.1
        {"500", "100", "100", "10590", "あ", 0x1056},   // full 586.2
        {"500", "100", "100", "10850", "A", 0x1056},    // half 300.5
    };
    for (const Case& c : cases) {
        Rec r;
        r.size = c.size;
        r.height = c.height;
        r.width = c.width;
        r.pitch = c.pitch;
        r.text = c.text;
        Outcome o = Write(vtest::Lines({kA4Y, r.Line()}));
        std::string what = std::string(c.size) + " " + c.height + " " + c.width + " " + c.pitch + " " + c.text;
        if (c.errorNo == 0) {
            EXPECT_EQ(o.result, 1) << what << " 0x" << std::hex << o.errorNo;
        } else {
            EXPECT_EQ(o.result, 0) << what;
            EXPECT_EQ(o.kind, 0) << what;
            EXPECT_EQ(o.errorNo, c.errorNo) << what << " 0x" << std::hex << o.errorNo;
        }
        // In a column the spacing plays no part.
        Rec v = r;
        v.direction = "PRN_VERTICAL";
        Outcome ov = Write(vtest::Lines({kA4Y, v.Line()}));
        uint32_t verticalError = c.errorNo == 0x1056 ? 0 : c.errorNo;
        EXPECT_EQ(ov.errorNo, verticalError) << "vertical " << what;
    }
}

TEST_F(StringTest, ExtremeNumbersNeverGiveABrokenPdf)
{
    // Finite values whose products overflow, or that libharu would divide
    // by: either the page is written and reads cleanly, or the write fails.
    const char* values[][6] = {
        // size, height, width, pitch, x, y
        {"1000", "3e38", "3e38", "1e38", "1e38", "1e38"},     {"1000", "3e38", "3e38", "-1e38", "-1e38", "-1e38"},
        {"1000", "-3e38", "3e38", "-1e38", "1e38", "-1e38"},  {"21000", "0.0006", "0.0006", "1e38", "1e38", "-1e38"},
        {"21000", "0.0006", "0.0006", "10", "-1e38", "1e38"}, {"21000", "3e38", "0.0006", "10", "1e30", "1e30"},
        {"1000", "1e-30", "1e-30", "500", "5000", "1000"},    {"1000", "100", "100", "500", "1e38", "-1e38"},
    };
    for (const char* direction : {"PRN_HORIZONTAL", "PRN_VERTICAL"}) {
        for (const auto& v : values) {
            Rec r;
            r.size = v[0];
            r.height = v[1];
            r.width = v[2];
            r.pitch = v[3];
            r.x = v[4];
            r.y = v[5];
            r.direction = direction;
            r.text = "A本ｱ1";
            Outcome o = Write(vtest::Lines({kA4Y, r.Line()}));
            std::string what = r.Line();
            if (o.result == 1) {
                PdfFile pdf(out);
                pdf.content(0);
                EXPECT_TRUE(pdf.warnings().empty()) << vtest::Utf8(what) << ": " << pdf.warnings().front();
            } else {
                EXPECT_EQ(o.kind, 0) << vtest::Utf8(what);
            }
        }
    }
}

std::string Trim(const std::string& s)
{
    const char* ws = " \t\r\n\f";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The characters of a UTF-8 text without white space, sorted.
std::vector<std::string> SortedCharacters(const std::string& utf8)
{
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::string ch = utf8.substr(i, n);
        if (Trim(ch) == ch)
            chars.push_back(ch);
        i += n;
    }
    std::sort(chars.begin(), chars.end());
    return chars;
}

// The text without any white space.
std::string WithoutSpace(const std::string& utf8)
{
    std::string out;
    for (char c : utf8) {
        if (Trim(std::string(1, c)) == std::string(1, c))
            out += c;
    }
    return out;
}

TEST_F(StringTest, PopplerExtractsMixedJapaneseTextAndListsBothFonts)
{
    // Horizontal lines and vertical columns, each in its own area of the
    // page: (x, y, width, height) in points from the top left corner.
    enum Order {
        kInOrder,      // poppler's reading order is the text's
        kRunsInOrder,  // each run in order, but poppler orders the runs its own way
    };
    struct Piece {
        Rec rec;
        double area[4];
        Order order;
    };
    std::vector<Piece> pieces;
    {
        Rec r;
        r.text = "請求書No.1234 ｾｲｷｭｳｼｮ 合計";
        pieces.push_back({r, {0, 45, 595, 35}, kInOrder});
        r.face = "ＭＳ 明朝";
        r.y = "4000";
        r.text = "ひらがな・カタカナ・ABC・ｶﾀｶﾅ";
        pieces.push_back({r, {0, 100, 595, 35}, kInOrder});
        Rec v = Vertical("日本語の縦書きです");
        v.x = "15000";
        v.y = "6000";
        v.size = "700";
        v.pitch = "350";
        pieces.push_back({v, {390, 150, 60, 300}, kInOrder});
        // Turned characters read down the column.
        v.x = "12000";
        v.text = "No.12ABCｱｲｳ";
        pieces.push_back({v, {305, 150, 60, 300}, kInOrder});
        v.x = "9000";
        v.text = "電話番号0312345678";
        pieces.push_back({v, {220, 150, 60, 300}, kInOrder});
        // poppler puts the box of a glyph in vertical writing one em above
        // the glyph, so its layout takes runs of turned characters for
        // lines of their own.
        v.face = "ＭＳ ゴシック";
        v.x = "18000";
        v.text = "第12期ｱｲ決算";
        pieces.push_back({v, {480, 150, 60, 300}, kRunsInOrder});
    }
    std::vector<std::string> records;
    for (const Piece& p : pieces)
        records.push_back(p.rec.Line());
    Render(records);

    for (const Piece& p : pieces) {
        // The record's own text, turned back from CP932.
        std::string expected = vtest::Utf8(vtest::Cp932(p.rec.text));
        std::vector<std::string> area = {"-x", std::to_string(int(p.area[0])), "-y", std::to_string(int(p.area[1])),
                                         "-W", std::to_string(int(p.area[2])), "-H", std::to_string(int(p.area[3]))};
        std::vector<std::string> argv = {VTEST_PDFTOTEXT, "-enc", "UTF-8"};
        argv.insert(argv.end(), area.begin(), area.end());
        argv.insert(argv.end(), {out, "-"});
        int status = 0;
        std::string text = vtest::RunTool(argv, &status);
        ASSERT_EQ(status, 0);
        bool bVertical = p.rec.direction != "PRN_HORIZONTAL";
        if (!bVertical)
            EXPECT_EQ(Trim(text), expected);
        else if (p.order == kInOrder)
            EXPECT_EQ(WithoutSpace(text), WithoutSpace(expected)) << text;
        else
            EXPECT_EQ(SortedCharacters(text), SortedCharacters(expected)) << text;

        // In the order of the content stream, every column reads in order.
        if (bVertical) {
            argv.insert(argv.begin() + 1, "-raw");
            std::string raw = vtest::RunTool(argv, &status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(WithoutSpace(raw), WithoutSpace(expected)) << raw;
        }
    }

    int status = 0;
    std::string fonts = vtest::RunTool({VTEST_PDFFONTS, out}, &status);
    ASSERT_EQ(status, 0);
    std::vector<std::pair<std::string, std::string>> listed;  // name and encoding
    std::size_t lineStart = 0;
    for (int row = 0; lineStart < fonts.size(); ++row) {
        std::size_t end = fonts.find('\n', lineStart);
        std::string line = fonts.substr(lineStart, end - lineStart);
        lineStart = end == std::string::npos ? fonts.size() : end + 1;
        if (row < 2)
            continue;  // the header and its rule
        std::istringstream in(line);
        std::string name, type1, type2, type3, encoding;  // the type is "CID Type 0"
        if (in >> name >> type1 >> type2 >> type3 >> encoding)
            listed.emplace_back(name, encoding);
    }
    std::sort(listed.begin(), listed.end());
    std::vector<std::pair<std::string, std::string>> expectedFonts = {{"MS-Gothic", "90ms-RKSJ-H"},
                                                                      {"MS-Gothic", "90ms-RKSJ-V"},
                                                                      {"MS-Mincho", "90ms-RKSJ-H"},
                                                                      {"MS-Mincho", "90ms-RKSJ-V"}};
    EXPECT_EQ(listed, expectedFonts) << fonts;
}

// How the columns were drawn before turned characters took the horizontal
// encoding: every character in the vertical encoding, a turned one shown
// from the point where that encoding had its vertical origin. With
// bHorizontalAtPoint the turned characters are shown in the horizontal
// encoding from that same point instead, with no step back to their
// horizontal origin. Written with libharu directly, in the renderer's
// single-precision steps, on an A4 portrait page in black.
void WriteColumnsInOneEncoding(const std::string& path, const std::vector<Rec>& columns, bool bHorizontalAtPoint)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    ASSERT_NE(doc, nullptr);
    HPDF_UseJPEncodings(doc);
    HPDF_UseJPFonts(doc);
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetHeight(page, TenthsToPoints(2970.0f));
    HPDF_Page_SetWidth(page, TenthsToPoints(2100.0f));
    const float fPageHeight = HPDF_Page_GetHeight(page);
    const float fTurn = -1.5690510f;
    const float fCos = static_cast<float>(std::cos(static_cast<double>(fTurn)));
    const float fSin = static_cast<float>(std::sin(static_cast<double>(fTurn)));
    for (const Rec& r : columns) {
        float s, p, h, w, x, yTop;
        ASSERT_TRUE(ReadLength(r.size, s) && ReadLength(r.pitch, p) && ReadFloat(r.height, h) &&
                    ReadFloat(r.width, w) && ReadLength(r.x, x) && ReadLength(r.y, yTop));
        const char* pszFont = r.face == "ＭＳ ゴシック" ? "MS-Gothic" : "MS-Mincho";
        HPDF_Font vertical = HPDF_GetFont(doc, pszFont, "90ms-RKSJ-V");
        HPDF_Font horizontal = HPDF_GetFont(doc, pszFont, "90ms-RKSJ-H");
        const float ca = s * (w / 100.0f);
        const float cb = (h / 100.0f) * s;
        const float x0 = x - cb * 0.5f;
        const float fSingleStep = ca + (w / 100.0f) * (p - s);
        const float fDoubleStep = ca + (w / 100.0f) * ((p - s * 0.5f) * 2.0f);
        float y = fPageHeight - yTop;
        HPDF_Page_SetGrayFill(page, 0.0f);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, vertical, s);
        if (h != 100.0f || w != 100.0f)
            HPDF_Page_SetTextMatrix(page, h / 100.0f, 0.0f, 0.0f, w / 100.0f, 0.0f, 0.0f);
        const std::string text = vtest::Cp932(r.text);
        for (std::size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
                HPDF_Page_TextOut(page, x0, y, text.substr(i, 2).c_str());
                y = y - fDoubleStep;
                i += 2;
            } else {
                if (bHorizontalAtPoint)
                    HPDF_Page_SetFontAndSize(page, horizontal, s);
                HPDF_Page_SetTextMatrix(page, fCos, fSin, -fSin, fCos, 0.0f, 0.0f);
                HPDF_Page_TextOut(page, x0 + ca * 0.5f, y - cb * 0.25f, text.substr(i, 1).c_str());
                HPDF_Page_SetTextMatrix(page, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
                if (bHorizontalAtPoint)
                    HPDF_Page_SetFontAndSize(page, vertical, s);
                y = y - fSingleStep;
                i += 1;
            }
        }
        HPDF_Page_EndText(page);
    }
    EXPECT_EQ(HPDF_GetError(doc), static_cast<HPDF_STATUS>(HPDF_OK));
    HPDF_SaveToFile(doc, path.c_str());
    HPDF_Free(doc);
}

// The grey values of a binary PGM file (P5, 8 bits).
struct Gray {
    int width = 0, height = 0;
    std::string pixels;
};

Gray ReadPgm(const std::string& path)
{
    std::istringstream in(vtest::ReadFile(path));
    std::string magic;
    int maxValue = 0;
    Gray g;
    in >> magic >> g.width >> g.height >> maxValue;
    in.get();  // the one white-space byte before the pixels
    if (magic != "P5" || maxValue != 255 || g.width <= 0 || g.height <= 0)
        throw std::runtime_error(path + " is no 8-bit PGM file");
    g.pixels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    in.read(&g.pixels[0], static_cast<std::streamsize>(g.pixels.size()));
    if (in.gcount() != static_cast<std::streamsize>(g.pixels.size()))
        throw std::runtime_error(path + " is cut short");
    return g;
}

// Pixels of a darker than middle grey.
long DarkPixels(const Gray& a)
{
    long n = 0;
    for (char c : a.pixels)
        n += static_cast<unsigned char>(c) < 128;
    return n;
}

// Pixels whose grey differs by half the range or more: edges shaded
// otherwise by anti-aliasing do not count, a glyph drawn elsewhere does.
long DifferentPixels(const Gray& a, const Gray& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += std::abs(static_cast<unsigned char>(a.pixels[i]) - static_cast<unsigned char>(b.pixels[i])) >= 128;
    return n;
}

TEST_F(StringTest, TurnedCharactersLookAsInTheVerticalEncoding)
{
    std::vector<Rec> columns;
    {
        Rec v = Vertical("電話番号　03-0000-1234（変更なし）");
        v.size = "520";
        v.pitch = "260";
        v.x = "17000";
        columns.push_back(v);
        v.face = "ＭＳ ゴシック";
        v.x = "14000";
        v.text = "令和6年12月ｶﾞｲﾄﾞ No.7";
        columns.push_back(v);
        // Scaled: the first turned character ends the scale.
        v.x = "11000";
        v.height = "200";
        v.width = "50";
        v.text = "本A本Bｱ";
        columns.push_back(v);
        v = Vertical("ABC123ｱｲｳ");
        v.x = "7000";
        v.size = "1400";
        v.pitch = "700";
        columns.push_back(v);
    }
    std::vector<std::string> lines = {kA4Y};
    for (const Rec& r : columns)
        lines.push_back(r.Line());
    ASSERT_EQ(Write(vtest::Lines(lines)).result, 1);
    const std::string reference = dir.file("reference.pdf");
    const std::string naive = dir.file("naive.pdf");
    WriteColumnsInOneEncoding(reference, columns, false);
    WriteColumnsInOneEncoding(naive, columns, true);

    // Each renderer draws the page at 150 dots per inch in grey.
    struct Renderer {
        const char* name;
        std::vector<std::string> (*args)(const std::string& pdf, const std::string& pgm);
    } renderers[] = {
        {"pdftoppm",
         [](const std::string& pdf, const std::string& pgm) {
             return std::vector<std::string>{
                 VTEST_PDFTOPPM, "-r", "150", "-gray", "-singlefile", pdf, pgm.substr(0, pgm.size() - 4)};
         }},
        {"mutool",
         [](const std::string& pdf, const std::string& pgm) {
             return std::vector<std::string>{VTEST_MUTOOL, "draw", "-q", "-r", "150", "-c", "gray", "-o", pgm, pdf};
         }},
    };
    for (const Renderer& renderer : renderers) {
        auto Render = [&](const std::string& pdf) {
            std::string pgm = pdf.substr(0, pdf.size() - 4) + "-" + renderer.name + ".pgm";
            int status = 0;
            vtest::RunTool(renderer.args(pdf, pgm), &status, dir.file("renderer.err"));
            EXPECT_EQ(status, 0) << renderer.name << " " << pdf;
            return ReadPgm(pgm);
        };
        Gray before = Render(reference);
        Gray now = Render(out);
        Gray wrong = Render(naive);
        long nDark = DarkPixels(before);
        EXPECT_GT(nDark, 5000) << renderer.name << ": the text is drawn";
        EXPECT_LE(DifferentPixels(now, before), nDark / 100) << renderer.name;
        // The comparison does see turned characters drawn elsewhere.
        EXPECT_GT(DifferentPixels(wrong, before), nDark / 10) << renderer.name;
    }
}

}  // namespace
