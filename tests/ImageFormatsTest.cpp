// The image formats of ◆BMPImage records as a viewer shows them: JPEG, PNG
// and Windows BMP files made here are drawn over a black box, each page is
// rendered by poppler and by MuPDF, and the colours of the four quadrants of
// each image are compared. Also: one image object per file, the size cap,
// and a file swapped for a FIFO while documents are written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <vellpdf/VellPDFTools.h>

#include "ImageFiles.h"
#include "PdfFile.h"
#include "Raster.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"

namespace {

using vtest::BmpLayout;
using vtest::kA4Y;
using vtest::PdfFile;
using vtest::PngColour;
using vtest::PngLayout;
using vtest::Rgba;

// A black box under the right half of the image, which covers 20..100 mm
// from the left and from the top.
const char* const kBlackBox = "◆Box\t6000\t1000\t11000\t11000\tPRN_SOLID\tPRN_THIN\t0\t0\t100";
const int kSide = 16;  // pixels of every test image, each way

std::string ImageRecord(const std::string& name, const std::string& x = "2000", const std::string& y = "2000",
                        const std::string& side = "8000")
{
    return "◆BMPImage\t" + name + "\t" + x + "\t" + y + "\t" + side + "\t" + side;
}

double Points(double millimetres)
{
    return millimetres * 72.0 / 25.4;
}

// Quadrant colours of the test images, and what the page shows of them.
const Rgba kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255}, kBlue{0, 0, 255, 255}, kMauve{128, 64, 192, 255};
const Rgba kClear{255, 255, 255, 0}, kHalfMauve{128, 64, 192, 128};
const vtest::Rgb kOpaque[4] = {{255, 0, 0}, {255, 255, 255}, {0, 0, 255}, {128, 64, 192}};
// Over the black box: the clear quadrant shows black, the half one half.
const vtest::Rgb kBlended[4] = {{255, 0, 0}, {0, 0, 0}, {0, 0, 255}, {64, 32, 96}};
const vtest::Rgb kKeyed[4] = {{255, 0, 0}, {0, 0, 0}, {0, 0, 255}, {128, 64, 192}};

vtest::PixelFn Colours()
{
    return vtest::Quadrants(kSide, kSide, kRed, kWhite, kBlue, kMauve);
}

vtest::PixelFn ColoursWithAlpha()
{
    return vtest::Quadrants(kSide, kSide, kRed, kClear, kBlue, kHalfMauve);
}

Rgba Grey(uint8_t v, uint8_t a = 255)
{
    return {v, v, v, a};
}

vtest::PixelFn Greys()
{
    return vtest::Quadrants(kSide, kSide, Grey(0), Grey(255), Grey(170), Grey(85));
}

const vtest::Rgb kGreys[4] = {{0, 0, 0}, {255, 255, 255}, {170, 170, 170}, {85, 85, 85}};
const vtest::Rgb kGreysKeyed[4] = {{0, 0, 0}, {0, 0, 0}, {170, 170, 170}, {85, 85, 85}};

struct FormatCase {
    std::string name;  // the file's name; never its format
    std::string bytes;
    const vtest::Rgb* expected;
    int tolerance;
    bool softMask;  // the image carries an /SMask
};

