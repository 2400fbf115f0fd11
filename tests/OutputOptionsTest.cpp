// Output beyond the file writer's: compressed streams, and AES-256
// encryption through libqpdf, from the tools interface.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include <vellpdf/VellPDFTools.h>

#include "PdfFile.h"
#include "Raster.h"
#include "TestUtil.h"
#include "platform/COutputFile.h"

namespace {

// Builds three titled pages of twenty rows, each row a line and a text at the same height, from
// 2000 to 2000 + 19 * 800 = 17200. The tests rely on its shape: three pages, and three outline
// entries titled by page number. The rows repeat almost word for word, which gives compression
// plenty to remove.
CStringArray Ledger()
{
    std::vector<std::string> lines{"■Document\tOUTLINE"};
    for (int nPage = 0; nPage < 3; ++nPage) {
        lines.push_back("■Page\tA4Y\t2970\t2100\t頁 " + std::to_string(nPage + 1));
        for (int i = 0; i < 20; ++i) {
            std::string y = std::to_string(2000 + i * 800);
            lines.push_back("◆Line\t1000\t" + y + "\t19000\t" + y + "\tPRN_SOLID\tPRN_THIN\t0");
            lines.push_back("◆String\tＭＳ ゴシック\t128\t1\t10\t0\t100\t100\t0\t0\t0\t1200\t" + y +
                            "\t現金出納帳 No." + std::to_string(i));
        }
    }
    return vtest::Lines(lines);
}

// Returns what the tools call returns, 1 for a written file and 0 for a refused one. Tests that
// want an unencrypted reference file pass VELLPDF_TOOLS_RC4_128 and leave both passwords empty, as
// the defaults do.
int Write(const std::string& path, const CStringArray& lines, int bCompress, int nEncryption,
          VELLPDF_PERMISSION nPermission = VELLPDF_PERMISSION_DEFAULT, const char* pszOwner = "",
          const char* pszUser = "", VellPDFToolsResult* pResult = nullptr)
{
    VellPDFToolsOptions options;
    options.bCompress = bCompress;
    options.nEncryption = nEncryption;
    return VellPDFToolsWriteEx(0, path.c_str(), lines, nPermission, pszOwner, pszUser, nullptr, &options, pResult);
}

// Gives -1 when stat fails, so a missing file differs from an empty one.
long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Writes the same ledger twice and compares the decoded operators and operands page by page, so
// the streams may differ in bytes but not in what they draw.
TEST(OutputOptions, CompressedStreamsDrawTheSameOperators)
{
    vtest::TempDir dir;
    CStringArray lines = Ledger();
    ASSERT_EQ(Write(dir.file("plain.pdf"), lines, 0, VELLPDF_TOOLS_RC4_128), 1);
    ASSERT_EQ(Write(dir.file("small.pdf"), lines, 1, VELLPDF_TOOLS_RC4_128), 1);
    vtest::PdfFile plain(dir.file("plain.pdf")), small(dir.file("small.pdf"));
    ASSERT_EQ(small.page_count(), 3);
    for (int nPage = 0; nPage < 3; ++nPage) {
        std::vector<vtest::PdfOp> a = plain.content(nPage), b = small.content(nPage);
        // This has to stop the test on a mismatch, because the loop below indexes both lists by
        // the length of the first.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].op, b[i].op);
            EXPECT_EQ(a[i].operands, b[i].operands);
        }
    }
    EXPECT_EQ(small.outlines().size(), 3u);
    // The streamed part is evaluated only when the check fails, so element 0 is not read from an
    // empty list.
    EXPECT_TRUE(small.warnings().empty()) << small.warnings()[0];
    // Compressed output must be under half the plain size: 40 KB against 100 KB passes, 50 KB
    // against 100 KB does not.
    EXPECT_LT(FileSize(dir.file("small.pdf")) * 2, FileSize(dir.file("plain.pdf")));
}

