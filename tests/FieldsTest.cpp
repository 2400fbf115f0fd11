// Reading record fields: the scanner, numbers and splitting at a delimiter.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <vellpdf/CStringArray.h>

#include "render/CFieldScanner.h"
#include "render/FieldNumbers.h"
#include "render/RecordSchema.h"
#include "render/SplitFields.h"

namespace {

std::vector<std::string> Tokens(const std::string& line, std::size_t limit = 63)
{
    CFieldScanner scanner{std::string_view(line)};
    std::vector<std::string> out;
    std::string_view f;
    while (scanner.Token(f, limit) == RecordFault::None)
        out.emplace_back(f);
    return out;
}

std::vector<std::string> Split(const std::string& text, const std::string& delim)
{
    CStringArray result;
    result.Add("stale");
    SplitFields(CString(text.data(), static_cast<int>(text.size())), result,
                CString(delim.data(), static_cast<int>(delim.size())));
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < result.GetSize(); ++i)
        out.emplace_back(result[i].GetString(), static_cast<std::size_t>(result[i].GetLength()));
    return out;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        const char kDigits[] = "0123456789abcdef";
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
        out += ' ';
    }
    return out;
}

TEST(FieldScanner, TokensSkipAnyWhiteSpaceAndEmptyFields)
{
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a\tb", {"a", "b"}},
        {" \t a  b\r\n", {"a", "b"}},
        {"a\t\tb", {"a", "b"}},  // an empty field is not seen
        {"a b\tc", {"a", "b", "c"}},
        {"\x81\x9fLine\t1", {"\x81\x9fLine", "1"}},
        {"", {}},
        {" \t\v\f", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

// White space is the blank and 0x09 to 0x0D, and nothing else, alike for
// the scanner and the numbers: bytes above 0x7F (signed as chars), 0x1C to
// 0x1F and NBSP-like bytes are no white space.
TEST(FieldScanner, TheScannerAndTheNumbersShareOneWhiteSpace)
{
    for (int b = 1; b < 256; ++b) {
        const bool bSpace = b == 0x20 || (b >= 0x09 && b <= 0x0D);
        const std::string c(1, static_cast<char>(b));
        SCOPED_TRACE(b);
        const bool bStartsNumber = (b >= '0' && b <= '9') || b == '+' || b == '-';
        if (!bStartsNumber) {
            EXPECT_EQ(ReadInteger(c + "7") == 7, bSpace);
        }
        if (b != '8') {
            EXPECT_EQ(Tokens(c + "8") == std::vector<std::string>{"8"}, bSpace);
        }
    }
}

TEST(FieldScanner, FieldLimitRefusesInsteadOfCutting)
{
    std::string f63(63, 'x'), f64(64, 'x');
    std::string_view f;
    std::string okLine = "k\t" + f63;
    CFieldScanner ok{std::string_view(okLine)};
    ASSERT_EQ(ok.Token(f, 63), RecordFault::None);
    ASSERT_EQ(ok.Token(f, 63), RecordFault::None);
    EXPECT_EQ(f.size(), 63u);

    std::string line = "k\t" + f64 + "\tnext";
    CFieldScanner over{std::string_view(line)};
    ASSERT_EQ(over.Token(f, 63), RecordFault::None);
    EXPECT_EQ(over.Token(f, 63), RecordFault::FieldTooLong);
}

TEST(FieldScanner, UpToTabKeepsBlanksButNotLeadingSpace)
{
    std::string line = "k\t  name with blanks \t1";
    CFieldScanner scanner{std::string_view(line)};
    std::string_view f;
    ASSERT_EQ(scanner.Token(f, 63), RecordFault::None);
    ASSERT_EQ(scanner.UpToTab(f, 263), RecordFault::None);
    EXPECT_EQ(f, "name with blanks ");
    ASSERT_EQ(scanner.Token(f, 63), RecordFault::None);
    EXPECT_EQ(f, "1");
    EXPECT_EQ(scanner.UpToTab(f, 263), RecordFault::TooFewFields);
}

TEST(FieldScanner, LineEndsAtItsFirstNul)
{
    CString line("a\tb\0c\td", 7);
    CFieldScanner scanner(line);
    std::string_view f[3];
    EXPECT_EQ(scanner.Tokens(f, 3, 63), RecordFault::TooFewFields);
    EXPECT_EQ(f[1], "b");
}

// The writer reads a line's keyword without finding the record's end
// first: the token must be the first one of the record text all the same.
TEST(FieldScanner, LeadingTokenIsTheFirstTokenOfTheRecordText)
{
    const std::string lines[] = {
        "",
        " \t\r\n",
        "kw",
        "kw\tx",
        "\t  kw x",
        std::string("kw\0x", 4),
        std::string("k\0w", 3),
        std::string("\0kw", 3),
        std::string(" \0kw", 4),
        std::string("abcdefgh\0ijk", 12),  // the NUL in the second word
        std::string("abcdefghijklmno\0", 16),
        "a\x01\x1f"
        "b\tc",  // control bytes that are no white space
        "\x81\x9fString\t\x82\x6c",
        "\x81\tx",  // a tab after a lead byte still ends a token
        std::string(2000, 'k') + "\tx",
    };
    for (const std::string& line : lines) {
        const CString str(line.data(), static_cast<int>(line.size()));
        CFieldScanner scanner(str);
        std::string_view expected;
        if (scanner.Token(expected, SIZE_MAX) != RecordFault::None)
            expected = std::string_view();
        EXPECT_EQ(LeadingToken(str), expected) << line;
    }
}

// ReadPlainRecord reads a record in one pass only when it is plain, and
// then reads what the scanner reads, field by field, and what the split at
// tabs finds: a ◆String-like record (a token, a field with blanks, a token,
// then the rest) and a record of tokens only (three, then anything).
TEST(FieldScanner, PlainRecordsReadAsTheScannerAndTheSplitReadThem)
{
    struct Case {
        std::string line;
        bool bPlainWithText;    // as a token, a field with blanks, a token, a tab, the rest
        bool bPlainTokensOnly;  // as three tokens
    } cases[] = {
        {"k\tface\t1\ttext", true, true},
        {"k\tMS face \t-1\t+2\ttext", true, false},             // blanks inside the second field
        {"k\tface\t1\t", true, true},                           // an empty rest
        {"k\tface\t1\t\ttext", true, true},                     // an empty field after those read
        {"k\tface\t1\tx\x81\ty", true, true},                   // a tab after a lead byte in the rest
        {std::string("k\tface\t1\tte\0\txt", 15), true, true},  // the record ends at the NUL
        {std::string("k\tfa\0ce\t1\tt", 11), false, false},
        {"k\t\x82\x6c\x82\x72 \x83\x53\x83\x56\t1\t\x82\xa0", true, false},
        {"k\t\x81\x81\t1\ttext", true, true},   // two lead bytes: a character
        {"k\tfac\x81\t1\ttext", false, false},  // the tab is a second byte
        {"k\t\x81\t\t1\ttext", false, false},
        {"k\tf\x01\x1f\t1\x02\ttext", true, true},  // control bytes that are no white space
        {"k\t  face\t1\ttext", false, false},       // white space before a field
        {" k\tface\t1\ttext", false, false},
        {"k\tface\t\t1\ttext", false, false},  // an empty field among those read
        {"k\tface\t1 2\ttext", false, true},   // a blank ends the third token
        {"k\tface\t1\v\ttext", false, true},
        {"k\tface\t1", false, true},  // nothing after the third field
        {"k\tface", false, false},
        {"", false, false},
        {"k\tface\t" + std::string(63, '9') + "\ttext", true, true},
        {"k\tface\t" + std::string(64, '9') + "\ttext", false, false},  // too long: the scanner refuses it
        {"k\t" + std::string(64, 'f') + "\t1\ttext", false, false},
    };
    const std::size_t kMax = 63;
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.line));
        const CString str(c.line.data(), static_cast<int>(c.line.size()));
        const std::string_view record = RecordText(str);
        const std::vector<std::string> split = Split(std::string(record), "\t");

        std::string_view plain[3], rest;
        ASSERT_EQ(ReadPlainRecord(record, plain, 3, kMax, 1, true, rest), c.bPlainWithText);
        if (c.bPlainWithText) {
            CFieldScanner scanner(record);
            std::string_view read[3];
            ASSERT_EQ(scanner.Token(read[0], kMax), RecordFault::None);
            ASSERT_EQ(scanner.UpToTab(read[1], kMax), RecordFault::None);
            ASSERT_EQ(scanner.Token(read[2], kMax), RecordFault::None);
            std::vector<std::string> fields(plain, plain + 3);
            for (const std::string& f : Split(std::string(rest), "\t"))
                fields.push_back(f);
            EXPECT_EQ(fields, split);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(plain[i], read[i]);
        }

        ASSERT_EQ(ReadPlainRecord(record, plain, 3, kMax, -1, false, rest), c.bPlainTokensOnly);
        if (c.bPlainTokensOnly) {
            CFieldScanner scanner(record);
            std::string_view read[3];
            ASSERT_EQ(scanner.Tokens(read, 3, kMax), RecordFault::None);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(plain[i], read[i]);
        }
    }
}

