// Writes the seed corpora of FuzzImage and FuzzBmp: small files of every
// image format and variant the readers know, made by the test suite's image
// makers (libjpeg, libpng, its own BMP writer), each also one byte short.
//   MakeImageSeeds FOLDER   writes FOLDER/FuzzImage/* and FOLDER/FuzzBmp/*
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ImageFiles.h"

namespace {

using namespace vtest;

// Writes the file, and beside it the same file one byte short: the readers'
// bounds on the pixel data are met exactly at that edge.
void Write(const std::string& strPath, const std::string& strBytes)
{
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement.
    // Opening truncates, so a second run replaces the seeds of the first.
    std::ofstream(strPath, std::ios::binary) << strBytes;
    std::ofstream(strPath + "-short", std::ios::binary) << strBytes.substr(0, strBytes.size() - 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeImageSeeds FOLDER\n");
        return 2;
    }
    // The parent has to be made before the two folders in it. The results of mkdir are not looked
    // at, so folders left by an earlier run do no harm, but only the last component of FOLDER is
    // created.
    const std::string strImage = std::string(argv[1]) + "/FuzzImage", strBmp = std::string(argv[1]) + "/FuzzBmp";
    ::mkdir(argv[1], 0755);
    ::mkdir(strImage.c_str(), 0755);
    ::mkdir(strBmp.c_str(), 0755);

    // The alphas cover opaque (255), clear (0) and two values between. A width of 6 makes BMP rows
    // need padding: at 24 bits a row is 18 bytes, stored as 20.
    const Rgba red{255, 0, 0, 255}, clear{255, 255, 255, 0}, blue{0, 0, 255, 64}, grey{128, 128, 128, 200};
    const PixelFn pixels = Quadrants(6, 5, red, clear, blue, grey);
    // A 1-bit BMP has room for two palette entries only, so it gets a picture of two colours
    // instead of four.
    const PixelFn twoColours = Quadrants(6, 5, red, blue, blue, red);
    Write(strImage + "/jpeg-rgb", JpegFile(6, 5, JpegColour::Rgb, false, pixels));
    Write(strImage + "/jpeg-grey-progressive", JpegFile(6, 5, JpegColour::Grey, true, pixels));
    Write(strImage + "/jpeg-cmyk", JpegFile(6, 5, JpegColour::Cmyk, false, pixels));

    // The depth is in bits per sample, not per pixel: 16 with Rgb means 48 bits a pixel.
    struct PngSeed {
        const char* name;
        PngColour colour;
        int depth;
        bool interlaced;
        bool transparency;
    } pngs[] = {
        {"png-grey1", PngColour::Grey, 1, false, false},
        {"png-grey4-key", PngColour::Grey, 4, false, true},
        {"png-grey16", PngColour::Grey, 16, true, false},
        {"png-grey-alpha", PngColour::GreyAlpha, 8, false, false},
        {"png-rgb", PngColour::Rgb, 8, false, false},
        {"png-rgb16-key", PngColour::Rgb, 16, false, true},
        {"png-rgba16", PngColour::Rgba, 16, true, false},
        {"png-palette2", PngColour::Palette, 2, false, false},
        {"png-palette-trns", PngColour::Palette, 8, true, true},
    };
    for (const PngSeed& seed : pngs) {
        PngLayout layout;
        layout.colour = seed.colour;
        layout.bitDepth = seed.depth;
        layout.interlaced = seed.interlaced;
        layout.transparency = seed.transparency;
        // Red is one of the colours given to Quadrants, so the key names a colour of the picture.
        layout.transparentKey = red;
        Write(strImage + "/" + seed.name, PngFile(6, 5, layout, pixels));
    }

    // The header size tells the BMP variant: 12 is the OS/2 core header, 40 the common info
    // header, 108 is V4 and 124 is V5. In compression, 1 is RLE8 and 6 is alpha bit fields; ~0u is
    // no value of the format.
    struct BmpSeed {
        const char* name;
        int bits;
        bool topDown;
        int header;
        bool bitFields;
        bool alpha;
        uint32_t compression;
    } bmps[] = {
        {"bmp1", 1, false, 40, false, false, ~0u},          {"bmp4-top-down", 4, true, 40, false, false, ~0u},
        {"bmp8-os2", 8, false, 12, false, false, ~0u},      {"bmp8-v5", 8, false, 124, false, false, ~0u},
        {"bmp16", 16, false, 40, false, false, ~0u},        {"bmp16-fields", 16, true, 40, true, false, ~0u},
        {"bmp24", 24, false, 40, false, false, ~0u},        {"bmp24-os2", 24, false, 12, false, false, ~0u},
        {"bmp32-alpha", 32, false, 40, false, true, ~0u},   {"bmp32-v4-fields", 32, true, 108, true, true, ~0u},
        {"bmp8-rle-header", 8, false, 40, false, false, 1}, {"bmp32-alpha-fields", 32, false, 40, true, true, 6},
    };
    for (const BmpSeed& seed : bmps) {
        BmpLayout layout;
        layout.bitCount = seed.bits;
        layout.topDown = seed.topDown;
        layout.headerSize = seed.header;
        layout.bitFields = seed.bitFields;
        layout.alpha = seed.alpha;
        layout.compression = seed.compression;
        // These masks are 5-6-5: five bits of red, six of green, five of blue, so full red is
        // stored as 0xF800. The 32-bit seeds with fields keep the masks that BmpLayout starts
        // with.
        if (seed.bits == 16 && seed.bitFields) {
            layout.masks[0] = 0xF800;
            layout.masks[1] = 0x07E0;
            layout.masks[2] = 0x001F;
        }
        const std::string strBytes = BmpFile(6, 5, layout, seed.bits == 1 ? twoColours : pixels);
        Write(strImage + "/" + seed.name, strBytes);
        // FuzzBmp hands its bytes straight to DecodeBmp while FuzzImage goes through DecodeImage,
        // so both corpora get the same files.
        Write(strBmp + "/" + seed.name, strBytes);
    }
    return 0;
}
