#include "hpdf/JpegFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Markers (the byte after 0xFF).
const uint8_t kMarkerSoi = 0xD8;
const uint8_t kMarkerEoi = 0xD9;
const uint8_t kMarkerSos = 0xDA;
const uint8_t kMarkerTem = 0x01;
const uint8_t kMarkerRst0 = 0xD0;
const uint8_t kMarkerRst7 = 0xD7;

// The frame kinds libharu recognises: baseline, extended sequential,
// progressive, and extended sequential with arithmetic coding.
bool IsLibharuFrame(uint8_t m)
{
    return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9;
}

// Any start-of-frame marker; 0xC4 (DHT), 0xC8 (JPG) and 0xCC (DAC) share the
// range but are tables.
bool IsFrame(uint8_t m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Markers that stand alone, without a length; libharu reads a length after
// every marker, so none of them may appear in the header it walks.
bool IsStandalone(uint8_t m)
{
    return m == kMarkerTem || (m >= kMarkerRst0 && m <= kMarkerRst7) || m == kMarkerSoi || m == kMarkerEoi ||
           m == 0x00 || m == 0xFF;
}

// Closes a descriptor on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Reads exactly nLength bytes at nOffset through a small buffer; false at
// the end of the file or on a read error.
class HeaderReader {
public:
    explicit HeaderReader(int fd) : m_fd(fd) {}

    bool Read(uint64_t nOffset, uint8_t* pOut, std::size_t nLength)
    {
        while (nLength > 0) {
            if (nOffset < m_nBufferStart || nOffset >= m_nBufferStart + m_nBufferLength) {
                if (!Fill(nOffset))
                    return false;
            }
            std::size_t nAt = static_cast<std::size_t>(nOffset - m_nBufferStart);
            std::size_t nTake = m_nBufferLength - nAt;
            if (nTake > nLength)
                nTake = nLength;
            std::memcpy(pOut, m_buffer + nAt, nTake);
            pOut += nTake;
            nOffset += nTake;
            nLength -= nTake;
        }
        return true;
    }

private:
    bool Fill(uint64_t nOffset)
    {
        for (;;) {
            ssize_t n = pread(m_fd, m_buffer, sizeof m_buffer, static_cast<off_t>(nOffset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            m_nBufferStart = nOffset;
            m_nBufferLength = static_cast<std::size_t>(n);
            return true;
        }
    }

    int m_fd;
    uint8_t m_buffer[16384];
    uint64_t m_nBufferStart = 0;
    std::size_t m_nBufferLength = 0;
};

// Longest frame header (255 components) and scan header (4 components),
// length field included.
const unsigned kMaxFrameLength = 8 + 3 * 255;
const unsigned kMaxScanLength = 6 + 2 * 4;

inline unsigned BigEndian16(const uint8_t* p)
{
    return (static_cast<unsigned>(p[0]) << 8) | p[1];
}

// A frame header that libharu turns into a correct image dictionary: 8 bits
// per sample, a width and height (no height left to a later DNL segment),
// grey, RGB or CMYK, and as many component entries as it announces.
bool IsSaneFrame(const uint8_t* pSegment, unsigned nLength)
{
    if (nLength < 8)
        return false;
    unsigned nPrecision = pSegment[0];
    unsigned nHeight = BigEndian16(pSegment + 1);
    unsigned nWidth = BigEndian16(pSegment + 3);
    unsigned nComponents = pSegment[5];
    if (nPrecision != 8 || nHeight == 0 || nWidth == 0)
        return false;
    if (nComponents != 1 && nComponents != 3 && nComponents != 4)
        return false;
    return nLength == 8 + 3 * nComponents;
}

bool IsSoundHeader(int fd)
{
    HeaderReader reader(fd);
    uint8_t head[4];
    if (!reader.Read(0, head, 2) || head[0] != 0xFF || head[1] != kMarkerSoi)
        return false;

    uint64_t nOffset = 2;
    bool bFrame = false;
    // Every segment is at least 4 bytes long and each read lies behind the
    // one before, so the walk ends within the file.
    for (;;) {
        if (!reader.Read(nOffset, head, 4) || head[0] != 0xFF)
            return false;
        const uint8_t marker = head[1];
        const unsigned nLength = BigEndian16(head + 2);
        if (IsStandalone(marker) || nLength < 2)
            return false;
        // The segment's content: its length counts itself, not the marker.
        const uint64_t nContentOffset = nOffset + 4;
        const unsigned nContent = nLength - 2;
        const uint64_t nNext = nOffset + 2 + nLength;

        if (IsFrame(marker)) {
            uint8_t frame[kMaxFrameLength];
            if (bFrame || !IsLibharuFrame(marker) || nLength > kMaxFrameLength ||
                !reader.Read(nContentOffset, frame, nContent) || !IsSaneFrame(frame, nLength))
                return false;
            bFrame = true;
        } else if (marker == kMarkerSos) {
            // The scan header follows the frame header, names one to four
            // components, and entropy-coded data follows it.
            uint8_t scan[kMaxScanLength];
            uint8_t next;
            return bFrame && nLength >= 8 && nLength <= kMaxScanLength && reader.Read(nContentOffset, scan, nContent) &&
                   scan[0] >= 1 && scan[0] <= 4 && nLength == 6u + 2u * scan[0] && reader.Read(nNext, &next, 1);
        } else if (nContent > 0) {
            // Any other segment only has to lie within the file.
            uint8_t last;
            if (!reader.Read(nNext - 1, &last, 1))
                return false;
        }
        nOffset = nNext;
    }
}

}  // namespace

JpegFileCheck CheckJpegFile(const char* pszFileName, int& nErrno)
{
    nErrno = 0;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    FileDescriptor file(open(pszFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        nErrno = errno;
        return JpegFileCheck::CannotOpen;
    }
    struct stat status;
    if (fstat(file.Get(), &status) != 0) {
        nErrno = errno;
        return JpegFileCheck::CannotOpen;
    }
    if (S_ISDIR(status.st_mode)) {
        nErrno = EISDIR;
        return JpegFileCheck::CannotOpen;
    }
    if (!S_ISREG(status.st_mode))
        return JpegFileCheck::NotJpeg;
    return IsSoundHeader(file.Get()) ? JpegFileCheck::Ok : JpegFileCheck::NotJpeg;
}
