/*
 * Builds whole JPEG, PNG and BMP files in memory and returns their bytes, asking a pixel function
 * once for each (x, y). JpegFile feeds rows straight into libjpeg. PngFile packs all its rows
 * first and then lends plain pointers to WritePng, because libpng leaves that function by longjmp
 * and the objects with destructors have to live outside it. BmpFile uses no library: it packs the
 * rows, which also fills the palette, and only then writes the headers, whose sizes and offsets
 * depend on that palette. A palette that overflows ends in std::runtime_error.
 */
#include "ImageFiles.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace vtest {

PixelFn Quadrants(int width, int height, Rgba a, Rgba b, Rgba c, Rgba d)
{
    // Captures by value, so the returned function outlives this call. Halves round down and the
    // right and bottom sides take the odd pixel: with width 5, width / 2 is 2, so columns 0 and 1
    // are left and 2 to 4 are right.
    return [=](int x, int y) {
        bool right = x >= width / 2, bottom = y >= height / 2;
        return bottom ? (right ? d : c) : (right ? b : a);
    };
}

std::string JpegFile(int width, int height, JpegColour colour, bool progressive, const PixelFn& pixel)
{
    // Must agree with in_color_space below: libjpeg reads this many samples for each pixel of a
    // row.
    const int components = colour == JpegColour::Grey ? 1 : colour == JpegColour::Rgb ? 3 : 4;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager goes in before jpeg_create_compress, which may already report through it.
    // The standard one prints a message and exits the process on a fatal error, so the calls below
    // have no failure to check.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one with malloc and grows it; buffer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = colour == JpegColour::Grey ? JCS_GRAYSCALE : colour == JpegColour::Rgb ? JCS_RGB : JCS_CMYK;
    // Reads in_color_space, so that is set first. It also resets the quality and the scan script,
    // so the calls for those have to follow it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width * components));
    // libjpeg counts the scanlines it receives, and jpeg_finish_compress fails if fewer than
    // image_height have arrived.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba p = pixel(x, y);
            JSAMPLE* s = &row[static_cast<std::size_t>(x * components)];
            if (components == 1) {
                s[0] = p.r;
            } else {
                // CMYK as Adobe programs store it, inverted: 255 is no ink.
                s[0] = p.r;
                s[1] = p.g;
                s[2] = p.b;
                if (components == 4)
                    s[3] = 255;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&c);
    // jpeg_destroy_compress does not release the output of jpeg_mem_dest, so it is freed here,
    // after the copy into out.
    std::free(buffer);
    return out;
}