TEST(FieldScanner, PlainRecordsReadAsTheScannerReadsThemOnAnyBytes)
{
    // Four pieces joined by tabs, of tabs, other white space, control bytes,
    // lead bytes and plain bytes in any order: what the one pass reads, the
    // scanner and the split read too.
    const char kBytes[] = {'\t', ' ', '\r', '\x01', '\x81', '\x9f', '\xe0', '\xfc', '\xa1', 'a', '0', '0', 'a'};
    uint32_t n = 4711;
    for (int nCase = 0; nCase < 20000; ++nCase) {
        std::string line;
        for (int nPiece = 0; nPiece < 4; ++nPiece) {
            if (nPiece > 0)
                line += '\t';
            n = n * 1103515245u + 12345u;
            const std::size_t nLength = (n >> 16) % 6;
            for (std::size_t i = 0; i < nLength; ++i) {
                n = n * 1103515245u + 12345u;
                line += kBytes[(n >> 16) % sizeof kBytes];
            }
        }
        SCOPED_TRACE(Hex(line));
        const bool bWithBlanks = nCase % 2 == 0;
        std::string_view plain[3], rest;
        if (!ReadPlainRecord(line, plain, 3, 4, bWithBlanks ? 1 : -1, bWithBlanks, rest))
            continue;
        CFieldScanner scanner{std::string_view(line)};
        std::string_view read[3];
        ASSERT_EQ(scanner.Token(read[0], 4), RecordFault::None);
        if (bWithBlanks) {
            ASSERT_EQ(scanner.UpToTab(read[1], 4), RecordFault::None);
            ASSERT_EQ(scanner.Token(read[2], 4), RecordFault::None);
            std::vector<std::string> fields(plain, plain + 3);
            for (const std::string& f : Split(std::string(rest), "\t"))
                fields.push_back(f);
            ASSERT_EQ(fields, Split(line, "\t"));
        } else {
            ASSERT_EQ(scanner.Tokens(read + 1, 2, 4), RecordFault::None);
        }
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(plain[i], read[i]);
    }
}

