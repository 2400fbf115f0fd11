// The JSON of --report json, compiled in from the command's own sources.
#include <gtest/gtest.h>

#include <string>

#include "Json.h"

namespace {

using vellcli::JsonString;

// The three UTF-8 bytes expected for one rejected input byte. A row with n such bytes expects n
// copies: the surrogate row feeds three bytes and expects three.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A row's bytes go through JsonString and the whole result is compared, so the expected text
// includes the surrounding quotes; even the empty input gives a pair of them.
TEST(JsonString, KeepsUtf8AndEscapesControlsAndBytesThatAreNoUtf8)
{
    const struct {
        const char* what;
        // A std::string made from a plain literal ends at the first NUL, so the row that tests NUL
        // appends it with a counted constructor.
        std::string bytes;
        std::string json;
    } cases[] = {
        {"empty", "", "\"\""},
        {"a plain name", "in/a-1.tsv", "\"in/a-1.tsv\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line ends and tab", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        {"other controls", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0'), "\"\\u0001\\u001f\\u007f\\u0000\""},
        {"C1 controls", "\xC2\x80\xC2\x9F", "\"\\u0080\\u009f\""},
        {"Japanese", "請求書.tsv", "\"請求書.tsv\""},
        {"no-break space and the last two-byte character", "\xC2\xA0\xDF\xBF", "\"\xC2\xA0\xDF\xBF\""},
        {"four bytes", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"the last character", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
        // Each byte that starts no valid character becomes U+FFFD, and the
        // next is read afresh.
        {"CP932", "\x90\xBF\x8B\x81.tsv", "\"" + kReplacement + kReplacement + kReplacement + kReplacement + ".tsv\""},
        {"a lone continuation byte", "a\x80z", "\"a" + kReplacement + "z\""},
        {"overlong", "\xC0\xAF\xE0\x80\xAF",
         "\"" + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement + "\""},
        {"a surrogate", "\xED\xA0\x80", "\"" + kReplacement + kReplacement + kReplacement + "\""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\"" + kReplacement + kReplacement + kReplacement + kReplacement + "\""},
        {"cut at the end", "x\xE3\x81", "\"x" + kReplacement + kReplacement + "\""},
        {"cut before ASCII", "\xE3\x81z", "\"" + kReplacement + kReplacement + "z\""},
        {"bytes that start nothing", "\xF5\xFF", "\"" + kReplacement + kReplacement + "\""},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the row's name tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.bytes), c.json) << c.what;
}

TEST(JsonObject, MembersInOrderOnOneLine)
{
    // The Add calls return the object, so they chain, and members must appear in call order.
    // Thousandths are whole numbers printed with three decimals: 5 gives 0.005 and -1500 gives
    // -1.500. The shifted value, 1099511627776, does not fit in 32 bits.
    vellcli::CJsonObject json;
    json.AddString("input", "a.tsv")
        .AddNumber("index", 12)
        .AddBool("ok", true)
        .AddBool("skipped", false)
        .AddThousandths("ms", 1234)
        .AddThousandths("small", 5)
        .AddThousandths("negative", -1500)
        .AddNumber("big", 1LL << 40);
    EXPECT_EQ(json.Line(),
              "{\"input\":\"a.tsv\",\"index\":12,\"ok\":true,\"skipped\":false,\"ms\":1.234,\"small\":0.005,"
              "\"negative\":-1.500,\"big\":1099511627776}\n");
    // Without members the braces and the line end are still written.
    EXPECT_EQ(vellcli::CJsonObject().Line(), "{}\n");
}

}  // namespace