// What a renderer said while it drew a page, less the notice that MuPDF
// gives for every file when it was built without colour management.
std::string Complaints(const vtest::Raster& raster)
{
    std::istringstream in(raster.messages());
    std::string line, complaints;
    while (std::getline(in, line)) {
        // The notice must match the whole line. A line that merely contains it, or any other
        // warning, is kept and makes the caller's comparison with an empty string fail.
        if (!line.empty() && line != "warning: ICC support is not available")
            complaints += line + "\n";
    }
    return complaints;
}

TEST(OutputOptions, PagesWithNothingDrawnHaveValidCompressedContent)
{
    // A page with nothing drawn has an empty content stream: compressed or
    // not, encrypted or not, qpdf decodes it and the viewers draw it without
    // a word.
    vtest::TempDir dir;
    const std::string page = "■Page\tA4Y\t2970\t2100";
    // The line comes after the second page record, so pages 0 and 2 stay empty while page 1 has
    // something to draw. Empty and filled streams are thus checked in one file.
    CStringArray lines = vtest::Lines({page, page, "◆Line\t1000\t2000\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0", page});
    ASSERT_EQ(Write(dir.file("plain.pdf"), lines, 0, VELLPDF_TOOLS_RC4_128), 1);
    vtest::PdfFile plain(dir.file("plain.pdf"));
    ASSERT_EQ(plain.page_count(), 3);
    // Here -1 is the test's own mark for no encryption. It must not reach the writer, so it is
    // turned into RC4 with empty passwords below; the other two values get an owner password.
    for (int nEncryption : {-1, int(VELLPDF_TOOLS_RC4_128), int(VELLPDF_TOOLS_AES_256)}) {
        const std::string path = dir.file("small.pdf");
        const char* pszOwner = nEncryption < 0 ? "" : "owner";
        ASSERT_EQ(Write(path, lines, 1, nEncryption < 0 ? VELLPDF_TOOLS_RC4_128 : nEncryption,
                        VELLPDF_PERMISSION_DEFAULT, pszOwner),
                  1);
        vtest::PdfFile small(path, pszOwner);
        ASSERT_EQ(small.page_count(), 3);
        for (int nPage = 0; nPage < 3; ++nPage) {
            const std::vector<vtest::PdfOp> a = plain.content(nPage), b = small.content(nPage);
            ASSERT_EQ(a.size(), b.size()) << "page " << nPage;
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i].operands, b[i].operands) << a[i].op;
        }
        EXPECT_TRUE(small.warnings().empty()) << small.warnings()[0];
        if (nEncryption >= 0)
            continue;  // the viewers are not given passwords
        // Both renderers draw each page of the unencrypted file, since one may accept a stream
        // that the other complains about.
        for (vtest::Renderer renderer : {vtest::Renderer::MuPdf, vtest::Renderer::Ghostscript}) {
            for (int nPage = 0; nPage < 3; ++nPage) {
                vtest::Raster raster(renderer, path, nPage, 18, dir.path());
                EXPECT_EQ(Complaints(raster), "") << vtest::RendererName(renderer) << ", page " << nPage;
            }
        }
    }
}