std::vector<FormatCase> Cases()
{
    using vtest::JpegColour;
    using vtest::JpegFile;
    using vtest::PngFile;
    std::vector<FormatCase> cases;
    auto png = [](PngColour colour, int depth, bool interlaced = false, bool transparency = false) {
        PngLayout layout;
        layout.colour = colour;
        layout.bitDepth = depth;
        layout.interlaced = interlaced;
        layout.transparency = transparency;
        layout.transparentKey = kWhite;
        return layout;
    };
    auto bmp = [](int bits, bool topDown = false, int header = 40, bool bitFields = false) {
        BmpLayout layout;
        layout.bitCount = bits;
        layout.topDown = topDown;
        layout.headerSize = header;
        layout.bitFields = bitFields;
        return layout;
    };

    cases.push_back({"jpeg-rgb.img", JpegFile(kSide, kSide, JpegColour::Rgb, false, Colours()), kOpaque, 16, false});
    cases.push_back(
        {"jpeg-progressive.img", JpegFile(kSide, kSide, JpegColour::Rgb, true, Colours()), kOpaque, 16, false});
    cases.push_back({"jpeg-grey.img", JpegFile(kSide, kSide, JpegColour::Grey, true, Greys()), kGreys, 8, false});
    // Viewers convert CMYK by formulas of their own (poppler draws full cyan
    // and magenta as 46 49 145): near enough to tell inverted ink apart,
    // which is off by 255.
    cases.push_back({"jpeg-cmyk.img", JpegFile(kSide, kSide, JpegColour::Cmyk, false, Colours()), kOpaque, 120, false});

    cases.push_back({"png-rgb.img", PngFile(kSide, kSide, png(PngColour::Rgb, 8), Colours()), kOpaque, 2, false});
    cases.push_back({"png-rgb16.img", PngFile(kSide, kSide, png(PngColour::Rgb, 16), Colours()), kOpaque, 2, false});
    cases.push_back(
        {"png-rgba.img", PngFile(kSide, kSide, png(PngColour::Rgba, 8), ColoursWithAlpha()), kBlended, 3, true});
    cases.push_back({"png-rgba16-interlaced.img",
                     PngFile(kSide, kSide, png(PngColour::Rgba, 16, true), ColoursWithAlpha()), kBlended, 3, true});
    cases.push_back(
        {"png-rgb-interlaced.img", PngFile(kSide, kSide, png(PngColour::Rgb, 8, true), Colours()), kOpaque, 2, false});
    cases.push_back(
        {"png-rgb-key.img", PngFile(kSide, kSide, png(PngColour::Rgb, 8, false, true), Colours()), kKeyed, 2, true});
    for (int depth : {2, 4, 8, 16})
        cases.push_back({"png-grey" + std::to_string(depth) + ".img",
                         PngFile(kSide, kSide, png(PngColour::Grey, depth), Greys()), kGreys, 2, false});
    cases.push_back({"png-grey-key.img", PngFile(kSide, kSide, png(PngColour::Grey, 8, false, true), Greys()),
                     kGreysKeyed, 2, true});
    for (int depth : {8, 16}) {
        auto greyAlpha = vtest::Quadrants(kSide, kSide, Grey(0), Grey(255, 0), Grey(170), Grey(170, 128));
        static const vtest::Rgb kGreyBlended[4] = {{0, 0, 0}, {0, 0, 0}, {170, 170, 170}, {85, 85, 85}};
        cases.push_back({"png-grey-alpha" + std::to_string(depth) + ".img",
                         PngFile(kSide, kSide, png(PngColour::GreyAlpha, depth), greyAlpha), kGreyBlended, 3, true});
    }
    for (int depth : {2, 4, 8})
        cases.push_back({"png-palette" + std::to_string(depth) + ".img",
                         PngFile(kSide, kSide, png(PngColour::Palette, depth), Colours()), kOpaque, 2, false});
    cases.push_back({"png-palette-alpha.img",
                     PngFile(kSide, kSide, png(PngColour::Palette, 4, true, true), ColoursWithAlpha()), kBlended, 3,
                     true});

    // BMP: 16-bit samples have 5 or 6 bits per colour.
    cases.push_back({"bmp24.img", BmpFile(kSide, kSide, bmp(24), Colours()), kOpaque, 0, false});
    cases.push_back({"bmp24-top-down.img", BmpFile(kSide, kSide, bmp(24, true), Colours()), kOpaque, 0, false});
    cases.push_back({"bmp24-os2.img", BmpFile(kSide, kSide, bmp(24, false, 12), Colours()), kOpaque, 0, false});
    cases.push_back({"bmp8-os2.img", BmpFile(kSide, kSide, bmp(8, false, 12), Colours()), kOpaque, 0, false});
    for (int bits : {4, 8})
        cases.push_back(
            {"bmp" + std::to_string(bits) + ".img", BmpFile(kSide, kSide, bmp(bits), Colours()), kOpaque, 0, false});
    cases.push_back({"bmp8-top-down-v5.img", BmpFile(kSide, kSide, bmp(8, true, 124), Colours()), kOpaque, 0, false});
    cases.push_back({"bmp16.img", BmpFile(kSide, kSide, bmp(16), Colours()), kOpaque, 6, false});
    BmpLayout rgb565 = bmp(16, false, 40, true);
    rgb565.masks[0] = 0xF800;
    rgb565.masks[1] = 0x07E0;
    rgb565.masks[2] = 0x001F;
    cases.push_back({"bmp16-565.img", BmpFile(kSide, kSide, rgb565, Colours()), kOpaque, 6, false});
    cases.push_back({"bmp32.img", BmpFile(kSide, kSide, bmp(32), Colours()), kOpaque, 0, false});
    BmpLayout withAlpha = bmp(32);
    withAlpha.alpha = true;
    cases.push_back({"bmp32-alpha.img", BmpFile(kSide, kSide, withAlpha, ColoursWithAlpha()), kBlended, 3, true});
    BmpLayout v5 = bmp(32, true, 124, true);
    v5.alpha = true;
    v5.masks[0] = 0x000000FF;  // RGBA in byte order, unlike the default
    v5.masks[1] = 0x0000FF00;
    v5.masks[2] = 0x00FF0000;
    v5.masks[3] = 0xFF000000;
    cases.push_back({"bmp32-v5-fields.img", BmpFile(kSide, kSide, v5, ColoursWithAlpha()), kBlended, 3, true});
    return cases;
}