// The value of field i of a record, as long as its row lets it be (a text:
// a few bytes) and told apart from the others; the field read up to its
// tab holds blanks, and the text blanks and a double-byte character.
std::string LongestValue(const RecordSchema& schema, int i)
{
    const FieldSchema& field = schema.pFields[i];
    if (i == 0)
        return std::string(schema.keyword);
    if (field.read == FieldRead::Text)
        return "t e\x82\xa0xt";
    std::string value(field.nMaxBytes, static_cast<char>('a' + i));
    if (field.read == FieldRead::UpToTab)
        value[1] = ' ';
    return value;
}

std::string Join(const std::vector<std::string>& fields, const std::string& separator)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? separator : std::string()) + fields[i];
    return line;
}

// Every record is read by its schema row: each field in its place, the
// longest its row allows, written plainly (read in one pass) or, for the
// records of tokens only, with other white space between the fields (read
// by the scanner); one byte more than the row allows refuses the record.
TEST(RecordReader, EveryRowReadsItsFieldsInPlaceUpToTheirLimits)
{
    for (const RecordSchema* pSchema : kRecordSchemas) {
        const RecordSchema& schema = *pSchema;
        SCOPED_TRACE(std::string(schema.keyword.substr(2)));
        std::vector<std::string> values;
        for (int i = 0; i < schema.nFields; ++i)
            values.push_back(LongestValue(schema, i));
        const bool bTokensOnly = schema.nUpToTabField < 0 && schema.text == RecordSchema::Text::None;
        std::vector<std::string> lines = {Join(values, "\t")};
        if (bTokensOnly)
            lines.push_back(" \t" + Join(values, " \r\t\t") + " ");
        for (const std::string& line : lines) {
            std::string_view fields[kMostFields];
            ASSERT_EQ(ReadRecord(line, schema, fields), RecordFault::None) << line;
            for (int i = 0; i < schema.nFields; ++i)
                EXPECT_EQ(fields[i], values[i]) << i;
        }
        for (int nLonger = 1; nLonger < schema.nTokenFields; ++nLonger) {
            std::vector<std::string> longer = values;
            longer[static_cast<std::size_t>(nLonger)] += 'z';
            std::string_view fields[kMostFields];
            EXPECT_EQ(ReadRecord(Join(longer, "\t"), schema, fields), RecordFault::FieldTooLong) << nLonger;
            if (bTokensOnly) {
                EXPECT_EQ(ReadRecord(Join(longer, " "), schema, fields), RecordFault::FieldTooLong) << nLonger;
            }
        }
        // One field too few.
        std::vector<std::string> shorter(values.begin(), values.begin() + schema.nTokenFields - 1);
        std::string_view fields[kMostFields];
        EXPECT_EQ(ReadRecord(Join(shorter, "\t"), schema, fields), RecordFault::TooFewFields);
    }
}

