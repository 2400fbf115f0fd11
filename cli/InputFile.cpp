#include "InputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "Encoding.h"

namespace vellcli {

namespace {

const std::string_view kUtf8Bom = "\xEF\xBB\xBF";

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

bool DecodeLines(std::string_view bytes, Encoding encoding, CStringArray& lines, std::string& strError,
                 std::string& strWarning)
{
    lines.RemoveAll();
    strWarning.clear();
    const bool bUtf8 = encoding == Encoding::Utf8;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        if (!bUtf8) {
            strError = "1:1: a UTF-8 byte-order mark; read this file with --encoding utf-8";
            return false;
        }
        bytes.remove_prefix(kUtf8Bom.size());
    }
    if (!bUtf8 && LooksLikeUtf8(bytes))
        strWarning = "looks like UTF-8 but is read as CP932; did you mean --encoding utf-8?";

    std::unique_ptr<CConverter> pConverter;
    if (bUtf8)
        pConverter.reset(new CConverter("UTF-8", "CP932"));
    std::string strCp932;
    std::size_t nLineNo = 0;
    while (!bytes.empty()) {
        ++nLineNo;
        std::size_t nEnd = bytes.find('\n');
        std::string_view line = bytes.substr(0, nEnd);
        bytes.remove_prefix(nEnd == std::string_view::npos ? bytes.size() : nEnd + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (bUtf8) {
            std::size_t nBad = 0;
            if (!pConverter->Convert(line, strCp932, nBad)) {
                strError = std::to_string(nLineNo) + ":" + std::to_string(Utf8Column(line, nBad)) + ": " +
                           DescribeUnconvertible(line, nBad);
                return false;
            }
            line = strCp932;
        }
        if (line.size() > static_cast<std::size_t>(INT_MAX)) {
            strError = std::to_string(nLineNo) + ": line too long";
            return false;
        }
        lines.Add(CString(line.data(), static_cast<int>(line.size())));
    }
    return true;
}

bool ReadAll(const std::string& strPath, std::string& strBytes)
{
    strBytes.clear();
    int fd = strPath == "-" ? STDIN_FILENO : ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    bool bOk = true;
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            strBytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            bOk = false;
            break;
        }
    }
    int nErrno = errno;
    if (fd != STDIN_FILENO)
        ::close(fd);
    errno = nErrno;
    return bOk;
}

bool ReadInput(const std::string& strInput, Encoding encoding, CStringArray& lines, std::string& strError,
               std::string& strWarning)
{
    std::string strBytes;
    if (!ReadAll(strInput, strBytes)) {
        strError = "cannot read " + DisplayName(strInput) + ": " + std::strerror(errno);
        return false;
    }
    if (!DecodeLines(strBytes, encoding, lines, strError, strWarning)) {
        strError = DisplayName(strInput) + ":" + strError;
        return false;
    }
    return true;
}

}  // namespace vellcli
