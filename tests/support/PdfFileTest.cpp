// Checks PdfFile against documents written directly with libharu, so the
// helper is known to be right before the suite relies on it.
#include "PdfFile.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A directory of this process alone, so parallel test runs do not clash.
std::string scratch()
{
    // The static is built on the first call and lives until the process ends, so the samples stay
    // on disk for all tests here. The folder is shared, so a test that writes a file needs a name
    // no other test uses.
    static vtest::TempDir dir;
    return dir.path() + "/";
}

// libharu calls this on an error and then returns to its caller, so write_sample runs on after a
// failure. Keeping just the first message matters because later errors tend to be consequences of
// it.
void hpdf_error(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    auto* message = static_cast<std::string*>(user);
    if (message->empty()) {
        std::ostringstream s;
        // std::hex stays set on the stream, so without std::dec a detail of 16 would be printed as
        // 10.
        s << "libharu error 0x" << std::hex << error << " detail " << std::dec << detail;
        *message = s.str();
    }
}

// Two pages (A4 portrait with lines, text and an image; A5 landscape with
// one line), two outline entries, page mode and info entries.
void write_sample(const std::string& path, bool encrypted)
{
    // libharu keeps the address of this string as its user data, so it must outlive doc.
    std::string error;
    HPDF_Doc doc = HPDF_New(hpdf_error, &error);
    ASSERT_NE(doc, nullptr);
    // These three calls register the names looked up below: MS-Gothic, 90ms-RKSJ-H and UTF-8.
    // Without them the lookups fail.
    HPDF_UseJPFonts(doc);
    HPDF_UseJPEncodings(doc);
    HPDF_UseUTFEncodings(doc);
    // The plain sample must stay uncompressed, because ReportsDamageAsWarnings finds and replaces
    // operators as text in its bytes. The encrypted one is compressed, so reading it covers
    // decryption and Flate together.
    HPDF_SetCompressionMode(doc, encrypted ? HPDF_COMP_ALL : HPDF_COMP_NONE);

    HPDF_Page p0 = HPDF_AddPage(doc);
    HPDF_Page_SetSize(p0, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    // The call order from here to the stroke gives the operators w, d, m, l, S, which
    // ReadsPagesAndContent expects at indexes 0 to 4.
    HPDF_Page_SetLineWidth(p0, 0.5f);
    const HPDF_UINT16 dash[] = {3, 2};
    HPDF_Page_SetDash(p0, dash, 2, 1);
    HPDF_Page_MoveTo(p0, 28.34646f, 773.00989f);
    HPDF_Page_LineTo(p0, 566.9f, 773.00989f);
    HPDF_Page_Stroke(p0);
    HPDF_Page_BeginText(p0);
    HPDF_Page_SetFontAndSize(p0, HPDF_GetFont(doc, "Helvetica", nullptr), 12);
    // The parentheses are special inside a PDF string, so this text shows that str() returns the
    // unescaped bytes.
    HPDF_Page_TextOut(p0, 50, 700, "Hi (there)");
    HPDF_Page_SetFontAndSize(p0, HPDF_GetFont(doc, "MS-Gothic", "90ms-RKSJ-H"), 12);
    HPDF_Page_TextOut(p0, 50, 680, "abc");
    HPDF_Page_EndText(p0);
    // 2 x 2 pixels of 3 bytes each make the 12 bytes that libharu reads for this size and colour
    // space.
    const HPDF_BYTE pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    HPDF_Image image = HPDF_LoadRawImageFromMem(doc, pixels, 2, 2, HPDF_CS_DEVICE_RGB, 8);
    HPDF_Page_DrawImage(p0, image, 100, 100, 20, 20);

    HPDF_Page p1 = HPDF_AddPage(doc);
    HPDF_Page_SetSize(p1, HPDF_PAGE_SIZE_A5, HPDF_PAGE_LANDSCAPE);
    HPDF_Page_MoveTo(p1, 10, 10);
    // This is written as "100 10 l", and together with the S after it forms the text that
    // ReportsDamageAsWarnings replaces. Changing the coordinates or the order means changing the
    // search text there too.
    HPDF_Page_LineTo(p1, 100, 10);
    HPDF_Page_Stroke(p1);

    HPDF_Outline chapter = HPDF_CreateOutline(doc, nullptr, "Chapter 1", nullptr);
    HPDF_Destination to_p1 = HPDF_Page_CreateDestination(p1);
    HPDF_Destination_SetXYZ(to_p1, 0, 400, 1);
    HPDF_Outline_SetDestination(chapter, to_p1);
    // "日本" through the UTF-8 encoder ends up as UTF-16BE in the file.
    HPDF_Outline japan = HPDF_CreateOutline(doc, nullptr, "\xE6\x97\xA5\xE6\x9C\xAC", HPDF_GetEncoder(doc, "UTF-8"));
    // No fit type is set on this destination, so libharu's default, /Fit without numbers, is what
    // the outline test reads back.
    HPDF_Outline_SetDestination(japan, HPDF_Page_CreateDestination(p0));
    HPDF_CreateOutline(doc, japan, "kid", nullptr);

    HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_OUTLINE);
    HPDF_SetInfoAttr(doc, HPDF_INFO_CREATOR, "sample creator");
    HPDF_SetInfoAttr(doc, HPDF_INFO_PRODUCER, "sample producer");
    if (encrypted) {
        // The password comes first because it creates the encryption dictionary that the next two
        // calls need. The empty user password lets the file open without one, and 16 is the key
        // length in bytes, read back as 128 bits.
        HPDF_SetPassword(doc, "owner", "");
        HPDF_SetEncryptionMode(doc, HPDF_ENCRYPT_R3, 16);
        HPDF_SetPermission(doc, HPDF_ENABLE_PRINT);
    }
    HPDF_SaveToFile(doc, path.c_str());
    HPDF_Free(doc);
    // Checked after all calls, this reports the first error from any of them, including the save.
    ASSERT_EQ(error, "");
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // a caller opens the file with qpdf.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Same-length byte substitution, so the xref offsets stay valid.
std::string patched(std::string bytes, const std::string& from, const std::string& to)
{
    // Only the first match is replaced. When there is none the test is marked as failed and the
    // bytes come back unchanged, since replace() at npos would throw.
    const auto at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(from.size(), to.size());
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

class PdfFileTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The tests only read these two files; the
    // damaged variants are written under other names.
    static void SetUpTestSuite()
    {
        plain_ = scratch() + "pdffile_plain.pdf";
        encrypted_ = scratch() + "pdffile_encrypted.pdf";
        write_sample(plain_, false);
        write_sample(encrypted_, true);
    }
    static std::string plain_;
    static std::string encrypted_;
};
std::string PdfFileTest::plain_;
std::string PdfFileTest::encrypted_;

TEST_F(PdfFileTest, ReadsPagesAndContent)
{
    vtest::PdfFile pdf(plain_);
    ASSERT_EQ(pdf.page_count(), 2);
    // The numbers are libharu's floats as printed in the file: 841.89 becomes 841.89001. Both
    // sides are parsed from the same decimals, so exact comparison works. Landscape A5 has the
    // longer side, 595.276, as its width.
    EXPECT_EQ(pdf.media_box(0), (std::array<double, 4>{0, 0, 595.276, 841.89001}));
    EXPECT_EQ(pdf.media_box(1), (std::array<double, 4>{0, 0, 595.276, 419.52802}));
    EXPECT_THROW(pdf.media_box(2), std::out_of_range);

    const auto ops = pdf.content(0);
    ASSERT_GE(ops.size(), 5u);
    EXPECT_EQ(ops[0].op, "w");
    EXPECT_EQ(ops[0].operands, std::vector<std::string>{"0.5"});
    EXPECT_EQ(ops[1].op, "d");
    EXPECT_EQ(ops[1].operands, (std::vector<std::string>{"[ 3 2 ]", "1"}));
    EXPECT_EQ(ops[2].op, "m");
    EXPECT_EQ(ops[2].operands, (std::vector<std::string>{"28.34646", "773.00989"}));
    EXPECT_DOUBLE_EQ(ops[2].num(1), 773.00989);
    EXPECT_EQ(ops[3].op, "l");
    // 566.9 has no exact float, and the nearest one is written with five decimals as 566.90002.
    EXPECT_DOUBLE_EQ(ops[3].num(0), 566.90002);
    EXPECT_EQ(ops[4].op, "S");
    EXPECT_TRUE(ops[4].operands.empty());
    EXPECT_THROW(ops[4].num(0), std::out_of_range);

    const auto shows = pdf.content(0, "Tj");
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].str(0), "Hi (there)");
    EXPECT_EQ(shows[1].str(0), "abc");
    // A wrong operand type gives runtime_error, while a bad index, as with S above, gives
    // out_of_range.
    EXPECT_THROW(shows[0].num(0), std::runtime_error);
    EXPECT_THROW(ops[0].str(0), std::runtime_error);

    std::vector<std::string> names;
    for (const auto& op : pdf.content(1))
        names.push_back(op.op);
    EXPECT_EQ(names, (std::vector<std::string>{"m", "l", "S"}));

    EXPECT_EQ(pdf.image_count(0), 1);
    EXPECT_EQ(pdf.image_count(1), 0);
    EXPECT_EQ(pdf.font_base_names(0), (std::vector<std::string>{"/Helvetica", "/MS-Gothic"}));
    EXPECT_TRUE(pdf.font_base_names(1).empty());
    const auto fonts = pdf.fonts(0);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].base_font, "/Helvetica");
    EXPECT_EQ(fonts[0].encoding, "/StandardEncoding");
    EXPECT_TRUE(fonts[0].dw2.empty());
    EXPECT_EQ(fonts[1].base_font, "/MS-Gothic");
    EXPECT_EQ(fonts[1].encoding, "/90ms-RKSJ-H");
    EXPECT_EQ(fonts[1].dw2, (std::vector<double>{880, -1000}));
    EXPECT_NE(fonts[0].resource, fonts[1].resource);
    // This stands last because warnings also accumulate during the calls above. Comparing with an
    // empty vector, instead of testing empty(), makes a failure print the warnings.
    EXPECT_EQ(pdf.warnings(), std::vector<std::string>{});
}