// A text counts as the last tab field: an optional one (the ■Page title)
// only when the record splits into exactly its fields, a required one (the
// ◆String text) must be there, not empty, with no further field, and the
// face name before it must not be blank.
TEST(RecordReader, TextsAreTheLastOfExactlyTheRecordsTabFields)
{
    const std::string page = "\x81\xa1Page\tA4Y\t2970\t2100";
    const std::string text = "\x81\x9fString\tface name\t128\tP\t350\tQ\t100\t100\tH\t175\t0\t1000\t2000";
    struct Case {
        const RecordSchema& schema;
        std::string line;
        RecordFault fault;
        std::string text;
    } cases[] = {
        {RecordSchemas::kPage, page, RecordFault::None, ""},
        {RecordSchemas::kPage, page + "\ttitle one", RecordFault::None, "title one"},
        {RecordSchemas::kPage, page + "\t", RecordFault::None, ""},
        {RecordSchemas::kPage, page + "\ttitle\tmore", RecordFault::None, ""},
        {RecordSchemas::kPage, page + "\t\x81\tx", RecordFault::None, "\x81\tx"},  // the tab is a second byte
        {RecordSchemas::kString, text + "\t a \x82\xa0", RecordFault::None, " a \x82\xa0"},
        {RecordSchemas::kString, text + "\t\x81\tx", RecordFault::None, "\x81\tx"},
        {RecordSchemas::kString, text, RecordFault::WrongFieldCount, ""},
        {RecordSchemas::kString, text + "\ta\tb", RecordFault::WrongFieldCount, ""},
        {RecordSchemas::kString, text + "\t", RecordFault::EmptyText, ""},
        {RecordSchemas::kString, "\x81\x9fString\t \tface" + text.substr(text.find("\t128")) + "\tx",
         RecordFault::TooFewFields, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string_view fields[kMostFields];
        ASSERT_EQ(ReadRecord(c.line, c.schema, fields), c.fault);
        if (c.fault == RecordFault::None) {
            EXPECT_EQ(fields[c.schema.nFields - 1], c.text);
        }
    }
}

TEST(FieldNumbers, ReadFloatLikeAtofButDecimalOnlyAndFinite)
{
    struct Case {
        std::string field;
        bool finite;
        float value;
    } cases[] = {
        {"2970", true, 2970.0f},
        {"007", true, 7.0f},
        {"-0", true, -0.0f},
        {"16777217", true, 16777216.0f},  // rounded to single precision
        {"123456789012345", true, 123456789012345.0f},
        {"1234567890123456789", true, 1234567890123456789.0f},
        {"5.", true, 5.0f},
        {"5e", true, 5.0f},
        {"2e3", true, 2000.0f},
        {"2970.5", true, 2970.5f},
        {"-1.5e2", true, -150.0f},
        {"+3", true, 3.0f},
        {".5", true, 0.5f},
        {"12abc", true, 12.0f},
        {"abc", true, 0.0f},
        {"--1", true, 0.0f},
        {"+-1", true, 0.0f},
        {"0x10", true, 0.0f},
        {"", true, 0.0f},
        {".", true, 0.0f},
        {"-.5", true, -0.5f},
        {".e5", true, 0.0f},
        // Words are no decimal form: they read as a field without a number.
        {"nan", true, 0.0f},
        {"NaN", true, 0.0f},
        {"inf", true, 0.0f},
        {"-INF", true, 0.0f},
        {"-infinity", true, 0.0f},
        {"Infinity", true, 0.0f},
        // Too small for single precision: 0, keeping the sign; beyond double
        // too, however far.
        {"1e-45", true, 1e-45f},
        {"1e-46", true, 0.0f},
        {"1e-400", true, 0.0f},
        {"1e-5000", true, 0.0f},
        {"-1e-5000", true, -0.0f},
        {"0.000001e-4999", true, 0.0f},
        {"1e-99999999999999999999", true, 0.0f},
        {"3.4e38", true, 3.4e38f},
        {"0.00001e39", true, 1e34f},
        {"1e39", false, 0.0f},
        {"-1e39", false, 0.0f},
        {"1e400", false, 0.0f},
        {"1e5000", false, 0.0f},
        {"100000e-4995", true, 0.0f},                         // 1e-4990, its digits first
        {std::string(400, '9') + "e-50", false, 0.0f},        // 1e350
        {"0." + std::string(400, '0') + "1e50", true, 0.0f},  // 1e-351
        {"1e99999999999999999999", false, 0.0f},
        {"1234567890123456789012345678901234567890", false, 0.0f},
    };
    for (const Case& c : cases) {
        float f = -99.0f;
        EXPECT_EQ(ReadFloat(c.field, f), c.finite) << c.field;
        if (c.finite) {
            EXPECT_EQ(f, c.value) << c.field;
            EXPECT_EQ(std::signbit(f), std::signbit(c.value)) << c.field;
        }
    }
}

TEST(FieldNumbers, LengthsAreConvertedInSinglePrecision)
{
    float f;
    ASSERT_TRUE(ReadPaperLength("2970", f));
    EXPECT_EQ(f, 841.88977f);
    ASSERT_TRUE(ReadPaperLength("2100", f));
    EXPECT_EQ(f, 595.27557f);
    ASSERT_TRUE(ReadLength("1000", f));
    EXPECT_EQ(f, 28.346458f);
    // Finite as a number, infinite once converted to points.
    EXPECT_FALSE(ReadLength("3e38", f));
}

TEST(FieldNumbers, ReadIntegerLikeAtolWith32Bits)
{
    struct Case {
        const char* field;
        int32_t value;
    } cases[] = {
        {"255", 255},
        {"-1", -1},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"--1", 0},
        {"1.9", 1},
        {"16777215", 16777215},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"123456789012345678901234567890123456789", INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadInteger(c.field), c.value) << c.field;
}