// 1-bit files hold two colours only.
std::vector<FormatCase> TwoColourCases()
{
    static const vtest::Rgb kTwo[4] = {{0, 0, 255}, {255, 255, 255}, {255, 255, 255}, {0, 0, 255}};
    static const vtest::Rgb kTwoGreys[4] = {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}};
    auto two = vtest::Quadrants(kSide, kSide, kBlue, kWhite, kWhite, kBlue);
    auto twoGreys = vtest::Quadrants(kSide, kSide, Grey(0), Grey(255), Grey(255), Grey(0));
    PngLayout grey1;
    grey1.colour = PngColour::Grey;
    grey1.bitDepth = 1;
    PngLayout palette1 = grey1;
    palette1.colour = PngColour::Palette;
    BmpLayout bmp1;
    bmp1.bitCount = 1;
    return {{"png-grey1.img", vtest::PngFile(kSide, kSide, grey1, twoGreys), kTwoGreys, 2, false},
            {"png-palette1.img", vtest::PngFile(kSide, kSide, palette1, two), kTwo, 2, false},
            {"bmp1.img", vtest::BmpFile(kSide, kSide, bmp1, two), kTwo, 0, false}};
}

TEST(ImageFormats, EveryFormatDrawsItsPixelsInPopplerAndMuPdf)
{
    vtest::TempDir dir;
    std::vector<FormatCase> cases = Cases();
    for (FormatCase& c : TwoColourCases())
        cases.push_back(std::move(c));
    std::vector<std::string> lines;
    for (const FormatCase& c : cases) {
        vtest::WriteFile(dir.file(c.name), c.bytes);
        lines.insert(lines.end(), {kA4Y, kBlackBox, ImageRecord(dir.file(c.name))});
    }
    const std::string out = dir.file("formats.pdf");
    CPDFWriter writer;
    ASSERT_EQ(writer.Write(vtest::Lines(lines), out.c_str(), {}, vtest::ColorOptions(1)), 1)
        << writer.GetFailureReason();
    PdfFile pdf(out);
    ASSERT_EQ(pdf.page_count(), static_cast<int>(cases.size()));

    // The quadrant centres, in points from the top-left corner of the page.
    const double centres[4][2] = {{40, 40}, {80, 40}, {40, 80}, {80, 80}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const FormatCase& c = cases[i];
        const int page = static_cast<int>(i);
        std::vector<vtest::PdfImage> images = pdf.images(page);
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(images[0].width, kSide) << c.name;
        EXPECT_EQ(images[0].bits, 8) << c.name;  // 16-bit samples reduced
        EXPECT_EQ(images[0].smask != 0, c.softMask) << c.name;
        for (vtest::Renderer renderer : {vtest::Renderer::Poppler, vtest::Renderer::MuPdf}) {
            vtest::Raster raster(renderer, out, page, 36, dir.path());
            for (int q = 0; q < 4; ++q) {
                vtest::Rgb got = raster.at(Points(centres[q][0]), Points(centres[q][1]));
                const vtest::Rgb& want = c.expected[q];
                EXPECT_TRUE(std::abs(got.r - want.r) <= c.tolerance && std::abs(got.g - want.g) <= c.tolerance &&
                            std::abs(got.b - want.b) <= c.tolerance)
                    << c.name << " in " << vtest::RendererName(renderer) << ", quadrant " << q << ": got " << got.r
                    << " " << got.g << " " << got.b << ", want " << want.r << " " << want.g << " " << want.b;
            }
        }
    }
}

