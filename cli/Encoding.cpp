/*
 * Converts whole texts through iconv, finds the byte where a conversion stops, and decodes UTF-8
 * by hand to explain that spot. Convert reports the offset; Cp932ToUtf8 uses it to step over the
 * byte and go on, while DescribeUnconvertible, Utf8CharLength and Utf8Column turn an offset into a
 * reason, a length and a column. Malformed UTF-8 is an ordinary result of the decoder, which lets
 * its callers tell broken bytes from a valid character that CP932 lacks.
 */
#include "Encoding.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace vellcli {

namespace {

// The code point of the UTF-8 sequence at text[nOffset] and its length;
// false when the bytes there are no valid UTF-8 sequence.
bool DecodeUtf8(std::string_view text, std::size_t nOffset, char32_t& cp, std::size_t& nLength)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + nOffset;
    // nOffset must not exceed text.size(), as this unsigned difference would wrap.
    std::size_t nLeft = text.size() - nOffset;
    if (nLeft == 0)
        return false;
    unsigned char b = p[0];
    char32_t nMin;
    if (b < 0x80) {
        cp = b;
        nLength = 1;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        nLength = 2;
        nMin = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        nLength = 3;
        nMin = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        nLength = 4;
        nMin = 0x10000;
    } else {
        return false;
    }
    if (nLeft < nLength)
        return false;
    for (std::size_t i = 1; i < nLength; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // nMin refuses overlong forms: C0 80 decodes to 0, below 0x80. E3 81 82 gives 3, then 0xC1,
    // then 0x3042, which is at least 0x800 and passes. Surrogates are refused too.
    return cp >= nMin && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

CConverter::CConverter(const char* pszFrom, const char* pszTo) : m_cd(iconv_open(pszTo, pszFrom))
{
    // Throwing here means the destructor does not run, so iconv_close never gets the invalid
    // descriptor.
    if (m_cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + pszFrom + " to " + pszTo);
}

CConverter::~CConverter()
{
    iconv_close(m_cd);
}

bool CConverter::Convert(std::string_view text, std::string& strOut, std::size_t& nBadOffset)
{
    // Returns the descriptor to its initial state, since an earlier call may have stopped in the
    // middle of a text.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    strOut.clear();
    char* pIn = const_cast<char*>(text.data());
    std::size_t nInLeft = text.size();
    char buffer[4096];
    while (nInLeft > 0) {
        char* pOut = buffer;
        std::size_t nOutLeft = sizeof buffer;
        std::size_t r = iconv(m_cd, &pIn, &nInLeft, &pOut, &nOutLeft);
        strOut.append(buffer, static_cast<std::size_t>(pOut - buffer));
        // E2BIG only means that the buffer is full; its bytes are already appended, and the next
        // round goes on from pIn.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ: no form, or invalid; EINVAL: cut off at the end.
            nBadOffset = static_cast<std::size_t>(pIn - text.data());
            return false;
        }
    }
    // With no input, iconv writes whatever a stateful target encoding needs to end in its initial
    // state.
    char* pOut = buffer;
    std::size_t nOutLeft = sizeof buffer;
    iconv(m_cd, nullptr, nullptr, &pOut, &nOutLeft);
    strOut.append(buffer, static_cast<std::size_t>(pOut - buffer));
    return true;
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    CConverter converter("CP932", "UTF-8");
    std::string strResult, strPart;
    std::size_t nBad = 0;
    // With a bad byte at offset 2 of 5, two bytes are converted, '?' is added and three bytes are
    // removed, leaving two. Each failure removes at least one byte, so the loop ends.
    while (!converter.Convert(cp932, strPart, nBad)) {
        strResult += strPart;
        strResult += '?';
        cp932.remove_prefix(nBad + 1);
    }
    return strResult + strPart;
}

std::string DescribeUnconvertible(std::string_view text, std::size_t nOffset)
{
    char32_t cp = 0;
    std::size_t nLength = 0;
    char szCode[32];
    if (!DecodeUtf8(text, nOffset, cp, nLength)) {
        unsigned char b = nOffset < text.size() ? static_cast<unsigned char>(text[nOffset]) : 0;
        std::snprintf(szCode, sizeof szCode, "0x%02X", b);
        return std::string("invalid UTF-8 byte ") + szCode;
    }
    std::snprintf(szCode, sizeof szCode, "U+%04X", static_cast<unsigned>(cp));
    std::string strShown;
    // Control characters are named by code only, so that the message does not send them to a
    // terminal.
    if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0))
        strShown = "'" + std::string(text.substr(nOffset, nLength)) + "' ";
    return "character " + strShown + "(" + szCode + ") has no CP932 form";
}

std::size_t Utf8CharLength(std::string_view text, std::size_t nOffset)
{
    char32_t cp = 0;
    std::size_t nLength = 0;
    return DecodeUtf8(text, nOffset, cp, nLength) ? nLength : 0;
}

std::size_t Utf8Column(std::string_view text, std::size_t nOffset)
{
    std::size_t nColumn = 1;
    for (std::size_t i = 0; i < nOffset && i < text.size(); ++i) {
        // Only bytes that begin a character count. In "aéb" the b is at offset 3, after two such
        // bytes, so its column is 3.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++nColumn;
    }
    return nColumn;
}

}  // namespace vellcli
