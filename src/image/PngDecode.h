/* The PNG reader: libpng's own decoder, driven from memory.
 *
 * The code that calls libpng is C (PngDecode.c): libpng reports an error by
 * a longjmp back into the function that set up its jump buffer, which would
 * skip the destructors of any C++ object in the frames between. Here only C
 * frames lie between, and every allocation is reachable from the reader's
 * context when the jump arrives, so it is freed on that path too. */
#ifndef VELLPDF_IMAGE_PNGDECODE_H
#define VELLPDF_IMAGE_PNGDECODE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kVellPngOk = 0,
    kVellPngDamaged = 1,  /* libpng refused the data; message says why */
    kVellPngTooLarge = 2, /* the decoded samples would exceed the cap */
    kVellPngNoMemory = 3
};

typedef struct VellPngImage {
    uint32_t width;
    uint32_t height;
    unsigned components;    /* colour components per pixel: 1 (grey) or 3 (RGB) */
    unsigned char* samples; /* width * height * components bytes, from malloc */
    unsigned char* alpha;   /* width * height bytes, from malloc; NULL when every pixel is opaque */
} VellPngImage;

/* True when the data starts with the PNG signature. */
int VellPngHasSignature(const unsigned char* data, size_t size);

/* Decodes a PNG file held in memory into 8-bit samples: palettes become RGB,
 * grey of 1, 2 or 4 bits becomes 8-bit grey, 16-bit samples are scaled to 8
 * bits, interlaced images are put together, and an alpha channel or tRNS
 * transparency becomes a separate plane of alpha values. Gamma and colour
 * profiles are not applied. The header is bounded before anything is
 * allocated for the pixels: colour and alpha together may take at most
 * max_decoded bytes. On success fills *image (the caller frees both planes);
 * otherwise leaves nothing allocated and puts a NUL-terminated English
 * message of libpng's into message (message_size > 0). Whatever the
 * result, a non-NULL decoded_bytes receives the bytes colour and alpha take
 * as the header gives them (0 when no header was read). */
int VellPngDecode(const unsigned char* data, size_t size, uint64_t max_decoded, VellPngImage* image, char* message,
                  size_t message_size, uint64_t* decoded_bytes);

#ifdef __cplusplus
}
#endif

#endif