// A seal of half-transparent red over a line of text: the text shows
// through, dark red where it lies, pale red around it.
TEST(ImageFormats, ARedSealOverTextShowsTheTextThroughIt)
{
    vtest::TempDir dir;
    PngLayout layout;
    layout.colour = PngColour::Rgba;
    const Rgba seal{255, 0, 0, 128};
    vtest::WriteFile(dir.file("seal.png"),
                     vtest::PngFile(8, 8, layout, vtest::Quadrants(8, 8, seal, seal, seal, seal)));
    // "■" 30 mm high at 20 mm from the left and the top, the seal over it.
    const std::string text = "◆String	ＭＳ ゴシック	128	PRN_FIX_FONT	3000	PRN_HIGH	100	"
                             "100	PRN_HORIZONTAL	1500	0	"
                             "2000	2000	■";
    const std::string out = dir.file("seal.pdf");
    CPDFWriter writer;
    ASSERT_EQ(writer.Write(vtest::Lines({kA4Y, text, ImageRecord(dir.file("seal.png"), "1000", "1000", "6000")}),
                           out.c_str(), {}, vtest::ColorOptions(1)),
              1)
        << writer.GetFailureReason();
    for (vtest::Renderer renderer : {vtest::Renderer::Poppler, vtest::Renderer::MuPdf}) {
        vtest::Raster raster(renderer, out, 0, 36, dir.path());
        vtest::Rgb glyph = raster.at(Points(35), Points(35)), around = raster.at(Points(62), Points(62));
        EXPECT_TRUE(std::abs(glyph.r - 128) <= 3 && glyph.g <= 3 && glyph.b <= 3)
            << vtest::RendererName(renderer) << ": " << glyph.r << " " << glyph.g << " " << glyph.b;
        EXPECT_TRUE(around.r >= 252 && std::abs(around.g - 127) <= 3 && std::abs(around.b - 127) <= 3)
            << vtest::RendererName(renderer) << ": " << around.r << " " << around.g << " " << around.b;
    }
}