// Writes each permission set with and without compression, then reads the file back as user and as
// owner. The table's flags are the rights that a reader must find, so a new permission row needs
// all three worked out.
TEST(OutputOptions, Aes256OpensWithEitherPasswordAndKeepsThePermissions)
{
    struct Case {
        VELLPDF_PERMISSION nPermission;
        bool bPrint, bCopy, bModify;
    } cases[] = {
        {VELLPDF_PERMISSION_DEFAULT, true, true, true},
        {VELLPDF_PERMISSION_READ, false, false, false},
        {VELLPDF_PERMISSION_PRINT, true, false, false},
        {VELLPDF_PERMISSION_PRINT | VELLPDF_PERMISSION_COPY, true, true, false},
        {VELLPDF_PERMISSION_EDIT_ALL, false, false, true},
    };
    vtest::TempDir dir;
    CStringArray lines = Ledger();
    ASSERT_EQ(Write(dir.file("plain.pdf"), lines, 0, VELLPDF_TOOLS_RC4_128), 1);
    // The content is copied into a vector of its own, because the PdfFile it comes from is a
    // temporary that ends with this statement. Page 2 is the last page and serves as the reference
    // for every encrypted file below.
    std::vector<vtest::PdfOp> plain = vtest::PdfFile(dir.file("plain.pdf")).content(2);
    for (int bCompress : {0, 1}) {
        for (const Case& c : cases) {
            std::string path = dir.file("aes.pdf");
            ASSERT_EQ(Write(path, lines, bCompress, VELLPDF_TOOLS_AES_256, c.nPermission, "owner pw", "user pw"), 1);
            vtest::PdfFile byUser(path, "user pw");
            vtest::PdfEncryption e = byUser.encryption();
            EXPECT_TRUE(e.encrypted);
            // Revision 6 with version 5 is the standard's AES-256 scheme. The RC4 files in the
            // tests below report revision 3.
            EXPECT_EQ(e.R, 6);
            EXPECT_EQ(e.V, 5);
            EXPECT_EQ(e.key_bits, 256);
            // Bits 3 and 12: printing at full quality; 5: copying; 4:
            // modifying. Bits 7-8 and 13-32 are 1 as the standard requires.
            unsigned long long nP = static_cast<unsigned long long>(e.P) & 0xFFFFFFFFull;
            // Both bits must be set to count as printing. A word with only bit 3 gives 0x004 under
            // the mask, not 0x804, and is taken as no full-quality printing.
            EXPECT_EQ((nP & 0x804) == 0x804, c.bPrint) << std::hex << nP;
            EXPECT_EQ((nP & 0x10) != 0, c.bCopy) << std::hex << nP;
            EXPECT_EQ((nP & 0x8) != 0, c.bModify) << std::hex << nP;
            // The mask is the required ones put together: bits 7-8 are 0xC0 and bits 13-32 are
            // 0xFFFFF000.
            EXPECT_EQ(nP & 0xFFFFF0C0ull, 0xFFFFF0C0ull) << std::hex << nP;
            EXPECT_EQ(byUser.page_count(), 3);
            std::vector<vtest::PdfOp> decrypted = byUser.content(2);
            ASSERT_EQ(decrypted.size(), plain.size());
            for (std::size_t i = 0; i < plain.size(); ++i)
                EXPECT_EQ(decrypted[i].operands, plain[i].operands) << plain[i].op;
            // Outline titles are strings outside the page streams, so this shows that strings are
            // decrypted as well. at() throws if there are fewer than three entries.
            EXPECT_EQ(byUser.outlines().at(2).title_utf8, "頁 3");
            EXPECT_EQ(vtest::PdfFile(path, "owner pw").page_count(), 3);
            // Without this, a file that opened with any password at all would pass the checks
            // above.
            EXPECT_THROW(vtest::PdfFile(path, "wrong"), std::exception);
        }
    }
}

