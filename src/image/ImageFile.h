// An image file named by a record, opened once and read once through the
// same descriptor, within a size cap.
#ifndef VELLPDF_IMAGE_IMAGEFILE_H
#define VELLPDF_IMAGE_IMAGEFILE_H

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/FileDescriptor.h"

// Image sizes: the default cap of a file (and of its decoded pixels), and
// the largest cap a caller may set (libharu counts image bytes in 32 bits
// and holds the whole PDF in memory).
const uint64_t kDefaultMaxImageBytes = uint64_t(64) << 20;
const uint64_t kLargestMaxImageBytes = uint64_t(1) << 30;

// The cap to use for a caller's value: 0 is the default; larger values than
// kLargestMaxImageBytes are held to it.
uint64_t EffectiveMaxImageBytes(uint64_t nRequested);

// The images of one document together (JPEG files as they are embedded,
// the decoded pixels and alpha of PNG and BMP files) may take this many
// times the cap of one file: 256 MiB by default.
const uint64_t kDocumentImageCaps = 4;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// Bytes from malloc (the PNG decoder is C), freed with free.
typedef std::unique_ptr<uint8_t[], FreeDeleter> CByteBuffer;

struct ImageBytes {
    CByteBuffer pData;
    std::size_t nSize = 0;
};

// Opens pszPath (a relative name against the current directory) without
// blocking, and fills st from the descriptor. Throws a CImageException
// pointer: CannotOpen with the errno value (a directory gives EISDIR) and
// the reason "image cannot be opened: PATH: ERROR", or NotRegularFile for
// anything but a regular file.
void OpenImageFile(const char* pszPath, CFileDescriptor& fd, struct stat& st);

// Reads the whole file from its start. A file whose size is over nMaxBytes
// fails at once, before anything is read, and so does one that grows over it
// while it is read (CImageException TooLarge); a read error is CannotRead.
ImageBytes ReadImageFile(int fd, const struct stat& st, uint64_t nMaxBytes);

#endif