TEST(ImageFormats, DecodedSamplesReachThePdfExactly)
{
    vtest::TempDir dir;
    // Every pixel different: a gradient, so that a row or sample out of
    // place shows.
    auto gradient = [](int x, int y) {
        return Rgba{static_cast<uint8_t>(x * 13), static_cast<uint8_t>(y * 17), static_cast<uint8_t>(x * y),
                    static_cast<uint8_t>(255 - x - y)};
    };
    const int w = 13, h = 7;
    PngLayout rgba16;
    rgba16.colour = PngColour::Rgba;
    rgba16.bitDepth = 16;
    rgba16.interlaced = true;
    BmpLayout bottomUp;
    bottomUp.bitCount = 32;
    bottomUp.alpha = true;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"png", vtest::PngFile(w, h, rgba16, gradient)},
        {"bmp", vtest::BmpFile(w, h, bottomUp, gradient)},
    };
    for (const Case& c : cases) {
        std::string name = dir.file(c.name);
        vtest::WriteFile(name, c.bytes);
        std::string out = dir.file(std::string(c.name) + ".pdf");
        CPDFWriter writer;
        ASSERT_EQ(writer.Write(vtest::Lines({kA4Y, ImageRecord(name)}), out.c_str(), {}, vtest::ColorOptions(1)), 1)
            << writer.GetFailureReason();
        PdfFile pdf(out);
        std::vector<vtest::PdfImage> images = pdf.images(0);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].colour_space, "/DeviceRGB") << c.name;
        EXPECT_EQ(images[0].filter, "/FlateDecode") << c.name;
        ASSERT_NE(images[0].smask, 0) << c.name;
        std::string rgb = pdf.stream_data(images[0].object), alpha = pdf.stream_data(images[0].smask);
        std::string wantRgb, wantAlpha;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Rgba p = gradient(x, y);
                wantRgb += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
                wantAlpha += static_cast<char>(p.a);
            }
        }
        EXPECT_EQ(rgb, wantRgb) << c.name;
        EXPECT_EQ(alpha, wantAlpha) << c.name;
    }
}

TEST(ImageFormats, JpegFilesAreEmbeddedAsTheyAre)
{
    vtest::TempDir dir;
    std::string jpeg = vtest::JpegFile(kSide, kSide, vtest::JpegColour::Rgb, true, Colours());
    vtest::WriteFile(dir.file("a.jpg"), jpeg);
    std::string out = dir.file("out.pdf");
    CPDFWriter writer;
    ASSERT_EQ(
        writer.Write(vtest::Lines({kA4Y, ImageRecord(dir.file("a.jpg"))}), out.c_str(), {}, vtest::ColorOptions(1)), 1);
    PdfFile pdf(out);
    std::vector<vtest::PdfImage> images = pdf.images(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].filter, "/DCTDecode");
    EXPECT_EQ(pdf.stream_data(images[0].object), jpeg);
}

// Names of one file, and the same bytes in another file: each distinct file
// is one image object, drawn by every record with its own placement.
TEST(ImageFormats, OneImageObjectPerFileAndOneDrawPerRecord)
{
    vtest::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int objectsPerImage;  // with its soft mask
    } cases[] = {
        {"logo.jpg", vtest::JpegFile(kSide, kSide, vtest::JpegColour::Rgb, false, Colours()), 1},
        {"seal.png", vtest::PngFile(kSide, kSide, PngLayout{PngColour::Rgba, 8, false, false, {}}, ColoursWithAlpha()),
         2},
        {"logo.bmp", vtest::BmpFile(kSide, kSide, BmpLayout{}, Colours()), 1},
    };
    for (const Case& c : cases) {
        std::string name = dir.file(c.name), copy = dir.file(std::string("copy-") + c.name);
        vtest::WriteFile(name, c.bytes);
        vtest::WriteFile(copy, c.bytes);
        ASSERT_EQ(symlink(name.c_str(), dir.file(std::string("link-") + c.name).c_str()), 0);
        std::vector<std::string> lines = {
            kA4Y,
            ImageRecord(name, "1000", "1000", "2000"),
            ImageRecord(dir.file(std::string("link-") + c.name), "5000", "1000", "3000"),
            kA4Y,
            ImageRecord(dir.path() + "/./" + c.name, "1000", "9000", "4000"),
            ImageRecord(copy),
        };
        std::string out = dir.file("out.pdf");
        CPDFWriter writer;
        ASSERT_EQ(writer.Write(vtest::Lines(lines), out.c_str(), {}, vtest::ColorOptions(1)), 1)
            << c.name << ": " << writer.GetFailureReason();
        PdfFile pdf(out);
        EXPECT_EQ(pdf.image_object_count(), 2 * c.objectsPerImage) << c.name;  // the file and its copy
        std::vector<vtest::PdfImage> first = pdf.images(0), second = pdf.images(1);
        ASSERT_EQ(first.size(), 1u) << c.name;
        ASSERT_EQ(second.size(), 2u) << c.name;
        EXPECT_TRUE(second[0].object == first[0].object || second[1].object == first[0].object) << c.name;
        EXPECT_NE(second[0].object, second[1].object) << c.name;
        // Every record writes its own placement and draw.
        std::vector<vtest::PdfOp> cm = pdf.content(0, "cm");
        ASSERT_EQ(cm.size(), 2u) << c.name;
        EXPECT_EQ(pdf.content(0, "Do").size(), 2u) << c.name;
        EXPECT_EQ(pdf.content(0, "Do")[0].operands, pdf.content(0, "Do")[1].operands) << c.name;
        EXPECT_NEAR(cm[0].num(0), Points(20), 1e-3) << c.name;
        EXPECT_NEAR(cm[1].num(0), Points(30), 1e-3) << c.name;
        EXPECT_EQ(pdf.content(1, "Do").size(), 2u) << c.name;
    }
}

