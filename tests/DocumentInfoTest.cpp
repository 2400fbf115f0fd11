// The document information that the tools options give a PDF: title,
// author, subject, keywords and a creation date, as poppler's pdfinfo shows
// them, and what a write without them keeps.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <vellpdf/VellPDFTools.h>

#include "PdfFile.h"
#include "TestUtil.h"

namespace {

// Expected under both Creator and Producer, with or without other information.
const char* const kCreator = "K4718 Application";

// Two pages, the first with a title and a line, the second empty. The checks of pdfinfo's "Pages"
// count on there being two.
CStringArray TwoPages()
{
    return vtest::Lines({"■Document\tOUTLINE", "■Page\tA4Y\t2970\t2100\t表紙",
                         "◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0", "■Page\tA4X\t2100\t2970"});
}

// The CP932 texts of the information, and the rest of the options.
struct Info {
    // The strings are owned here because the tools options hold plain pointers: an Info must
    // outlive the call that is given its texts.
    std::string title, author, subject, keywords;
    // A flag apart from the time, since 0 is a valid time, the first second of 1970, and cannot
    // mean "no date".
    bool date = false;
    long long time = 0;
    int encryption = VELLPDF_TOOLS_RC4_128;
};

// Information with texts and no date; the texts left out are empty, not null.
Info Texts(const std::string& title, const std::string& author = "", const std::string& subject = "",
           const std::string& keywords = "")
{
    Info info;
    info.title = title;
    info.author = author;
    info.subject = subject;
    info.keywords = keywords;
    return info;
}

// A date alone, in seconds from the start of 1970 in UTC, negative before that.
Info Dated(long long time)
{
    Info info;
    info.date = true;
    info.time = time;
    return info;
}

// Writes the lines with the given information. Both passwords are empty by default, which leaves
// the file unencrypted whatever info.encryption says.
VellPDFToolsResult Write(const std::string& path, const Info& info, const char* pszOwner = "", const char* pszUser = "",
                         const CStringArray& lines = TwoPages())
{
    VellPDFToolsOptions options;
    // These pointers lead into info, which the caller keeps alive until the write has returned.
    options.pszTitle = info.title.c_str();
    options.pszAuthor = info.author.c_str();
    options.pszSubject = info.subject.c_str();
    options.pszKeywords = info.keywords.c_str();
    options.bCreationDate = info.date ? 1 : 0;
    options.nCreationTime = info.time;
    options.nEncryption = info.encryption;
    VellPDFToolsResult result;
    // The return value is not looked at: the tests read nWritten and the error fields from the
    // result, which is returned by value.
    VellPDFToolsWriteEx(0, path.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, pszOwner, pszUser, nullptr, &options,
                        &result);
    return result;
}

// What pdfinfo prints, by key ("Title", "CreationDate" as ISO 8601).
std::map<std::string, std::string> Pdfinfo(const std::string& path, const std::string& password = "")
{
    // UTF-8 output can be compared with the literals of this file directly, and ISO dates do not
    // depend on the local time zone's way of printing.
    std::vector<std::string> args = {VTEST_PDFINFO, "-enc", "UTF-8", "-isodates"};
    if (!password.empty())
        args.insert(args.end(), {"-upw", password});
    args.push_back(path);
    int status = -1;
    const std::string out = vtest::RunTool(args, &status);
    // Not fatal: whatever was printed is still split up, and missing keys then fail the checks of
    // the caller.
    EXPECT_EQ(status, 0) << path;
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        // A last line without a newline ends where the output ends.
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        // The first colon separates key and value, so the colons in a value such as
        // "1970-01-01T00:00:00Z" stay in it.
        const std::size_t colon = line.find(':');
        // Skips the padding: in "Pages:   2" the colon is at 5, the search starts at 6 and the
        // value is "2". Without a colon, npos + 1 wraps round to 0, which does no harm because
        // such a line is not stored. A key with nothing but spaces after it gets an empty value.
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        if (colon != std::string::npos)
            fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
        start = end + 1;
    }
    return fields;
}

