/* See PngDecode.h. Plain C: no frame between libpng's longjmp and the
 * setjmp that receives it has anything to clean up but what the reader's
 * context records. */
#include "image/PngDecode.h"

#include <png.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

typedef struct PngReader {
    const unsigned char* data;
    size_t size;
    size_t offset;
    char* message;
    size_t message_size;
    png_structp png;
    png_infop info;
    /* The interleaved pixels and their row table while libpng fills them. */
    unsigned char* pixels;
    png_bytep* rows;
    unsigned char* alpha;
    /* What colour and alpha take decoded, once the header is read. */
    uint64_t decoded_bytes;
} PngReader;

static void CopyMessage(PngReader* reader, const char* text)
{
    size_t n = text ? strlen(text) : 0;
    if (reader->message_size == 0)
        return;
    if (n >= reader->message_size)
        n = reader->message_size - 1;
    if (n > 0)
        memcpy(reader->message, text, n);
    reader->message[n] = '\0';
}

/* libpng's default handlers print to stderr; this library prints nothing. */
static void OnError(png_structp png, png_const_charp text)
{
    PngReader* reader = (PngReader*)png_get_error_ptr(png);
    CopyMessage(reader, text);
    png_longjmp(png, 1);
}

static void OnWarning(png_structp png, png_const_charp text)
{
    (void)png;
    (void)text;
}

static void OnRead(png_structp png, png_bytep out, png_size_t length)
{
    PngReader* reader = (PngReader*)png_get_io_ptr(png);
    if (length > reader->size - reader->offset)
        png_error(png, "truncated data");
    memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

static void FreeReader(PngReader* reader)
{
    if (reader->png)
        png_destroy_read_struct(&reader->png, reader->info ? &reader->info : NULL, NULL);
    free(reader->rows);
    free(reader->pixels);
    free(reader->alpha);
    reader->rows = NULL;
    reader->pixels = NULL;
    reader->alpha = NULL;
}

int VellPngHasSignature(const unsigned char* data, size_t size)
{
    return size >= 8 && png_sig_cmp((png_const_bytep)data, 0, 8) == 0;
}

/* Ancillary chunks the decoder has no use for: libpng skips them instead of
 * checking and inflating them. */
static const png_byte kIgnoredChunks[] = {
    'i', 'C', 'C', 'P', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0', 't', 'E', 'X', 't', '\0',
    's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0', 'h', 'I', 'S', 'T', '\0', 't', 'I', 'M', 'E', '\0',
};

/* Everything that can make libpng jump: the reader's context, never this
 * frame's own variables, holds what must be freed afterwards. */
static int Decode(PngReader* reader, uint64_t max_decoded, VellPngImage* image)
{
    png_uint_32 width, height, y;
    int bit_depth, color_type, interlace;
    unsigned channels, components, has_alpha;
    size_t row_bytes, pixel_count, i;
    unsigned char opaque;

    if (setjmp(png_jmpbuf(reader->png)))
        return kVellPngDamaged;

    png_set_read_fn(reader->png, reader, OnRead);
    png_set_keep_unknown_chunks(reader->png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, (int)(sizeof kIgnoredChunks / 5));
    png_set_keep_unknown_chunks(reader->png, PNG_HANDLE_CHUNK_NEVER, NULL, 0);
    /* Limits for what libpng allocates on its own: chunk data and the number
     * of ancillary chunks kept. Dimensions are bounded below. */
    png_set_chunk_malloc_max(reader->png, 8u << 20);
    png_set_chunk_cache_max(reader->png, 128);
    png_read_info(reader->png, reader->info);
    png_get_IHDR(reader->png, reader->info, &width, &height, &bit_depth, &color_type, &interlace, NULL, NULL);

    has_alpha =
        (color_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(reader->png, reader->info, PNG_INFO_tRNS) != 0;
    components = (color_type & PNG_COLOR_MASK_COLOR) != 0 ? 3u : 1u;
    channels = components + (has_alpha ? 1u : 0u);
    /* width and height are at most 2^31 - 1 (libpng checks), so the product
     * fits into 64 bits. */
    reader->decoded_bytes = (uint64_t)width * height * channels;
    if (reader->decoded_bytes > max_decoded)
        return kVellPngTooLarge;

    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(reader->png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(reader->png);
    if (png_get_valid(reader->png, reader->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(reader->png);
    if (bit_depth == 16)
        png_set_scale_16(reader->png);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(reader->png);
    png_read_update_info(reader->png, reader->info);

    if (png_get_channels(reader->png, reader->info) != channels || png_get_bit_depth(reader->png, reader->info) != 8)
        png_error(reader->png, "unexpected sample layout");
    row_bytes = png_get_rowbytes(reader->png, reader->info);
    if (row_bytes != (size_t)width * channels)
        png_error(reader->png, "unexpected row size");

    pixel_count = (size_t)width * height;
    reader->pixels = (unsigned char*)malloc(pixel_count * channels);
    reader->rows = (png_bytep*)malloc(sizeof(png_bytep) * height);
    if (has_alpha)
        reader->alpha = (unsigned char*)malloc(pixel_count);
    if (!reader->pixels || !reader->rows || (has_alpha && !reader->alpha))
        return kVellPngNoMemory;
    for (y = 0; y < height; ++y)
        reader->rows[y] = reader->pixels + (size_t)y * row_bytes;
    png_read_image(reader->png, reader->rows);
    png_read_end(reader->png, NULL);

    /* Colour to the front of the buffer, alpha into its own plane. Each
     * write lies at or before the read of the same pixel. */
    opaque = 0xFF;
    if (has_alpha) {
        for (i = 0; i < pixel_count; ++i) {
            const unsigned char* pixel = reader->pixels + i * channels;
            unsigned char a = pixel[components];
            memmove(reader->pixels + i * components, pixel, components);
            reader->alpha[i] = a;
            opaque &= a;
        }
    }
    image->width = width;
    image->height = height;
    image->components = components;
    image->samples = reader->pixels;
    reader->pixels = NULL;
    if (has_alpha && opaque != 0xFF) {
        image->alpha = reader->alpha;
        reader->alpha = NULL;
    }
    return kVellPngOk;
}

int VellPngDecode(const unsigned char* data, size_t size, uint64_t max_decoded, VellPngImage* image, char* message,
                  size_t message_size, uint64_t* decoded_bytes)
{
    PngReader reader;
    int result;

    memset(image, 0, sizeof *image);
    memset(&reader, 0, sizeof reader);
    reader.data = data;
    reader.size = size;
    reader.message = message;
    reader.message_size = message_size;
    CopyMessage(&reader, "");

    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (!reader.png)
        return kVellPngNoMemory;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) {
        FreeReader(&reader);
        return kVellPngNoMemory;
    }
    result = Decode(&reader, max_decoded, image);
    if (decoded_bytes)
        *decoded_bytes = reader.decoded_bytes;
    if (result != kVellPngOk) {
        free(image->samples);
        memset(image, 0, sizeof *image);
    }
    FreeReader(&reader);
    return result;
}