struct ToolsOutcome {
    int written;
    std::string code;
    std::string reason;
    long line;
};

ToolsOutcome WriteWithTools(const std::string& out, const std::vector<std::string>& lines,
                            const VellPDFToolsOptions* options)
{
    VellPDFToolsResult result;
    VellPDFToolsWriteEx(1, out.c_str(), vtest::Lines(lines), VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, options,
                        &result);
    return {result.nWritten, result.pszCode, result.szReason, result.nFailedLineIndex};
}

TEST(ImageFormats, TheSizeCapCountsTheFileAndItsDecodedPixels)
{
    vtest::TempDir dir;
    const std::string jpeg = vtest::JpegFile(kSide, kSide, vtest::JpegColour::Rgb, false, Colours());
    vtest::WriteFile(dir.file("logo.jpg"), jpeg);
    // 64 x 64 RGBA pixels take 16384 bytes decoded, whatever the file's size.
    PngLayout rgba;
    rgba.colour = PngColour::Rgba;
    std::string png = vtest::PngFile(64, 64, rgba, ColoursWithAlpha());
    ASSERT_LT(png.size(), 4096u);
    vtest::WriteFile(dir.file("seal.png"), png);
    const std::string out = dir.file("out.pdf");
    auto lines = [&](const char* name) {
        return std::vector<std::string>{kA4Y, "◆Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0",
                                        ImageRecord(dir.file(name))};
    };

    struct Case {
        const char* file;
        unsigned long long cap;
        unsigned long nSize;  // of the options the caller was built with
        std::string reason;   // empty: written
    } cases[] = {
        {"logo.jpg", jpeg.size(), sizeof(VellPDFToolsOptions), ""},
        {"logo.jpg", jpeg.size() - 1, sizeof(VellPDFToolsOptions),
         "image larger than " + std::to_string(jpeg.size() - 1) + " bytes"},
        // A caller built before the cap was an option gets the default.
        {"logo.jpg", 1, offsetof(VellPDFToolsOptions, nMaxImageBytes), ""},
        {"seal.png", 64 * 64 * 4, sizeof(VellPDFToolsOptions), ""},
        {"seal.png", 64 * 64 * 4 - 1, sizeof(VellPDFToolsOptions),
         "image larger than " + std::to_string(64 * 64 * 4 - 1) + " bytes when decoded"},
    };
    for (const Case& c : cases) {
        VellPDFToolsOptions options;
        options.nSize = c.nSize;
        options.nMaxImageBytes = c.cap;
        ToolsOutcome o = WriteWithTools(out, lines(c.file), &options);
        EXPECT_EQ(o.written, c.reason.empty() ? 1 : 0) << c.file << " " << c.cap;
        EXPECT_EQ(o.reason, c.reason) << c.file << " " << c.cap;
        if (!c.reason.empty()) {
            EXPECT_EQ(o.code, "EVP020");
            EXPECT_EQ(o.line, 2);
        }
    }

    // The default cap is 64 MiB. A sparse file of 2 GiB fails at once,
    // without being read into memory.
    const std::string huge = dir.file("huge.jpg");
    vtest::WriteFile(huge, jpeg);
    ASSERT_EQ(truncate(huge.c_str(), off_t(2) << 30), 0);
    ToolsOutcome o = WriteWithTools(out, {kA4Y, ImageRecord(huge)}, nullptr);
    EXPECT_EQ(o.written, 0);
    EXPECT_EQ(o.reason, "image larger than 67108864 bytes");
}