TEST(OutputOptions, Aes256GrantsWhatRc4GrantsForEachPermission)
{
    // The rights as qpdf reads them from each file: the same for both kinds
    // of encryption, but for extraction for accessibility, which revision 6
    // always allows.
    const int permissions[] = {
        VELLPDF_PERMISSION_DEFAULT,
        VELLPDF_PERMISSION_READ,
        VELLPDF_PERMISSION_PRINT,
        VELLPDF_PERMISSION_EDIT_ALL,
        VELLPDF_PERMISSION_COPY,
        VELLPDF_PERMISSION_EDIT,
        VELLPDF_PERMISSION_PRINT | VELLPDF_PERMISSION_EDIT_ALL | VELLPDF_PERMISSION_COPY | VELLPDF_PERMISSION_EDIT,
        0x100,  // bit 9: filling in forms
        0x200,  // bit 10: extraction for accessibility
        0x400,  // bit 11: assembling
        0x800,  // bit 12 without printing
        0xF3C,  // every right
    };
    vtest::TempDir dir;
    CStringArray lines = Ledger();
    for (int nPermission : permissions) {
        // Indexed by the encryption constant itself, so the two constants must be 0 and 1. Another
        // kind of encryption with a higher value would write past the end.
        vtest::PdfEncryption rights[2];
        for (int nEncryption : {int(VELLPDF_TOOLS_RC4_128), int(VELLPDF_TOOLS_AES_256)}) {
            const std::string path = dir.file("encrypted.pdf");
            // The cast lets raw bit values through that have no named constant. Only an owner
            // password is set, so the file opens below without a password, with a user's rights.
            ASSERT_EQ(Write(path, lines, 0, nEncryption, static_cast<VELLPDF_PERMISSION>(nPermission), "owner"), 1);
            rights[nEncryption] = vtest::PdfFile(path).encryption();
            ASSERT_EQ(rights[nEncryption].R, nEncryption == VELLPDF_TOOLS_AES_256 ? 6 : 3);
        }
        const vtest::PdfEncryption &rc4 = rights[VELLPDF_TOOLS_RC4_128], &aes = rights[VELLPDF_TOOLS_AES_256];
        const std::string label = "permission " + std::to_string(nPermission);
        EXPECT_EQ(aes.print_low_res, rc4.print_low_res) << label;
        EXPECT_EQ(aes.print_high_res, rc4.print_high_res) << label;
        EXPECT_EQ(aes.extract_all, rc4.extract_all) << label;
        EXPECT_EQ(aes.modify_assembly, rc4.modify_assembly) << label;
        EXPECT_EQ(aes.modify_form, rc4.modify_form) << label;
        EXPECT_EQ(aes.modify_annotation, rc4.modify_annotation) << label;
        EXPECT_EQ(aes.modify_other, rc4.modify_other) << label;
        EXPECT_EQ(aes.modify_all, rc4.modify_all) << label;
        EXPECT_TRUE(aes.accessibility) << label;
    }
}

TEST(OutputOptions, Aes256RefusesThePairsLibharuRefuses)
{
    // An empty owner password with a user password, or two equal ones:
    // libharu's own rule, the same failure as RC4 gives.
    vtest::TempDir dir;
    CStringArray lines = Ledger();
    // make_pair turns the literals into const char pointers, so both pairs have one type although
    // the strings differ in length. The list could not be formed otherwise.
    for (auto pair : {std::make_pair("", "user"), std::make_pair("same", "same")}) {
        for (int nEncryption : {VELLPDF_TOOLS_RC4_128, VELLPDF_TOOLS_AES_256}) {
            // A fresh result for each call keeps the code of an earlier failure from passing for
            // this one's.
            VellPDFToolsResult result;
            EXPECT_EQ(Write(dir.file("x.pdf"), lines, 0, nEncryption, VELLPDF_PERMISSION_DEFAULT, pair.first,
                            pair.second, &result),
                      0);
            EXPECT_STREQ(result.pszCode, "EVP020");
            EXPECT_EQ(result.nErrorNo, 0x1011u);
        }
    }
    // Four refused writes went to this path, and none may leave even an empty file behind.
    EXPECT_FALSE(vtest::FileExists(dir.file("x.pdf")));
}

