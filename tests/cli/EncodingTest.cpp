// The command's conversions between UTF-8 and CP932, compiled in from the
// command's own sources.
#include <gtest/gtest.h>

#include <string>

#include "Encoding.h"

namespace {

using vellcli::Cp932ToUtf8;

TEST(Cp932ToUtf8, EachByteWithoutAFormBecomesOneQuestionMark)
{
    const struct {
        const char* what;
        std::string cp932;
        std::string utf8;
    } cases[] = {
        {"empty", "", ""},
        {"ASCII", "EVP020: abc", "EVP020: abc"},
        {"two-byte characters", "\x83\x70\x83\x89", "パラ"},
        {"half-width katakana", "\xB1\xB2", "ｱｲ"},
        {"a byte that is no character",
         "A\x80"
         "B",
         "A?B"},
        {"each of several such bytes", "\xA0\xFD\xFE\xFF", "????"},
        // The lead byte has no trail byte: it alone is replaced, and the
        // byte after it is read again as a character of its own.
        {"a lead byte before a blank", "\x81 x", "? x"},
        {"a lead byte before a tab", "\x82\t", "?\t"},
        {"a lead byte at the end", "abc\x82", "abc?"},
        {"around a good character", "\xFF\x82\xA0\xFF", "?あ?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.what;
}

}  // namespace