// The form of a field tells what the readings above take of it: the whole
// field, a number and then bytes they leave, or no number at all.
TEST(FieldNumbers, FormsTellANumberAloneFromANumberWithMoreAndFromNone)
{
    struct Case {
        const char* field;
        NumberForm decimal;
        NumberForm integer;
    } cases[] = {
        {"2970", NumberForm::Whole, NumberForm::Whole},
        {"-0", NumberForm::Whole, NumberForm::Whole},
        {"+3", NumberForm::Whole, NumberForm::Whole},
        {"0012345678901", NumberForm::Whole, NumberForm::Whole},
        {"99999999999", NumberForm::Whole, NumberForm::Whole},  // held at the largest, but read whole
        {"2970.5", NumberForm::Whole, NumberForm::Trailing},
        {"-1.5e2", NumberForm::Whole, NumberForm::Trailing},
        {".5", NumberForm::Whole, NumberForm::None},
        {"5.", NumberForm::Whole, NumberForm::Trailing},
        {"1e-99999", NumberForm::Whole, NumberForm::Trailing},
        {"19OOO", NumberForm::Trailing, NumberForm::Trailing},
        {"5e", NumberForm::Trailing, NumberForm::Trailing},
        {"0x10", NumberForm::Trailing, NumberForm::Trailing},
        {"12abc", NumberForm::Trailing, NumberForm::Trailing},
        {"1-", NumberForm::Trailing, NumberForm::Trailing},
        {"", NumberForm::None, NumberForm::None},
        {"abc", NumberForm::None, NumberForm::None},
        {"--1", NumberForm::None, NumberForm::None},
        {"+-1", NumberForm::None, NumberForm::None},
        {"-", NumberForm::None, NumberForm::None},
        {".", NumberForm::None, NumberForm::None},
        {".e5", NumberForm::None, NumberForm::None},
        {"inf", NumberForm::None, NumberForm::None},
        {"nan", NumberForm::None, NumberForm::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecimalForm(c.field), c.decimal) << c.field;
        EXPECT_EQ(IntegerForm(c.field), c.integer) << c.field;
    }
}