TEST(OutputOptions, Aes256TakesOnlyPasswordsThatReadersOpenWith)
{
    // Readers take an AES-256 password as UTF-8 text of at most 127 bytes.
    // Any other fails the write before the output is touched, with the
    // reason (never the password); RC4 takes the bytes as they are.
    const char* const kTooLong = "AES-256 password longer than 127 bytes";
    const char* const kNotUtf8 = "AES-256 password is not UTF-8";
    const struct {
        const char* pszName;
        // In the literals below, a hex escape runs on for as long as hex digits follow. The letter
        // after each escaped run, where there is one, is a w, which ends it; a letter from a to f
        // there would be swallowed.
        std::string password;
        const char* pszAesFault;  // null: AES-256 takes it
    } kCases[] = {
        {"127 bytes", std::string(127, 'p'), nullptr},
        {"128 bytes", std::string(128, 'p'), kTooLong},
        {"UTF-8 Japanese", "パスワード", nullptr},
        {"UTF-8 of four bytes", "pass\xF0\x9F\x94\x91word", nullptr},
        {"CP932 Japanese", vtest::Cp932("パスワード"), kNotUtf8},
        {"a cut sequence", "pass\xE3\x83", kNotUtf8},
        {"an overlong form", "pass\xC0\xAFword", kNotUtf8},
        {"a surrogate", "pass\xED\xA0\x80word", kNotUtf8},
        {"beyond U+10FFFF", "pass\xF4\x90\x80\x80word", kNotUtf8},
    };
    vtest::TempDir dir;
    const std::string path = dir.file("out.pdf");
    CStringArray lines = Ledger();
    for (const auto& c : kCases) {
        for (int nEncryption : {VELLPDF_TOOLS_AES_256, VELLPDF_TOOLS_RC4_128}) {
            for (bool bAsOwner : {true, false}) {
                // Testing nEncryption as a truth value works because RC4 is 0. The expected
                // revision below relies on the same thing.
                const std::string what = std::string(c.pszName) + (nEncryption ? ", AES-256" : ", RC4-128") +
                                         (bAsOwner ? ", owner" : ", user");
                // Put back before each write, so a refused write can be seen to leave the old
                // bytes, and a PDF from an earlier pass cannot be taken for this one's.
                vtest::WriteFile(path, "old");
                VellPDFToolsResult result;
                // When the password under test is the user's, the owner's must not be empty: that
                // pair is refused on its own account and would hide the result. As the owner's
                // password it may stand beside an empty user password.
                int ok = Write(path, lines, 0, nEncryption, VELLPDF_PERMISSION_DEFAULT,
                               bAsOwner ? c.password.c_str() : "owner", bAsOwner ? "" : c.password.c_str(), &result);
                // The fault in the table counts for AES-256 only. For RC4 this is null, so the
                // same password must be accepted.
                const char* pszFault = nEncryption == VELLPDF_TOOLS_AES_256 ? c.pszAesFault : nullptr;
                if (pszFault) {
                    EXPECT_EQ(ok, 0) << what;
                    EXPECT_STREQ(result.pszCode, "EVP020") << what;
                    EXPECT_EQ(result.nErrorNo, 0x1011u) << what;
                    EXPECT_STREQ(result.szReason, pszFault) << what;
                    // Compared inside EXPECT_TRUE so that a failure prints the label and not the
                    // bytes of a whole PDF.
                    EXPECT_TRUE(vtest::ReadFile(path) == "old") << what;
                    // The path still holds the text "old" here, so the checks below, which open it
                    // as a PDF, must be skipped.
                    continue;
                }
                ASSERT_EQ(ok, 1) << what;
                EXPECT_STREQ(result.szReason, "") << what;
                EXPECT_EQ(vtest::PdfFile(path, c.password).page_count(), 3) << what;
                EXPECT_EQ(vtest::PdfFile(path, c.password).encryption().R, nEncryption ? 6 : 3) << what;
            }
        }
    }
}

