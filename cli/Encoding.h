// Conversions between UTF-8 and CP932 through iconv.
#ifndef VELLPDF_CLI_ENCODING_H
#define VELLPDF_CLI_ENCODING_H

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vellcli {

// One iconv conversion, opened once and used for many texts.
class CConverter {
public:
    // Throws std::runtime_error when iconv knows either encoding not.
    CConverter(const char* pszFrom, const char* pszTo);
    ~CConverter();
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Converts text into strOut. On a byte sequence that is invalid or has
    // no form in the target encoding returns false with nBadOffset the
    // offset in text where it starts; strOut then holds what came before.
    bool Convert(std::string_view text, std::string& strOut, std::size_t& nBadOffset);

private:
    iconv_t m_cd;
};

// The UTF-8 form of a CP932 text, such as a message of the library; bytes
// without a form become '?'.
std::string Cp932ToUtf8(std::string_view cp932);

// Why the UTF-8 text at text[nOffset] cannot become CP932, for a message:
// "character 'é' (U+00E9) has no CP932 form" or "invalid UTF-8 byte 0xFF".
std::string DescribeUnconvertible(std::string_view text, std::size_t nOffset);

// The number of bytes of the valid UTF-8 character at text[nOffset]; 0 when
// the bytes there are none.
std::size_t Utf8CharLength(std::string_view text, std::size_t nOffset);

// The one-based column, counted in characters, of the byte at nOffset of a
// UTF-8 text.
std::size_t Utf8Column(std::string_view text, std::size_t nOffset);

}  // namespace vellcli

#endif
