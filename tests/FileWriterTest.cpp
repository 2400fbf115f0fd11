// The exported factory and file writer, through the public header only.
#include <gtest/gtest.h>

#include <string>

#include <vellpdf/VellPDF.h>

#include "ApiTestUtil.h"
#include "PdfFile.h"
#include "TestUtil.h"

namespace {

using vtest::kFatalMessage;
using vtest::kFileOpenMessage;

TEST(Factory, UnknownIdsAnswerZeroAndLeaveTheOutParameter)
{
    // The value is never dereferenced, only compared, so a write to the out parameter on failure,
    // even of null, would show.
    CVellBaseClass* sentinel = reinterpret_cast<CVellBaseClass*>(0x1234);
    for (int id : {0, 7, -1, 100}) {
        CVellBaseClass* p = sentinel;
        EXPECT_EQ(VellPDFCreateInstance(static_cast<CIDPDF>(id), &p), 0) << id;
        EXPECT_EQ(p, sentinel) << id;
    }
    // A valid id with a null out parameter must also answer 0, not crash.
    EXPECT_EQ(VellPDFCreateInstance(CIDPDF_FILEWRITER, nullptr), 0);
}

// Gives each test a writer of its own from the factory, so no error recorded in one test can be
// seen in another. TearDown expects Release to answer 0, meaning that the test left no further
// reference to it.
class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CVellBaseClass* p = nullptr;
        ASSERT_EQ(VellPDFCreateInstance(CIDPDF_FILEWRITER, &p), 1);
        writer = static_cast<CVellPDFFileWriter1*>(p);
    }
    void TearDown() override { EXPECT_EQ(writer->Release(), 0u); }

    // Writes a one-page document; with the default empty passwords the result hangs on the path
    // alone.
    int Write(const std::string& path, const char* owner = "", const char* user = "")
    {
        return writer->Write(1, path.c_str(), vtest::Lines({"■Page\tA4Y\t2970\t2100\t表紙"}), VELLPDF_PERMISSION_PRINT,
                             owner, user);
    }

    void ExpectError(long line, const char* code, const char* message)
    {
        EXPECT_TRUE(vtest::HasReport(*writer, {"VellPDFFileWriter", line, code, message}));
    }

    CVellPDFFileWriter1* writer = nullptr;
    vtest::TempDir dir;
};

TEST_F(FileWriterTest, WritesThePdfAndRecordsNothing)
{
    // An owner password alone is enough for the file to be encrypted, as checked below.
    ASSERT_EQ(Write(dir.file("ok.pdf"), "owner"), 1);
    EXPECT_TRUE(writer->GetVellErrorInfo().code.IsEmpty());
    vtest::PdfFile pdf(dir.file("ok.pdf"));
    EXPECT_EQ(pdf.page_count(), 1);
    EXPECT_TRUE(pdf.encryption().encrypted);
    EXPECT_TRUE(pdf.warnings().empty());
}

TEST_F(FileWriterTest, FileErrorIsEvp010AtLine29)
{
    // The folder "missing" is never created, so the file cannot be opened.
    EXPECT_EQ(Write(dir.file("missing/out.pdf")), 0);
    ExpectError(29, "EVP010", kFileOpenMessage);
}

TEST_F(FileWriterTest, OtherFailuresAreEvp020AtLine32)
{
    // Equal owner and user passwords are refused although the path is writable.
    EXPECT_EQ(Write(dir.file("out.pdf"), "same", "same"), 0);
    ExpectError(32, "EVP020", kFatalMessage);

    // Page sizes libharu refuses, those too large for single precision too.
    for (const char* page : {"■Page	A4X	0	2970", "■Page	A4X	1e40	2970",
                             "■Page	A4X	2100	-1e39", "■Page	A4X	3e38	2970"}) {
        EXPECT_EQ(Write(dir.file("missing/out.pdf")), 0);  // EVP010 first: each failure records its own
        // A float ends near 3.4e38: 1e40 and -1e39 lie beyond it, while 3e38 still fits and must
        // be refused all the same.
        EXPECT_EQ(
            writer->Write(
                0, dir.file("out.pdf").c_str(),
                vtest::Lines({page, "◆Line	0	0	100	100	PRN_SOLID	PRN_THIN	0"}),
                VELLPDF_PERMISSION_DEFAULT, "", ""),
            0)
            << page;
        ExpectError(32, "EVP020", kFatalMessage);
        // The path is shared by all the failing writes of this test, so a file left by an earlier
        // one would show here too.
        EXPECT_FALSE(vtest::FileExists(dir.file("out.pdf"))) << page;
    }
}

TEST_F(FileWriterTest, LaterSuccessKeepsTheEarlierError)
{
    EXPECT_EQ(Write(dir.file("missing/out.pdf")), 0);
    // A success does not clear the record, so callers must go by the return value; only the next
    // failure replaces it.
    EXPECT_EQ(Write(dir.file("ok.pdf")), 1);
    ExpectError(29, "EVP010", kFileOpenMessage);
    EXPECT_EQ(Write(dir.file("ok.pdf"), "", "user"), 0);
    ExpectError(32, "EVP020", kFatalMessage);
}

TEST_F(FileWriterTest, CopiesWriteOnTheirOwn)
{
    // The copies live on the stack and end with the scope, without Release. TearDown still expects
    // 0 from the original, so copying must not change its count.
    CVellPDFFileWriter1 copy(*writer);
    CVellPDFFileWriter1 assigned;
    assigned = copy;
    CStringArray none;
    // An empty array of lines is no error: it makes a PDF with no pages.
    EXPECT_EQ(assigned.Write(0, dir.file("copy.pdf").c_str(), none, VELLPDF_PERMISSION_DEFAULT, "", ""), 1);
    EXPECT_EQ(vtest::PdfFile(dir.file("copy.pdf")).page_count(), 0);
}

}  // namespace