TEST(OutputOptions, Rc4RefusesPasswordsThatItsPaddingMakesEqual)
{
    // RC4 takes a password's first 32 bytes, padded to 32 with a fixed
    // string: a user password equal to the owner's in that form would open
    // the PDF as its owner. AES-256 tells such pairs apart.
    const std::string k23(23, 'k'), k31(31, 'k'), k32(32, 'k');
    const struct {
        const char* pszName;
        std::string owner, user;
        bool bRc4Refuses;
        bool bUtf8;  // AES-256 takes only UTF-8
    } kCases[] = {
        {"the same first 32 bytes", k32 + "-owner", k32 + "-user", true, true},
        {"the user's 32 bytes begin the owner's", k32 + "-owner", k32, true, true},
        {"the padding completes the user's", k23 + "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64", k23, true, false},
        {"unlike in the 32nd byte", k31 + "o-same", k31 + "u-same", false, true},
        {"the padding's first byte after the user's", "user(", "user", false, true},
    };
    vtest::TempDir dir;
    const std::string path = dir.file("out.pdf");
    CStringArray lines = Ledger();
    for (const auto& c : kCases) {
        for (int nEncryption : {VELLPDF_TOOLS_RC4_128, VELLPDF_TOOLS_AES_256}) {
            // AES-256 would refuse this row for its bytes, not for the likeness of the pair, and
            // the success asserted below could not hold.
            if (nEncryption == VELLPDF_TOOLS_AES_256 && !c.bUtf8)
                continue;
            const std::string what = std::string(c.pszName) + (nEncryption ? ", AES-256" : ", RC4-128");
            vtest::WriteFile(path, "old");
            VellPDFToolsResult result;
            int ok =
                Write(path, lines, 0, nEncryption, VELLPDF_PERMISSION_PRINT, c.owner.c_str(), c.user.c_str(), &result);
            if (c.bRc4Refuses && nEncryption == VELLPDF_TOOLS_RC4_128) {
                EXPECT_EQ(ok, 0) << what;
                EXPECT_STREQ(result.pszCode, "EVP020") << what;
                EXPECT_EQ(result.nErrorNo, 0x1011u) << what;
                EXPECT_TRUE(vtest::ReadFile(path) == "old") << what;
                continue;
            }
            ASSERT_EQ(ok, 1) << what;
            // An accepted pair must also keep its roles: the user's password opens the file
            // without owner rights, and the owner's opens it with them.
            EXPECT_FALSE(vtest::PdfFile(path, c.user).encryption().owner_password) << what;
            EXPECT_TRUE(vtest::PdfFile(path, c.owner).encryption().owner_password) << what;
        }
    }
}

// The bytes on disk before the commit, as the save's hook sees them.
std::string g_strFolder;
// Global because the hook is a plain function pointer and cannot carry state. The test clears it
// before the save and reads it afterwards.
std::vector<std::string> g_onDisk;

// Called during the save with the name of each step. It acts at one step only, so one save adds
// each temporary file once. If the folder cannot be opened nothing is added, and the test's count
// check fails.
void ReadTemporary(const char* pszStep)
{
    // Made into a std::string so that the text is compared and not the pointers.
    if (std::string(pszStep) != "written")
        return;
    if (DIR* d = opendir(g_strFolder.c_str())) {
        while (dirent* e = readdir(d)) {
            // The temporary's name begins with a dot, and so do the entries "." and "..", which
            // the length test leaves out.
            if (e->d_name[0] == '.' && std::string(e->d_name).size() > 2)
                g_onDisk.push_back(vtest::ReadFile(g_strFolder + "/" + e->d_name));
        }
        closedir(d);
    }
}

TEST(OutputOptions, Aes256NeverPutsTheUnencryptedPdfOnDisk)
{
    vtest::TempDir dir;
    g_strFolder = dir.path();
    g_onDisk.clear();
    // The hook finds the temporary by listing the folder, so it needs one that has a name there.
    COutputFile::s_bTestNamedTemporary = true;
    COutputFile::s_pfnTestHook = &ReadTemporary;
    int ok = Write(dir.file("aes.pdf"), Ledger(), 0, VELLPDF_TOOLS_AES_256, VELLPDF_PERMISSION_DEFAULT, "owner", "");
    // Both statics are put back before the first ASSERT. A failing ASSERT returns at once and
    // would leave the hook set for later tests.
    COutputFile::s_bTestNamedTemporary = false;
    COutputFile::s_pfnTestHook = nullptr;
    ASSERT_EQ(ok, 1);
    ASSERT_EQ(g_onDisk.size(), 1u) << "the temporary file was not seen";
    vtest::WriteFile(dir.file("seen.pdf"), g_onDisk[0]);
    // The user password was empty, so no password is needed. Revision 6 shows that the bytes were
    // already encrypted before the commit, and the page count that they were a whole PDF.
    vtest::PdfFile seen(dir.file("seen.pdf"));
    EXPECT_EQ(seen.encryption().R, 6);
    EXPECT_EQ(seen.page_count(), 3);
}

}  // namespace