TEST(DocumentInfo, PdfinfoShowsTheTextsAsTheyWereGiven)
{
    struct Case {
        const char* what;
        std::string title, author, subject, keywords;  // CP932
        // In the order title, author, subject, keywords, like the strings above.
        const char* shown[4];                          // UTF-8
    } cases[] = {
        {"ASCII",
         "Invoice 2024-1130",
         "ACME Corp.",
         "October (paid)",
         "invoice, 2024",
         {"Invoice 2024-1130", "ACME Corp.", "October (paid)", "invoice, 2024"}},
        {"Japanese",
         vtest::Cp932("請求書　2024年10月分"),
         vtest::Cp932("株式会社みなと商事"),
         vtest::Cp932("ご請求 (ｾｲｷｭｳ) ①〜⑳"),
         vtest::Cp932("請求書, 経理"),
         {"請求書　2024年10月分", "株式会社みなと商事", "ご請求 (ｾｲｷｭｳ) ①〜⑳", "請求書, 経理"}},
        // As the /ToUnicode maps of embedded fonts read them: the JIS forms
        // where the tables differ, the byte 0x5C as CP932's backslash.
        {"JIS forms", "\x81\x5c\x81\x60\x81\x61\x81\x7c", "C:\\forms", "-", "-", {"—〜‖−", "C:\\forms", "-", "-"}},
        // Bytes that are no CP932 character show as U+FFFD.
        {"no CP932",
         "a\x85\x40"
         "b\x81",
         "\x81"
         " a",
         "-",
         "-",
         {"a\xEF\xBF\xBD"
          "b\xEF\xBF\xBD",
          "\xEF\xBF\xBD a", "-", "-"}},
    };
    vtest::TempDir dir;
    for (const Case& c : cases) {
        // The value -1 stands for a write without passwords; it is not passed on to the library.
        // The texts must read the same in plain and in encrypted files.
        for (int encryption : {-1, int(VELLPDF_TOOLS_RC4_128), int(VELLPDF_TOOLS_AES_256)}) {
            SCOPED_TRACE(std::string(c.what) + ", encryption " + std::to_string(encryption));
            const std::string path = dir.file("info.pdf");
            Info info = Texts(c.title, c.author, c.subject, c.keywords);
            info.encryption = encryption < 0 ? VELLPDF_TOOLS_RC4_128 : encryption;
            const char* pszUser = encryption < 0 ? "" : "user";
            ASSERT_EQ(Write(path, info, encryption < 0 ? "" : "owner", pszUser).nWritten, 1);
            // Not const, because operator[] is used for the lookups; a key that pdfinfo did not
            // print reads as an empty string.
            std::map<std::string, std::string> shown = Pdfinfo(path, pszUser);
            EXPECT_EQ(shown["Title"], c.shown[0]);
            EXPECT_EQ(shown["Author"], c.shown[1]);
            EXPECT_EQ(shown["Subject"], c.shown[2]);
            EXPECT_EQ(shown["Keywords"], c.shown[3]);
            EXPECT_EQ(shown["Creator"], kCreator);
            EXPECT_EQ(shown["Producer"], kCreator);
            EXPECT_EQ(shown["Pages"], "2");
            // Counted rather than read with operator[], which would give the same empty string for
            // a missing date and an empty one.
            EXPECT_EQ(shown.count("CreationDate"), 0u);
            // A search backwards from position 0 can match at the start alone, so this tests the
            // prefix. It leaves room for the details that pdfinfo prints after "yes".
            EXPECT_EQ(shown["Encrypted"].rfind(encryption < 0 ? "no" : "yes", 0), 0u) << shown["Encrypted"];
            // Text strings: UTF-16BE with its byte-order mark.
            vtest::PdfFile pdf(path, pszUser);
            EXPECT_TRUE(pdf.warnings().empty()) << pdf.warnings().front();
            EXPECT_EQ(pdf.info("/Title"), c.shown[0]);
        }
    }
}