namespace {

// What WritePng needs, as plain values and borrowed pointers that PngFile keeps alive during the
// call. At most one of trnsAlpha and trnsColour is set; with both null no tRNS chunk is written.
struct PngWrite {
    int width, height, colorType, bitDepth, interlace;
    const png_color* palette;
    int paletteSize;
    const png_byte* trnsAlpha;
    int trnsCount;
    const png_color_16* trnsColour;
    png_bytep* rows;
    std::string* out;
};

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the string given to png_set_write_fn. libpng delivers the file in pieces,
    // so each is appended.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Does nothing, but has to be passed: with a null flush function libpng uses its stdio one, which
// would take the string for a FILE*.
void FlushPng(png_structp) {}

// libpng reports errors by longjmp: only plain data lives in this frame.
bool WritePng(const PngWrite& w)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call returns here with a nonzero value. png and info are set
    // before setjmp and not changed after it, so both are still valid for the cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, w.out, AppendPng, FlushPng);
    // Comes before the palette and transparency, which libpng interprets by the colour type and
    // depth set here.
    png_set_IHDR(png, info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height), w.bitDepth,
                 w.colorType, w.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (w.palette)
        png_set_PLTE(png, info, w.palette, w.paletteSize);
    // For a colour key trnsCount is 0, since no palette was built; libpng counts the colour itself
    // as one entry.
    if (w.trnsAlpha || w.trnsColour)
        png_set_tRNS(png, info, w.trnsAlpha, w.trnsCount, w.trnsColour);
    png_write_info(png, info);
    // Takes all rows at once because Adam7 goes over the image in several passes, which this call
    // makes itself.
    png_write_image(png, w.rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Appends a sample of the given depth to a row being packed bit by bit.
struct BitPacker {
    std::vector<png_byte>& row;
    int depth;
    int used = 0;  // bits used in the last byte
    void Add(unsigned value)
    {
        // Samples of 16 bits go high byte first. Below 8 bits they fill each byte from the top: at
        // depth 2 the values 1, 2, 3 give 0x40 | 0x20 | 0x0C = 0x6C. A value must be below
        // 2^depth, or it would spill into its neighbour's bits.
        if (depth == 16) {
            row.push_back(static_cast<png_byte>(value >> 8));
            row.push_back(static_cast<png_byte>(value));
            return;
        }
        if (depth == 8) {
            row.push_back(static_cast<png_byte>(value));
            return;
        }
        if (used == 0 || used == 8) {
            row.push_back(0);
            used = 0;
        }
        row.back() = static_cast<png_byte>(row.back() | (value << (8 - used - depth)));
        used += depth;
    }
};

}  // namespace

std::string PngFile(int width, int height, const PngLayout& layout, const PixelFn& pixel)
{
    int colorType = PNG_COLOR_TYPE_RGB;
    switch (layout.colour) {
    case PngColour::Grey:
        colorType = PNG_COLOR_TYPE_GRAY;
        break;
    case PngColour::GreyAlpha:
        colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        break;
    case PngColour::Rgb:
        colorType = PNG_COLOR_TYPE_RGB;
        break;
    case PngColour::Rgba:
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    case PngColour::Palette:
        colorType = PNG_COLOR_TYPE_PALETTE;
        break;
    }
    const int depth = layout.bitDepth;
    // A sample of 8 bits widened to the depth: 16 bits repeat the byte, fewer
    // keep the top bits.
    auto sample = [depth](uint8_t v) -> unsigned { return depth == 16 ? v * 257u : depth == 8 ? v : v >> (8 - depth); };

    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    std::vector<std::vector<png_byte>> rowData(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // A new packer for each row starts it on a byte boundary, as PNG requires; bits left over
        // in the last byte stay 0.
        BitPacker packer{rowData[static_cast<std::size_t>(y)], depth};
        for (int x = 0; x < width; ++x) {
            Rgba p = pixel(x, y);
            switch (layout.colour) {
            case PngColour::Grey:
                packer.Add(sample(p.r));
                break;
            case PngColour::GreyAlpha:
                packer.Add(sample(p.r));
                packer.Add(sample(p.a));
                break;
            case PngColour::Rgb:
            case PngColour::Rgba:
                packer.Add(sample(p.r));
                packer.Add(sample(p.g));
                packer.Add(sample(p.b));
                if (layout.colour == PngColour::Rgba)
                    packer.Add(sample(p.a));
                break;
            case PngColour::Palette: {
                // Finds the entry by colour and alpha together, so one colour with two alphas
                // takes two entries. A new pixel value gets the next index; at depth 2 the fifth
                // distinct one throws.
                std::size_t i = 0;
                while (i < palette.size() && !(palette[i].red == p.r && palette[i].green == p.g &&
                                               palette[i].blue == p.b && paletteAlpha[i] == p.a))
                    ++i;
                if (i == palette.size()) {
                    if (palette.size() >= (1u << depth))
                        throw std::runtime_error("too many colours for the palette");
                    palette.push_back({p.r, p.g, p.b});
                    paletteAlpha.push_back(p.a);
                }
                packer.Add(static_cast<unsigned>(i));
                break;
            }
            }
        }
    }
    // Pointers are taken only after packing, because push_back may move a row's storage.
    std::vector<png_bytep> rows;
    for (std::vector<png_byte>& r : rowData)
        rows.push_back(r.data());

    // The key is reduced like the pixels so that it matches their stored samples. At depth 1 a key
    // of 200 becomes 1, which makes every grey from 128 up transparent.
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(sample(layout.transparentKey.r));
    key.red = static_cast<png_uint_16>(sample(layout.transparentKey.r));
    key.green = static_cast<png_uint_16>(sample(layout.transparentKey.g));
    key.blue = static_cast<png_uint_16>(sample(layout.transparentKey.b));
    std::string out;
    PngWrite w{width,
               height,
               colorType,
               depth,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               palette.empty() ? nullptr : palette.data(),
               static_cast<int>(palette.size()),
               layout.transparency && layout.colour == PngColour::Palette ? paletteAlpha.data() : nullptr,
               static_cast<int>(paletteAlpha.size()),
               layout.transparency && layout.colour != PngColour::Palette ? &key : nullptr,
               rows.data(),
               &out};
    if (!WritePng(w))
        throw std::runtime_error("libpng could not write the PNG file");
    return out;
}

namespace {

void Put16(std::string& s, uint32_t v)
{
    // Low byte first, as BMP stores its numbers; bits above 16 are dropped.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

unsigned Shift(uint32_t mask)
{
    // Counts the zero bits below the mask: 5 for 0x03E0. The test for a zero mask keeps the loop
    // from running forever.
    unsigned n = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// v (8 bits) placed into the bits of mask.
uint32_t Pack(uint8_t v, uint32_t mask)
{
    if (!mask)
        return 0;
    // Scales 0..255 to the mask's range with rounding, for masks whose bits are adjacent. For v =
    // 128 and mask 0x03E0, shift is 5 and max 31, so (3968 + 127) / 255 = 16, stored as 0x0200.
    unsigned shift = Shift(mask);
    uint32_t max = mask >> shift;
    return ((v * max + 127) / 255) << shift;
}

}  // namespace

std::string BmpFile(int width, int height, const BmpLayout& layout, const PixelFn& pixel)
{
    const int bits = layout.bitCount;
    const bool core = layout.headerSize == 12;
    uint32_t masks[4] = {layout.masks[0], layout.masks[1], layout.masks[2], layout.masks[3]};
    // Defaults apply only when red, green and blue are all zero; otherwise the layout's masks are
    // used as given.
    if (bits == 16 && !masks[0] && !masks[1] && !masks[2]) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bits == 32 && !masks[0] && !masks[1] && !masks[2]) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
        if (!masks[3])
            masks[3] = layout.alpha ? 0xFF000000 : 0;
    }

