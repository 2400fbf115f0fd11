#include "InputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "Encoding.h"
#include "StandardDescriptors.h"
#include "Stop.h"

namespace vellcli {

namespace {

const std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The geta mark 〓 in CP932: what --unmappable geta writes for a character
// that CP932 lacks. Every such character takes two bytes or more in UTF-8,
// so the line never grows.
const std::string_view kCp932Geta = "\x81\xAC";
// The characters written as 〓 that get a warning of their own; the rest
// are counted in one.
const std::size_t kMostGetaWarnings = 10;

// True when bytes are valid UTF-8 and hold at least one character beyond
// ASCII: CP932 text with Japanese in it almost never is.
bool LooksLikeUtf8(std::string_view bytes)
{
    bool bMultibyte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        std::size_t n;
        if (b < 0x80)
            n = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            n = 2;
        else if ((b & 0xF0) == 0xE0)
            n = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            n = 4;
        else
            return false;
        if (i + n > bytes.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        bMultibyte = bMultibyte || n > 1;
        i += n;
    }
    return bMultibyte;
}

}  // namespace

std::string DisplayName(const std::string& strInput)
{
    return strInput == "-" ? "<stdin>" : strInput;
}

bool DecodeLines(std::string&& bytes, Encoding encoding, Unmappable unmappable, CInputLines& lines,
                 std::string& strError, std::vector<InputWarning>& warnings)
{
    warnings.clear();
    const bool bUtf8 = encoding == Encoding::Utf8;
    const bool bBom = std::string_view(bytes).substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (bBom && !bUtf8) {
        lines.Assign(std::string());
        strError = "1:1: a UTF-8 byte-order mark; read this file with --encoding utf-8";
        return false;
    }
    if (!bUtf8 && LooksLikeUtf8(bytes))
        warnings.push_back({"", "looks like UTF-8 but is read as CP932; did you mean --encoding utf-8?"});
    lines.Assign(std::move(bytes));
    if (bBom)
        lines.DropFront(0, kUtf8Bom.size());

    std::unique_ptr<CConverter> pConverter;
    if (bUtf8)
        pConverter.reset(new CConverter("UTF-8", "CP932"));
    std::string strCp932, strPart;
    std::size_t nGeta = 0;
    for (std::size_t i = 0; i < lines.GetCount(); ++i) {
        const std::size_t nLineNo = i + 1;
        if (bUtf8) {
            const std::string_view line = lines.Line(i);
            std::string_view rest = line;
            std::size_t nBad = 0;
            strCp932.clear();
            while (!pConverter->Convert(rest, strPart, nBad)) {
                const std::size_t nOffset = (line.size() - rest.size()) + nBad;
                const std::size_t nLength = Utf8CharLength(line, nOffset);
                // Bytes that are no UTF-8 are an error in any case.
                if (unmappable != Unmappable::Geta || nLength == 0) {
                    strError = std::to_string(nLineNo) + ":" + std::to_string(Utf8Column(line, nOffset)) + ": " +
                               DescribeUnconvertible(line, nOffset);
                    return false;
                }
                strCp932 += strPart;
                strCp932 += kCp932Geta;
                if (++nGeta <= kMostGetaWarnings)
                    warnings.push_back({std::to_string(nLineNo) + ":" + std::to_string(Utf8Column(line, nOffset)),
                                        DescribeUnconvertible(line, nOffset) + "; written as 〓"});
                rest.remove_prefix(nBad + nLength);
            }
            strCp932 += strPart;
            // No character takes more bytes in CP932 than in UTF-8.
            if (!lines.Replace(i, strCp932)) {
                strError = std::to_string(nLineNo) + ": longer in CP932 than in UTF-8";
                return false;
            }
        }
        if (lines.Line(i).size() > static_cast<std::size_t>(INT_MAX)) {
            strError = std::to_string(nLineNo) + ": line too long";
            return false;
        }
    }
    if (nGeta > kMostGetaWarnings) {
        const std::size_t nMore = nGeta - kMostGetaWarnings;
        warnings.push_back({"", std::to_string(nMore) + " more character" + (nMore == 1 ? "" : "s") +
                                    " without a CP932 form written as 〓"});
    }
    return true;
}

namespace {

// Opens strPath for reading; "-" is standard input, which stays open, and
// fails with EBADF when it was closed at the start (its stand-in is no
// input). A FIFO opens without waiting for a writer: ReadSome waits for its
// bytes.
int OpenForReading(const std::string& strPath)
{
    if (strPath != "-")
        return ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (WasClosedAtStart(STDIN_FILENO)) {
        errno = EBADF;
        return -1;
    }
    return STDIN_FILENO;
}

void CloseOpened(int fd)
{
    if (fd != STDIN_FILENO) {
        int nErrno = errno;
        ::close(fd);
        errno = nErrno;
    }
}

// Reads at most nMax bytes into p: their number, 0 at the end, or -1 with
// errno set. A wait for bytes (a pipe, a FIFO, a terminal) ends when a stop
// is requested, with ECANCELED.
ssize_t ReadSome(int fd, char* p, std::size_t nMax)
{
    for (;;) {
        if (StopRequested()) {
            errno = ECANCELED;
            return -1;
        }
        // poll skips a negative descriptor.
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {StopDescriptor(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (fds[1].revents)
            continue;
        if (fds[0].revents & POLLNVAL) {
            errno = EBADF;
            return -1;
        }
        ssize_t n = ::read(fd, p, nMax);
        if (n >= 0)
            return n;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
    }
}

}  // namespace

bool ReadAll(const std::string& strPath, std::string& strBytes)
{
    strBytes.clear();
    int fd = OpenForReading(strPath);
    if (fd < 0)
        return false;
    // A regular file is read straight into a buffer of its size (one byte
    // more to see its end), so that the bytes are never held twice while the
    // buffer grows; what else comes grows the buffer as it comes.
    struct stat st;
    std::size_t nCapacity = 65536;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        nCapacity = static_cast<std::size_t>(st.st_size) + 1;
    std::size_t nUsed = 0;
    ssize_t n;
    strBytes.resize(nCapacity);
    while ((n = ReadSome(fd, &strBytes[nUsed], strBytes.size() - nUsed)) > 0) {
        nUsed += static_cast<std::size_t>(n);
        if (nUsed == strBytes.size())
            strBytes.resize(2 * strBytes.size());
    }
    strBytes.resize(nUsed);
    CloseOpened(fd);
    return n == 0;
}

bool ReadAtMost(const std::string& strPath, char* pBuffer, std::size_t nMax, std::size_t& nRead)
{
    nRead = 0;
    int fd = OpenForReading(strPath);
    if (fd < 0)
        return false;
    ssize_t n = 1;
    while (nRead < nMax && (n = ReadSome(fd, pBuffer + nRead, nMax - nRead)) > 0)
        nRead += static_cast<std::size_t>(n);
    CloseOpened(fd);
    return n >= 0;
}

bool ReadNameList(const std::string& strPath, std::size_t nMostNames, std::vector<std::string>& names,
                  std::string& strError)
{
    const std::string strName = DisplayName(strPath);
    int fd = OpenForReading(strPath);
    if (fd < 0) {
        strError = "cannot read the list of inputs " + strName + ": " + std::strerror(errno);
        return false;
    }
    std::size_t nLineNo = 1;
    std::string strLine;
    // Part of line nLineNo, and whether the line ends with it. A name too
    // long is told as soon as it is seen, whether or not its line ends.
    auto take = [&](std::string_view part, bool bLineEnds) {
        strLine.append(part.data(), part.size());
        if (bLineEnds && !strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // Until the line ends, one byte more may be its CR.
        if (strLine.size() > kMostNameBytes + (bLineEnds ? 0 : 1)) {
            strError = strName + ":" + std::to_string(nLineNo) + ": a name of more than " +
                       std::to_string(kMostNameBytes) + " bytes";
            return false;
        }
        if (!bLineEnds)
            return true;
        if (strLine.find('\0') != std::string::npos) {
            strError = strName + ":" + std::to_string(nLineNo) + ": a name with a NUL byte";
            return false;
        }
        if (!strLine.empty()) {
            if (names.size() >= nMostNames) {
                strError = strName + ": more than " + std::to_string(nMostNames) + " inputs";
                return false;
            }
            names.push_back(std::move(strLine));
        }
        strLine.clear();
        ++nLineNo;
        return true;
    };
    char buffer[65536];
    ssize_t n = 0;
    bool bOk = true;
    while (bOk && (n = ReadSome(fd, buffer, sizeof buffer)) > 0) {
        std::string_view rest(buffer, static_cast<std::size_t>(n));
        for (std::size_t nEnd; bOk && (nEnd = rest.find('\n')) != std::string_view::npos;) {
            bOk = take(rest.substr(0, nEnd), true);
            rest.remove_prefix(nEnd + 1);
        }
        bOk = bOk && take(rest, false);
    }
    if (bOk && n < 0)
        strError = "cannot read the list of inputs " + strName + ": " + std::strerror(errno);
    // The last line needs no line end.
    bOk = bOk && n == 0 && take("", true);
    CloseOpened(fd);
    return bOk;
}

bool ReadInput(const std::string& strInput, Encoding encoding, Unmappable unmappable, CInputLines& lines,
               std::string& strError, std::vector<InputWarning>& warnings, bool& bUnreadable)
{
    std::string strBytes;
    bUnreadable = !ReadAll(strInput, strBytes);
    if (bUnreadable) {
        strError = "cannot read " + DisplayName(strInput) + ": " + std::strerror(errno);
        return false;
    }
    if (!DecodeLines(std::move(strBytes), encoding, unmappable, lines, strError, warnings)) {
        strError = DisplayName(strInput) + ":" + strError;
        return false;
    }
    return true;
}

}  // namespace vellcli