TEST(DocumentInfo, ADateOnlyWhenOneIsGivenInUtc)
{
    vtest::TempDir dir;
    const std::string path = dir.file("dated.pdf");
    ASSERT_EQ(Write(path, Texts("Title")).nWritten, 1);
    {
        vtest::PdfFile pdf(path);
        EXPECT_EQ(pdf.info("/CreationDate"), "");
        EXPECT_EQ(pdf.info("/ModDate"), "");
    }
    // The bounds and the turns of the calendar: the epoch, the second before it, the two seconds
    // on either side of the start of 29 February 2000, and the first and last second of the years
    // 0 to 9999. The first second of year 0 is checked in the PDF and not with pdfinfo.
    struct Case {
        long long time;
        const char* date;     // in the PDF
        const char* isoDate;  // as pdfinfo shows it; null: not asked
    } cases[] = {
        {0, "D:19700101000000Z00'00'", "1970-01-01T00:00:00Z"},
        {1730334600, "D:20241031003000Z00'00'", "2024-10-31T00:30:00Z"},
        {951782399, "D:20000228235959Z00'00'", "2000-02-28T23:59:59Z"},
        {951782400, "D:20000229000000Z00'00'", "2000-02-29T00:00:00Z"},
        {-1, "D:19691231235959Z00'00'", "1969-12-31T23:59:59Z"},
        {-62167219200LL, "D:00000101000000Z00'00'", nullptr},
        {253402300799LL, "D:99991231235959Z00'00'", "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_EQ(Write(path, Dated(c.time)).nWritten, 1);
        vtest::PdfFile pdf(path);
        EXPECT_EQ(pdf.info("/CreationDate"), c.date);
        // The one time given in the options goes into both date entries.
        EXPECT_EQ(pdf.info("/ModDate"), c.date);
        EXPECT_EQ(pdf.info("/Title"), "");
        if (c.isoDate) {
            std::map<std::string, std::string> shown = Pdfinfo(path);
            EXPECT_EQ(shown["CreationDate"], c.isoDate);
            EXPECT_EQ(shown["ModDate"], c.isoDate);
        }
    }
}

TEST(DocumentInfo, WhatLibharuCannotHoldFailsTheWriteAndWritesNothing)
{
    vtest::TempDir dir;
    const std::string path = dir.file("out.pdf");
    // A file already at the path shows whether a refused write touches it: it must still read
    // "before" afterwards.
    vtest::WriteFile(path, "before");
    const std::string kana = vtest::Cp932("あ");  // three bytes in UTF-8
    std::string longJapanese;
    // 21845 times three bytes is 65535 in UTF-8, the longest that is accepted, though CP932 needs
    // just 43690 bytes for it. One more letter makes 65536 and fails.
    for (int i = 0; i < 21845; ++i)
        longJapanese += kana;
    // The limit counts bytes after the conversion to UTF-8, so 21846 half-width katakana, one byte
    // each in CP932, come to 65538 and are too long. The dates are one second beyond each end of
    // the allowed years and the two ends of long long. The smallest value is written as a
    // subtraction because its digits alone do not fit the type.
    struct Case {
        Info info;
        const char* reason;  // "": written
    } cases[] = {
        {Texts(std::string(65535, 'a')), ""},
        {Texts(std::string(65536, 'a')), "title longer than 65535 bytes in UTF-8"},
        {Texts("", longJapanese), ""},
        {Texts("", longJapanese + "a"), "author longer than 65535 bytes in UTF-8"},
        {Texts("", "", std::string(21845, '\xb1')), ""},  // half-width katakana: three bytes each
        {Texts("", "", std::string(21846, '\xb1')), "subject longer than 65535 bytes in UTF-8"},
        {Texts("", "", "", std::string(1 << 20, 'k')), "keywords longer than 65535 bytes in UTF-8"},
        {Dated(-62167219201LL), "creation date outside the years 0 to 9999"},
        {Dated(253402300800LL), "creation date outside the years 0 to 9999"},
        {Dated(-9223372036854775807LL - 1), "creation date outside the years 0 to 9999"},
        {Dated(9223372036854775807LL), "creation date outside the years 0 to 9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        VellPDFToolsResult result = Write(path, c.info);
        if (!*c.reason) {
            EXPECT_EQ(result.nWritten, 1);
            // The accepted write replaced the file, so it is put back for the next refused case.
            vtest::WriteFile(path, "before");
            continue;
        }
        EXPECT_EQ(result.nWritten, 0);
        EXPECT_STREQ(result.pszCode, "EVP020");
        EXPECT_STREQ(result.szReason, c.reason);
        // The failure belongs to the options and not to a print-data line, hence no index.
        EXPECT_EQ(result.nFailedLineIndex, -1);
        EXPECT_EQ(vtest::ReadFile(path), "before");
    }
}

TEST(DocumentInfo, TheSameOptionsGiveTheSameBytesAndNoneTheBytesOfNone)
{
    vtest::TempDir dir;
    Info full = Texts(vtest::Cp932("請求書"), "author", "subject", "keywords");
    full.date = true;
    full.time = 1730334600;
    ASSERT_EQ(Write(dir.file("a.pdf"), full).nWritten, 1);
    ASSERT_EQ(Write(dir.file("b.pdf"), full).nWritten, 1);
    // Equal bytes mean that neither the time of the write nor anything random gets into an
    // unencrypted file.
    EXPECT_EQ(vtest::ReadFile(dir.file("a.pdf")), vtest::ReadFile(dir.file("b.pdf")));

    // Empty texts and no date write what no options write: creator and
    // producer only.
    ASSERT_EQ(VellPDFToolsWriteEx(0, dir.file("none.pdf").c_str(), TwoPages(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                  nullptr, nullptr, nullptr),
              1);
    const std::string none = vtest::ReadFile(dir.file("none.pdf"));
    // Here the text pointers lead to empty strings; further down the options are passed just as
    // they are constructed. Both must write the same file as a call with no options at all.
    ASSERT_EQ(Write(dir.file("empty.pdf"), Info{}).nWritten, 1);
    EXPECT_EQ(vtest::ReadFile(dir.file("empty.pdf")), none);
    VellPDFToolsOptions nulls;
    ASSERT_EQ(VellPDFToolsWriteEx(0, dir.file("nulls.pdf").c_str(), TwoPages(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                  nullptr, &nulls, nullptr),
              1);
    EXPECT_EQ(vtest::ReadFile(dir.file("nulls.pdf")), none);
    vtest::PdfFile pdf(dir.file("none.pdf"));
    EXPECT_EQ(pdf.info("/Creator"), kCreator);
    EXPECT_EQ(pdf.info("/Producer"), kCreator);
    for (const char* key : {"/Title", "/Author", "/Subject", "/Keywords", "/CreationDate", "/ModDate"})
        EXPECT_EQ(pdf.info(key), "") << key;

    // A caller built with the structure before these fields is not read
    // beyond its size.
    VellPDFToolsOptions older;
    // Declares a structure that ends just before pszTitle. The title and the date set below lie
    // beyond that size and would change the file if they were read, so equal bytes prove that they
    // are ignored.
    older.nSize = offsetof(VellPDFToolsOptions, pszTitle);
    older.pszTitle = "title";
    older.bCreationDate = 1;
    older.bStrict = 1;
    ASSERT_EQ(VellPDFToolsWriteEx(0, dir.file("older.pdf").c_str(), TwoPages(), VELLPDF_PERMISSION_DEFAULT, "", "",
                                  nullptr, &older, nullptr),
              1);
    EXPECT_EQ(vtest::ReadFile(dir.file("older.pdf")), none);
}

}  // namespace