    std::vector<Rgba> palette;
    std::vector<std::string> rows(static_cast<std::size_t>(height));
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes with one of padding.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        std::string& row = rows[static_cast<std::size_t>(y)];
        row.assign(stride, '\0');
        for (int x = 0; x < width; ++x) {
            Rgba p = pixel(x, y);
            if (bits <= 8) {
                // Unlike in PngFile, alpha is not compared: pixels that differ only in alpha share
                // an entry.
                std::size_t i = 0;
                while (i < palette.size() && !(palette[i].r == p.r && palette[i].g == p.g && palette[i].b == p.b))
                    ++i;
                if (i == palette.size()) {
                    if (palette.size() >= (1u << bits))
                        throw std::runtime_error("too many colours for the palette");
                    palette.push_back(p);
                }
                // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 gives bit 12:
                // byte 1, shift 8 - 4 - 4 = 0, the low half.
                std::size_t bit = static_cast<std::size_t>(x) * bits;
                row[bit / 8] = static_cast<char>(row[bit / 8] | (i << (8 - bit % 8 - bits)));
            } else if (bits == 24) {
                row[3 * x] = static_cast<char>(p.b);
                row[3 * x + 1] = static_cast<char>(p.g);
                row[3 * x + 2] = static_cast<char>(p.r);
            } else {
                uint32_t v = Pack(p.r, masks[0]) | Pack(p.g, masks[1]) | Pack(p.b, masks[2]);
                if (layout.alpha)
                    v |= Pack(p.a, masks[3]);
                // Low byte first, so the default 32-bit masks give the byte order B, G, R, alpha.
                for (int k = 0; k < bits / 8; ++k)
                    row[static_cast<std::size_t>(x * bits / 8 + k)] = static_cast<char>(v >> (8 * k));
            }
        }
    }

    std::string header;
    const bool writeMasks = layout.bitFields && !core;
    uint32_t compression = writeMasks ? 3u : 0u;
    // The override changes only the header field; whether masks are written still follows
    // writeMasks. A core header has no such field, so there it has no effect.
    if (layout.compression != ~0u)
        compression = layout.compression;
    if (core) {
        Put32(header, 12);
        Put16(header, static_cast<uint32_t>(width));
        Put16(header, static_cast<uint32_t>(height));
        Put16(header, 1);
        Put16(header, static_cast<uint32_t>(bits));
    } else {
        Put32(header, static_cast<uint32_t>(layout.headerSize));
        Put32(header, static_cast<uint32_t>(width));
        // A negative height is how BMP marks rows stored from the top.
        Put32(header, static_cast<uint32_t>(layout.topDown ? -height : height));
        Put16(header, 1);
        Put16(header, static_cast<uint32_t>(bits));
        Put32(header, compression);
        Put32(header, static_cast<uint32_t>(stride * static_cast<std::size_t>(height)));
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, static_cast<uint32_t>(palette.size()));
        Put32(header, 0);
        if (layout.headerSize > 40) {
            for (uint32_t m : masks)
                Put32(header, writeMasks ? m : 0);
            Put32(header, 0x73524742);  // 'sRGB'
            // 60 bytes are filled so far (40, four masks of 4, and the colour space), so a size of
            // 108 adds 48 zeros.
            header.resize(static_cast<std::size_t>(layout.headerSize), '\0');
        } else if (writeMasks) {
            // With a 40-byte header the masks follow it and are not part of its stated size, but
            // header.size() counts them for the pixel offset.
            for (int i = 0; i < 3; ++i)
                Put32(header, masks[i]);
        }
    }
    for (const Rgba& p : palette) {
        header += static_cast<char>(p.b);
        header += static_cast<char>(p.g);
        header += static_cast<char>(p.r);
        // Entries take 4 bytes, but only 3 after a core header.
        if (!core)
            header += '\0';
    }
    std::string file = "BM";
    // The file header is 14 bytes: "BM" and three 32-bit fields. A 24-bit image with a 40-byte
    // header and no masks has its pixels at 54.
    const uint32_t offset = static_cast<uint32_t>(14 + header.size());
    Put32(file, static_cast<uint32_t>(offset + stride * static_cast<std::size_t>(height)));
    Put32(file, 0);
    Put32(file, offset);
    file += header;
    // Rows from the bottom unless top-down.
    for (int i = 0; i < height; ++i)
        file += rows[static_cast<std::size_t>(layout.topDown ? i : height - 1 - i)];
    return file;
}

}  // namespace vtest
