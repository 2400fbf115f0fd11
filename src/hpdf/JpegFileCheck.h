// A look at an image file before libharu's JPEG loader gets it.
//
// libharu takes any file that starts with the JPEG start-of-image marker:
// it walks the marker segments up to a start-of-frame marker without
// checking them against the file and embeds the whole file, so a truncated
// or damaged header becomes a broken image in the PDF. This check walks the
// same segments with bounded reads and asks for a complete, sane frame
// header and a complete scan header behind it.
#ifndef VELLPDF_HPDF_JPEGFILECHECK_H
#define VELLPDF_HPDF_JPEGFILECHECK_H

enum class JpegFileCheck {
    Ok,          // a JPEG file whose header libharu describes correctly
    CannotOpen,  // the file cannot be opened for reading (nErrno says why)
    NotJpeg,     // anything else: not a regular file, not a JPEG, damaged
};

// Checks the file named pszFileName (a relative name against the current
// directory). Sets nErrno for CannotOpen; a directory counts as a file that
// cannot be opened (EISDIR). Reads nothing but the header; never blocks on a
// FIFO or a device.
JpegFileCheck CheckJpegFile(const char* pszFileName, int& nErrno);

#endif