TEST_F(PdfFileTest, ReadsOutlinesAndDocumentEntries)
{
    vtest::PdfFile pdf(plain_);
    const auto outlines = pdf.outlines();
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0].title, "Chapter 1");
    EXPECT_EQ(outlines[0].page, 1);
    EXPECT_EQ(outlines[0].dest_type, "/XYZ");
    EXPECT_EQ(outlines[0].dest_args, (std::vector<double>{0, 400, 1}));
    EXPECT_EQ(outlines[0].children, 0);
    // The byte order mark FE FF is followed by U+65E5 and U+672C. The UTF-8 bytes E6 97 A5 on the
    // next line encode the same 65E5.
    EXPECT_EQ(outlines[1].title, "\xFE\xFF\x65\xE5\x67\x2C");
    EXPECT_EQ(outlines[1].title_utf8, "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(outlines[1].page, 0);
    EXPECT_EQ(outlines[1].dest_type, "/Fit");
    EXPECT_TRUE(outlines[1].dest_args.empty());
    EXPECT_EQ(outlines[1].children, 1);

    EXPECT_EQ(pdf.page_mode(), "/UseOutlines");
    EXPECT_EQ(pdf.info("/Creator"), "sample creator");
    EXPECT_EQ(pdf.info("/Producer"), "sample producer");
    EXPECT_EQ(pdf.info("/Title"), "");
    EXPECT_FALSE(pdf.encryption().encrypted);
    EXPECT_EQ(pdf.warnings(), std::vector<std::string>{});
}

