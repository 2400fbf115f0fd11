// Image files for the tests and the fuzzing seeds, made here: JPEG with
// libjpeg, PNG with libpng, Windows BMP with a small writer of its own. Each
// maker draws the pixels that a function gives for every (x, y), rows from
// the top.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vtest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

using PixelFn = std::function<Rgba(int x, int y)>;

// An image of width x height in four quadrants: top-left a, top-right b,
// bottom-left c, bottom-right d.
PixelFn Quadrants(int width, int height, Rgba a, Rgba b, Rgba c, Rgba d);

enum class JpegColour { Grey, Rgb, Cmyk };

// A JPEG file (quality 95). CMYK files are written as libjpeg writes them
// without an Adobe marker: plain CMYK, 0 no ink; the pixel function's colour
// becomes C = 255 - R, M = 255 - G, Y = 255 - B, K = 0.
std::string JpegFile(int width, int height, JpegColour colour, bool progressive, const PixelFn& pixel);

enum class PngColour { Grey, GreyAlpha, Rgb, Rgba, Palette };

struct PngLayout {
    PngColour colour = PngColour::Rgb;
    int bitDepth = 8;  // 1, 2, 4, 8 or 16 as the colour type allows
    bool interlaced = false;
    // Palette: a tRNS chunk with each entry's alpha. Grey and RGB: a tRNS
    // chunk naming the colour of transparentKey as transparent.
    bool transparency = false;
    Rgba transparentKey{0, 0, 0, 0};
};

// A PNG file; grey takes the red channel, palettes hold each distinct colour
// (at most 2^bitDepth of them).
std::string PngFile(int width, int height, const PngLayout& layout, const PixelFn& pixel);

struct BmpLayout {
    int bitCount = 24;  // 1, 4, 8, 16, 24 or 32
    bool topDown = false;
    int headerSize = 40;               // 12 (OS/2 core), 40, 108 or 124
    bool bitFields = false;            // BI_BITFIELDS with the masks below (16 and 32 bits)
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha; 0 0 0 x: the defaults
    bool alpha = false;                // 32 bits: write the alpha byte (else 0)
    uint32_t compression = ~0u;        // a biCompression value to write instead of the right one
};

// A BMP file; palettes hold each distinct colour.
std::string BmpFile(int width, int height, const BmpLayout& layout, const PixelFn& pixel);

}  // namespace vtest