// The images of a document together hold at most four times the cap: the
// JPEG files as they are, the decoded pixels of the others, each file once.
// The image that would pass the budget fails before it is decoded, so that
// a damaged file whose header claims the room fails for the budget.
TEST(ImageFormats, TheImagesOfADocumentShareABudgetOfFourCaps)
{
    vtest::TempDir dir;
    // 64 x 64 RGBA pixels with alpha that is kept hold 16384 bytes: four of
    // them fill the budget of a cap of 16384 bytes.
    const unsigned long long kCap = 64 * 64 * 4;
    PngLayout rgba;
    rgba.colour = PngColour::Rgba;
    const std::string seal = vtest::PngFile(64, 64, rgba, ColoursWithAlpha());
    for (const char* name : {"seal0.png", "seal1.png", "seal2.png", "seal3.png"})
        vtest::WriteFile(dir.file(name), seal);
    // Headers that claim 16384 and 12288 bytes, with their pixel data cut
    // short: decoding them would fail as damaged.
    const std::size_t nIdat = seal.find("IDAT");
    ASSERT_NE(nIdat, std::string::npos);
    vtest::WriteFile(dir.file("cut.png"), seal.substr(0, nIdat + 8));
    const std::string bmp = vtest::BmpFile(64, 64, BmpLayout{}, Colours());
    vtest::WriteFile(dir.file("cut.bmp"), bmp.substr(0, bmp.size() / 2));
    vtest::WriteFile(dir.file("logo.jpg"), vtest::JpegFile(kSide, kSide, vtest::JpegColour::Rgb, false, Colours()));

    struct Case {
        std::vector<std::string> files;  // one record each, in order
        const char* failing;             // the file the write fails on; null: written
    } cases[] = {
        {{"seal0.png", "seal1.png", "seal2.png", "seal3.png"}, nullptr},
        {{"seal0.png", "seal1.png", "seal2.png", "logo.jpg"}, nullptr},
        {{"seal0.png", "seal1.png", "seal2.png", "seal3.png", "cut.png", "seal0.png"}, "cut.png"},
        {{"seal0.png", "seal1.png", "seal2.png", "seal3.png", "cut.bmp"}, "cut.bmp"},
        {{"seal0.png", "seal1.png", "seal2.png", "seal3.png", "logo.jpg"}, "logo.jpg"},
        // A file drawn again is the same image object and costs nothing.
        {{"seal0.png", "seal0.png", "seal0.png", "seal0.png", "seal0.png", "seal0.png", "seal1.png", "seal2.png",
          "seal1.png", "seal3.png", "seal0.png", "seal3.png"},
         nullptr},
    };
    const std::string out = dir.file("out.pdf");
    for (const Case& c : cases) {
        std::vector<std::string> lines{kA4Y};
        std::string label;
        long failingLine = -1;
        for (const std::string& file : c.files) {
            if (c.failing && failingLine < 0 && file == c.failing)
                failingLine = static_cast<long>(lines.size());
            lines.push_back(ImageRecord(dir.file(file), "0", "0", "1000"));
            label += file + " ";
        }
        VellPDFToolsOptions options;
        options.nMaxImageBytes = kCap;
        ToolsOutcome o = WriteWithTools(out, lines, &options);
        if (!c.failing) {
            EXPECT_EQ(o.written, 1) << label << o.reason;
            continue;
        }
        const std::string reason = "images of the document larger than 65536 bytes in all: " + dir.file(c.failing);
        ASSERT_LT(reason.size(), sizeof(VellPDFToolsResult::szReason));
        EXPECT_EQ(o.written, 0) << label;
        EXPECT_EQ(o.code, "EVP020") << label;
        EXPECT_EQ(o.reason, reason) << label;
        EXPECT_EQ(o.line, failingLine) << label;
    }
}