TEST_F(PdfFileTest, DecryptsEncryptedDocument)
{
    for (const std::string password : {"", "owner"}) {
        SCOPED_TRACE("password '" + password + "'");
        vtest::PdfFile pdf(encrypted_, password);
        const auto enc = pdf.encryption();
        EXPECT_TRUE(enc.encrypted);
        EXPECT_EQ(enc.R, 3);
        EXPECT_EQ(enc.V, 2);
        EXPECT_EQ(enc.key_bits, 128);
        // The permission is bit 3 alone, value 4, which by itself grants printing at low
        // resolution.
        EXPECT_EQ(enc.P, HPDF_ENABLE_PRINT);  // libharu writes the bits as given
        EXPECT_TRUE(enc.print_low_res);
        EXPECT_FALSE(enc.print_high_res);  // bit 12 is not set

        EXPECT_EQ(pdf.info("/Creator"), "sample creator");
        const auto outlines = pdf.outlines();
        ASSERT_EQ(outlines.size(), 2u);
        EXPECT_EQ(outlines[0].title, "Chapter 1");
        EXPECT_EQ(outlines[1].title, "\xFE\xFF\x65\xE5\x67\x2C");
        const auto moves = pdf.content(0, "m");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].operands, (std::vector<std::string>{"28.34646", "773.00989"}));
        // at() throws when no Tj was found, which fails the test instead of reading past the end.
        EXPECT_EQ(pdf.content(0, "Tj").at(0).str(0), "Hi (there)");
        EXPECT_EQ(pdf.warnings(), std::vector<std::string>{});
    }
    EXPECT_THROW(vtest::PdfFile(encrypted_, "wrong"), std::runtime_error);
}

