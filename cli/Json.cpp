/*
 * Writes JSON text directly into a string, with no tree in between. JsonString walks its bytes one
 * UTF-8 character at a time, as Utf8Length measures them, and either copies, escapes or replaces
 * what it finds. CJsonObject grows one string that begins with "{": Member adds the separator and
 * the name, and the Add methods append the value to the string it returns. Line supplies the
 * closing brace on a copy, so an object stays open for more members.
 */
#include "Json.h"

#include <cstdio>

namespace vellcli {

namespace {

// The length of the valid UTF-8 character at the start of bytes, or 0.
std::size_t Utf8Length(std::string_view bytes)
{
    // bytes must not be empty, which the loop in JsonString sees to.
    const unsigned char b0 = static_cast<unsigned char>(bytes[0]);
    std::size_t n;
    unsigned char nLow = 0x80, nHigh = 0xBF;  // the range of the second byte
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0)
            nLow = 0xA0;  // no overlong forms
        else if (b0 == 0xED)
            nHigh = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0)
            nLow = 0x90;
        else if (b0 == 0xF4)
            nHigh = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A character cut off at the end of the text counts as invalid.
    if (bytes.size() < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(bytes[k]);
        if (b < (k == 1 ? nLow : 0x80) || b > (k == 1 ? nHigh : 0xBF))
            return 0;
    }
    return n;
}

void AppendEscape(std::string& strJson, unsigned nCode)
{
    // A backslash, the u, four digits and the NUL take 7 bytes; the codes passed here are at most
    // 0x9F.
    char sz[8];
    std::snprintf(sz, sizeof sz, "\\u%04x", nCode);
    strJson += sz;
}

}  // namespace

std::string JsonString(std::string_view bytes)
{
    std::string strJson = "\"";
    strJson.reserve(bytes.size() + 2);
    while (!bytes.empty()) {
        const unsigned char b = static_cast<unsigned char>(bytes[0]);
        const std::size_t n = Utf8Length(bytes);
        if (n == 0) {
            strJson += "\xEF\xBF\xBD";  // U+FFFD
            // Going on by a single byte finds the next valid character again: a lone E3 81 before
            // "a" gives two U+FFFD, then "a".
            bytes.remove_prefix(1);
            continue;
        }
        if (b == '"' || b == '\\') {
            strJson += '\\';
            strJson += static_cast<char>(b);
        } else if (b == '\n') {
            strJson += "\\n";
        } else if (b == '\t') {
            strJson += "\\t";
        } else if (b == '\r') {
            strJson += "\\r";
        } else if (b < 0x20 || b == 0x7F) {
            AppendEscape(strJson, b);
        } else if (b == 0xC2 && static_cast<unsigned char>(bytes[1]) < 0xA0) {
            AppendEscape(strJson, static_cast<unsigned char>(bytes[1]));  // U+0080 to U+009F
        } else {
            strJson.append(bytes.data(), n);
        }
        bytes.remove_prefix(n);
    }
    return strJson + "\"";
}

std::string& CJsonObject::Member(const char* pszName)
{
    // A size of 1 is the opening brace alone, where a comma would be wrong.
    if (m_strText.size() > 1)
        m_strText += ',';
    m_strText += JsonString(pszName);
    m_strText += ':';
    return m_strText;
}

CJsonObject& CJsonObject::AddString(const char* pszName, std::string_view text)
{
    Member(pszName) += JsonString(text);
    return *this;
}

CJsonObject& CJsonObject::AddBool(const char* pszName, bool bValue)
{
    Member(pszName) += bValue ? "true" : "false";
    return *this;
}

CJsonObject& CJsonObject::AddNumber(const char* pszName, long long nValue)
{
    Member(pszName) += std::to_string(nValue);
    return *this;
}

CJsonObject& CJsonObject::AddThousandths(const char* pszName, long long nThousandths)
{
    std::string& strText = Member(pszName);
    if (nThousandths < 0) {
        // The sign is written apart because -500 / 1000 is 0 and would lose it: -500 gives
        // "-0.500".
        strText += '-';
        nThousandths = -nThousandths;
    }
    char sz[32];
    std::snprintf(sz, sizeof sz, "%lld.%03lld", nThousandths / 1000, nThousandths % 1000);
    strText += sz;
    return *this;
}

}  // namespace vellcli
