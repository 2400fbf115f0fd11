// A look at a JPEG file before libharu embeds it.
//
// libharu takes any data that starts with the JPEG start-of-image marker: it
// walks the marker segments up to a start-of-frame marker without checking
// them against the data and embeds all of it, so a truncated or damaged
// header becomes a broken image in the PDF. This check walks the same
// segments within the bytes and asks for a complete, sane frame header that
// libharu describes correctly, and a complete scan header behind it.
#ifndef VELLPDF_IMAGE_JPEGCHECK_H
#define VELLPDF_IMAGE_JPEGCHECK_H

#include <cstddef>
#include <cstdint>

enum class JpegCheck {
    Ok,
    Damaged,      // truncated, or a header that is no JPEG header
    Unsupported,  // a sound header of a kind PDF viewers do not draw from libharu's dictionary
};

// True when the bytes start with the start-of-image marker.
bool HasJpegSignature(const uint8_t* pData, std::size_t nSize);

// Checks bytes that start with the signature. Unless the result is Ok,
// ppszWhy (when given) points to a few static English words on what is wrong.
JpegCheck CheckJpeg(const uint8_t* pData, std::size_t nSize, const char** ppszWhy = nullptr);

#endif