// The inline readings take plain whole numbers themselves: on every field,
// plain or nearly so, they give what the full readings give, to the bit
// (negative zero included) and with the same verdict.
TEST(FieldNumbers, ShortcutForPlainWholeNumbersAgreesWithTheFullReading)
{
    const std::string fields[] = {
        "0",
        "-0",
        "7",
        "-7",
        "+7",
        "0012",
        "000000000",
        "-000000001",
        "123456789",
        "-123456789",
        "999999999",
        "1234567890",
        "-1234567890",
        "2147483647",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        " 12",
        "12 ",
        "1 2",
        "\t-3",
        "",
        "-",
        "--1",
        "-+1",
        "+-1",
        "1.5",
        "1.",
        "1e3",
        "1E-3",
        "12a",
        "a12",
        "0x10",
        "\x82\x50",
        "1\x82\x50",
        std::string("1\0", 2),
        std::string("\0"
                    "1",
                    2),
        "1/",
        "1:",
        "/1",
        ":1",
    };
    for (const std::string& field : fields) {
        SCOPED_TRACE(Hex(field));
        float fShort = 1.0f, fFull = 1.0f;
        const bool bShort = ReadFloat(field, fShort);
        ASSERT_EQ(bShort, ReadFloatInFull(field, fFull));
        EXPECT_EQ(std::signbit(fShort), std::signbit(fFull));
        EXPECT_EQ(fShort, fFull);

        float fPoints = 1.0f;
        ASSERT_EQ(ReadLength(field, fPoints), bShort);
        if (bShort) {
            const float fExpected = HundredthsToPoints(fFull);
            EXPECT_EQ(std::signbit(fPoints), std::signbit(fExpected));
            EXPECT_EQ(fPoints, fExpected);
        }
        EXPECT_EQ(ReadInteger(field), ReadIntegerInFull(field));
    }
}

TEST(SplitFields, SplitsAtDelimiterOutsideTwoByteCharacters)
{
    struct Case {
        std::string text, delim;
        std::vector<std::string> fields;
    } cases[] = {
        {"", "\t", {""}},
        {"a\t\tb", "\t", {"a", "", "b"}},
        {"a\t", "\t", {"a", ""}},
        {"a b", "\t", {"a b"}},
        {"a\tb", "", {}},
        {"a\tb", "\t\t", {}},
        {"a\x81", "\x81", {}},                     // a lead byte cannot delimit
        {"\x83\x5c\x5c", "\\", {"\x83\x5c", ""}},  // ソ then a backslash
        {"\x95\x5c\t\x8e\x86", "\t", {"\x95\x5c", "\x8e\x86"}},
        {"a\t\x81", "\t", {"a", "\x81"}},  // a cut-off character stays
        {"\x81\tb", "\t", {"\x81\tb"}},    // the byte after a lead byte is its own
        {"\x81\t", "\t", {"\x81\t"}},
        {"\t", "\t", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text, c.delim), c.fields) << c.text;
}

// The fields as a walk character by character cuts them: a lead byte takes
// the byte after it, whatever that is.
std::vector<std::string> SplitByWalking(const std::string& text, char delim)
{
    std::vector<std::string> out;
    std::string field;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (text[i] == delim) {
            out.push_back(field);
            field.clear();
        } else if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < text.size()) {
            field += text[i];
            field += text[++i];
        } else {
            field += text[i];
        }
    }
    out.push_back(field);
    return out;
}

TEST(SplitFields, CutsAsAWalkByCharacters)
{
    // Runs of lead bytes before delimiters, delimiters as second bytes
    // (tab, backslash 0x5C, and 0xA1, a one-byte character), other bytes.
    const char kBytes[] = {'\t', '\\', '\xa1', '\x81', '\x9f', '\xe0', '\xfc', '\x80', '\xfd', 'a', '0', ' '};
    const char kDelimiters[] = {'\t', '\\', '\xa1'};
    uint32_t n = 12345;
    for (int nCase = 0; nCase < 20000; ++nCase) {
        std::string text;
        n = n * 1103515245u + 12345u;
        std::size_t nLength = (n >> 16) % 24;
        for (std::size_t i = 0; i < nLength; ++i) {
            n = n * 1103515245u + 12345u;
            text += kBytes[(n >> 16) % sizeof kBytes];
        }
        char delim = kDelimiters[nCase % sizeof kDelimiters];
        ASSERT_EQ(Split(text, std::string(1, delim)), SplitByWalking(text, delim)) << Hex(text);
    }
}

}  // namespace
