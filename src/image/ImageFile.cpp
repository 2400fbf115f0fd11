/*
 * Loads a regular file into a malloc buffer in two steps that share one descriptor and its stat
 * result: opening rejects other kinds of file, then reading fills the buffer within a byte cap.
 * The read takes that cap as given, so EffectiveMaxImageBytes must be applied beforehand for 0 to
 * mean the default. Failures are thrown as exception pointers, and a partly filled buffer is freed
 * as its owner unwinds.
 */
#include "image/ImageFile.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "image/ImageFault.h"
#include "platform/FileOpen.h"

namespace {

// "WHAT: ERROR", or with a path "WHAT: PATH: ERROR", as the fonts say it.
[[noreturn]] void ThrowWithErrno(ImageFault fault, const char* pszWhat, int nErrno, const char* pszPath = nullptr)
{
    char szBuffer[128];
    char szReason[192];
    // The GNU strerror_r: returns the text, which may not be in szBuffer.
    const char* pszText = ::strerror_r(nErrno, szBuffer, sizeof szBuffer);
    if (pszPath)
        std::snprintf(szReason, sizeof szReason, "%s: %s: %s", pszWhat, pszPath, pszText);
    else
        std::snprintf(szReason, sizeof szReason, "%s: %s", pszWhat, pszText);
    throw new CImageException(fault, szReason, nErrno);
}

[[noreturn]] void ThrowTooLarge(uint64_t nMaxBytes)
{
    char szReason[96];
    std::snprintf(szReason, sizeof szReason, "image larger than %" PRIu64 " bytes", nMaxBytes);
    throw new CImageException(ImageFault::TooLarge, szReason);
}

}  // namespace

uint64_t EffectiveMaxImageBytes(uint64_t nRequested)
{
    if (nRequested == 0)
        return kDefaultMaxImageBytes;
    // The upper bound also keeps nMaxBytes + 1 in ReadImageFile from wrapping.
    return nRequested < kLargestMaxImageBytes ? nRequested : kLargestMaxImageBytes;
}

void OpenImageFile(const char* pszPath, CFileDescriptor& fd, struct stat& st)
{
    if (int nError = OpenForReading(pszPath, fd, st))
        ThrowWithErrno(ImageFault::CannotOpen, "image cannot be opened", nError, pszPath);
    if (!S_ISREG(st.st_mode)) {
        fd.Reset();
        throw new CImageException(ImageFault::NotRegularFile, "image is not a regular file");
    }
}

ImageBytes ReadImageFile(int fd, const struct stat& st, uint64_t nMaxBytes)
{
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > nMaxBytes)
        ThrowTooLarge(nMaxBytes);
    // Room for the size fstat gave and one byte more, which shows whether
    // the file has grown since.
    std::size_t nCapacity = static_cast<std::size_t>(st.st_size) + 1;
    ImageBytes bytes;
    bytes.pData.reset(static_cast<uint8_t*>(std::malloc(nCapacity)));
    if (!bytes.pData)
        throw new CMemoryException();
    for (;;) {
        // A full buffer means the file outgrew its fstat size. With a cap of 100 and a size of 60,
        // capacity goes from 61 to 101, as 122 is held to the cap plus one; filling 101 proves the
        // file too large.
        if (bytes.nSize == nCapacity) {
            if (nCapacity > nMaxBytes)
                ThrowTooLarge(nMaxBytes);
            std::size_t nGrown = nCapacity * 2;
            if (nGrown > nMaxBytes + 1)
                nGrown = static_cast<std::size_t>(nMaxBytes) + 1;
            void* p = std::realloc(bytes.pData.get(), nGrown);
            if (!p)
                throw new CMemoryException();
            // realloc has already disposed of the old block, so release drops it without a second
            // free.
            bytes.pData.release();
            bytes.pData.reset(static_cast<uint8_t*>(p));
            nCapacity = nGrown;
        }
        // The explicit offset keeps the descriptor's own position out of play, and a short read
        // just continues from nSize.
        ssize_t n =
            ::pread(fd, bytes.pData.get() + bytes.nSize, nCapacity - bytes.nSize, static_cast<off_t>(bytes.nSize));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowWithErrno(ImageFault::CannotRead, "image cannot be read", errno);
        if (n == 0)
            break;
        bytes.nSize += static_cast<std::size_t>(n);
    }
    if (bytes.nSize > nMaxBytes)
        ThrowTooLarge(nMaxBytes);
    return bytes;
}
