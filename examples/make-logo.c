/* Writes the JPEG logo that the catalog example places on its pages: a
   rising sun over the sea inside a ring, drawn pixel by pixel and encoded
   with libjpeg.  Usage: make-logo OUTPUT.jpg */
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

enum { kSize = 256 };

static void Pixel(int x, int y, unsigned char* rgb)
{
    const double cx = kSize / 2.0, cy = kSize / 2.0, horizon = 150.0;
    double dx = x - cx, dy = y - cy;
    double d2 = dx * dx + dy * dy;
    double sx = x - cx, sy = y - horizon;
    unsigned char r = 255, g = 255, b = 255; /* background */
    if (d2 <= 118.0 * 118.0 && d2 > 108.0 * 108.0) {
        r = 0x33, g = 0x33, b = 0x66; /* ring */
    } else if (d2 <= 108.0 * 108.0) {
        if (y < horizon) {
            /* sky: dark blue at the top, pale towards the horizon */
            double t = (double)(y - (cy - 108.0)) / (horizon - (cy - 108.0));
            r = (unsigned char)(0x33 + t * (0xF2 - 0x33));
            g = (unsigned char)(0x44 + t * (0xC9 - 0x44));
            b = (unsigned char)(0x88 + t * (0xB0 - 0x88));
            if (sx * sx + sy * sy <= 56.0 * 56.0) {
                r = 0xF0, g = (unsigned char)(0x70 + (horizon - y) * 0.8), b = 0x20; /* sun */
            }
        } else {
            /* sea: waves of white lines */
            int band = (int)(y - horizon) % 14;
            if (band < 3)
                r = 255, g = 255, b = 255;
            else
                r = 0x22, g = 0x44, b = 0x88;
        }
    }
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

int main(int argc, char** argv)
{
    struct jpeg_compress_struct cinfo;
    struct jpeg_error_mgr jerr;
    unsigned char row[kSize * 3];
    FILE* out;
    int x;

    if (argc != 2) {
        fprintf(stderr, "usage: make-logo OUTPUT.jpg\n");
        return 2;
    }
    out = fopen(argv[1], "wb");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kSize;
    cinfo.image_height = kSize;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1];
        for (x = 0; x < kSize; ++x)
            Pixel(x, (int)cinfo.next_scanline, row + 3 * x);
        rows[0] = row;
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