// Every failure of an image file, as the tools interface reports it.
TEST(ImageFormats, EachKindOfBadFileHasItsReason)
{
    vtest::TempDir dir;
    std::string png = vtest::PngFile(kSide, kSide, PngLayout{}, Colours());
    std::string badCrc = png;
    badCrc[40] = static_cast<char>(badCrc[40] ^ 0x55);  // inside IDAT
    BmpLayout rle;
    rle.bitCount = 8;
    rle.compression = 1;  // BI_RLE8
    std::string bmp = vtest::BmpFile(kSide, kSide, BmpLayout{}, Colours());
    struct Case {
        const char* name;
        std::string bytes;
        std::string code;
        std::string reason;
    } cases[] = {
        {"text.png", "just some text\n", "EVP020", "not an image (neither JPEG, PNG nor BMP)"},
        {"cut.png", png.substr(0, png.size() / 2), "EVP020", "damaged PNG image: "},
        {"crc.png", badCrc, "EVP020", "damaged PNG image: "},
        {"cut.bmp", bmp.substr(0, bmp.size() - 100), "EVP020", "damaged BMP image: truncated pixel data"},
        {"rle.bmp", vtest::BmpFile(kSide, kSide, rle, Colours()), "EVP020",
         "unsupported BMP image: run-length encoded"},
        {"missing.png", "", "EVP010",
         "image cannot be opened: " + dir.file("missing.png") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) != "missing.png")
            vtest::WriteFile(dir.file(c.name), c.bytes);
        ToolsOutcome o = WriteWithTools(dir.file("out.pdf"), {kA4Y, ImageRecord(dir.file(c.name))}, nullptr);
        EXPECT_EQ(o.written, 0) << c.name;
        EXPECT_EQ(o.code, c.code) << c.name;
        EXPECT_EQ(o.reason.substr(0, c.reason.size()), c.reason) << c.name << ": " << o.reason;
        EXPECT_EQ(o.line, 1) << c.name;
    }
}

// The file a record names is swapped for a FIFO and back while documents
// are written: every write ends, drawing the file or failing on the FIFO.
// The writes run in a child process that an alarm ends, so that a hang
// fails the test instead of blocking it.
TEST(ImageFormats, AFileSwappedForAFifoDuringWritesNeverHangs)
{
    vtest::TempDir dir;
    const std::string name = dir.file("logo.jpg"), fifo = dir.file("fifo.tmp"), file = dir.file("file.tmp");
    const std::string jpeg = vtest::JpegFile(kSide, kSide, vtest::JpegColour::Rgb, false, Colours());
    const CStringArray lines = vtest::Lines({kA4Y, ImageRecord(name), ImageRecord(name, "0", "0", "1000")});
    const std::string out = dir.file("out.pdf");
    vtest::WriteFile(name, jpeg);
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            for (int i = 0; !done; ++i) {
                if (i % 2 == 0) {
                    if (mkfifo(fifo.c_str(), 0600) == 0)
                        rename(fifo.c_str(), name.c_str());
                } else {
                    vtest::WriteFile(file, jpeg);
                    rename(file.c_str(), name.c_str());
                }
            }
        });
        int written = 0, refused = 0, other = 0;
        for (int i = 0; i < 300; ++i) {
            CPDFWriter writer;
            if (writer.Write(lines, out.c_str(), {}, vtest::ColorOptions(1)))
                ++written;
            else if (std::string(writer.GetFailureReason()) == "image is not a regular file")
                ++refused;
            else
                ++other;
        }
        done = true;
        swapper.join();
        std::printf("FIFO swaps: %d written, %d refused, %d other\n", written, refused, other);
        std::fflush(stdout);
        _exit(other == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFSIGNALED(status)) << "a write hung (ended by signal " << WTERMSIG(status) << ")";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