TEST_F(PdfFileTest, ReportsDamageAsWarnings)
{
    // A broken startxref makes qpdf rebuild the xref table while opening.
    const std::string bytes = read_all(plain_);
    const auto pos = bytes.rfind("startxref\n");
    ASSERT_NE(pos, std::string::npos);
    const std::string bad_xref = scratch() + "pdffile_bad_xref.pdf";
    // Everything before the last startxref is kept, so the objects are intact and both pages can
    // be recovered. Offset 12 lies near the start of the file, not at the xref table.
    write_all(bad_xref, bytes.substr(0, pos) + "startxref\n12\n%%EOF\n");
    vtest::PdfFile rebuilt(bad_xref);
    EXPECT_EQ(rebuilt.page_count(), 2);
    EXPECT_FALSE(rebuilt.warnings().empty());

    // A stray ')' in place of page 1's S operator: opening is clean, parsing
    // the content is not.
    const std::string bad_content = scratch() + "pdffile_bad_content.pdf";
    write_all(bad_content, patched(bytes, "100 10 l\nS\n", "100 10 l\n)\n"));
    vtest::PdfFile pdf(bad_content);
    // Opening does not parse page content, so this must be checked before content(1). What turns
    // up afterwards then comes from that call, whose result is not needed.
    EXPECT_EQ(pdf.warnings(), std::vector<std::string>{});
    pdf.content(1);
    EXPECT_TRUE(std::any_of(pdf.warnings().begin(), pdf.warnings().end(), [](const std::string& w) {
        return w.rfind("vtest:", 0) != 0;
    })) << "qpdf's own content warning was not collected";

    // An operand with no operator after it is valid syntax to qpdf; PdfFile
    // flags it itself.
    const std::string dangling = scratch() + "pdffile_dangling.pdf";
    // The 7 takes the place of S, so it is still waiting as an operand when the stream ends. No S
    // is found and exactly one warning is raised.
    write_all(dangling, patched(bytes, "100 10 l\nS\n", "100 10 l\n7\n"));
    vtest::PdfFile cut(dangling);
    EXPECT_EQ(cut.content(1, "S").size(), 0u);
    ASSERT_EQ(cut.warnings().size(), 1u);
    EXPECT_EQ(cut.warnings()[0].rfind("vtest:", 0), 0u) << cut.warnings()[0];
}

TEST_F(PdfFileTest, RejectsWhatIsNotAPdf)
{
    const std::string path = scratch() + "pdffile_not_a.pdf";
    write_all(path, "just some text, no objects here\n");
    // Braces are needed here: with parentheses the statement would declare a variable named path
    // instead of opening the file.
    EXPECT_THROW(vtest::PdfFile{path}, std::runtime_error);
    EXPECT_THROW(vtest::PdfFile{path + ".missing"}, std::runtime_error);
}

}  // namespace
