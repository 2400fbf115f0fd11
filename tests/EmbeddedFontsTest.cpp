// Embedded fonts: every font an Identity-encoded TrueType subset, glyph
// positions as without embedding, vertical forms in columns, the same pages
// in poppler, MuPDF and Ghostscript with and without system fonts, text that
// poppler and pypdf extract, and a clear failure for a font that cannot be
// used.
#include <gtest/gtest.h>

#include <hb-subset.h>
#include <hb.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <vellpdf/VellPDFTools.h>

#include "PdfFile.h"
#include "Raster.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "fonts/CFontLocator.h"
#include "fonts/CTrueTypeFont.h"
#include "fonts/FontFault.h"
#include "render/CPDFWriter.h"

namespace {

// The examples that show both faces, both directions, half- and full-width
// characters, scaling and spacing.
const char* const kExamples[] = {"invoice", "vertical", "strings"};

// poppler's text of the PDF, laid out; errors go to errPath.
std::string PdfToText(const std::string& pdf, const std::string& errPath)
{
    int status = 0;
    const std::string text = vtest::RunTool({VTEST_PDFTOTEXT, "-layout", "-enc", "UTF-8", pdf, "-"}, &status, errPath);
    return status == 0 ? text : "pdftotext failed: " + vtest::ReadFile(errPath);
}

// pypdf's text of every page, and what it warns of in errPath; "" when
// pypdf cannot be run.
std::string PypdfText(const std::string& pdf, const std::string& errPath)
{
    const std::string script = "import sys, pypdf\n"
                               "r = pypdf.PdfReader(sys.argv[1])\n"
                               "sys.stdout.write(''.join(p.extract_text() for p in r.pages))\n";
    int status = 0;
    const std::string text = vtest::RunTool({VTEST_PYTHON3, "-c", script, pdf}, &status, errPath);
    return status == 0 ? text : "";
}

// poppler reads the non-embedded fonts' Adobe-Japan1 CIDs through its own
// table, which gives a non-breaking hyphen for the half-width hyphen and
// vertical presentation forms for the vertical CIDs; the embedded fonts'
// /ToUnicode gives the characters of the source. These are the forms the
// examples meet.
std::string AsSourceCharacters(std::string text)
{
    const std::pair<const char*, const char*> kForms[] = {
        {"\u2011", "-"},  {"\uFE11", "、"}, {"\uFE12", "。"}, {"\uFE35", "（"}, {"\uFE36", "）"},
        {"\uFE39", "〔"}, {"\uFE3A", "〕"}, {"\uFE41", "「"}, {"\uFE42", "」"},
    };
    for (const auto& [from, to] : kForms) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, std::string(from).size(), to);
    }
    return text;
}

// The characters a UTF-8 source converted to CP932 reads back as: the JIS
// ones where CP932's table differs.
std::string AsJisCharacters(std::string text)
{
    const std::pair<const char*, const char*> kJis[] = {
        {"\uFF0D", "\u2212"}, {"\uFF5E", "\u301C"}, {"\u2225", "\u2016"}, {"\u2015", "\u2014"}};
    for (const auto& [from, to] : kJis) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, std::string(from).size(), to);
    }
    return text;
}

// Text without blanks of any kind, for comparing extraction orders.
std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t' || text[i] == '\f')
            continue;
        if (text.compare(i, 3, "\u3000") == 0) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The texts of the ◆String records of a UTF-8 example.
std::vector<std::string> SourceTexts(const std::string& utf8Example)
{
    std::vector<std::string> texts;
    const CStringArray lines = vtest::ReadLines(utf8Example);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        const std::string line = lines[i].GetString();
        if (line.rfind("◆String\t", 0) == 0)
            texts.push_back(line.substr(line.rfind('\t') + 1));
    }
    return texts;
}

using vtest::WriteEmbedded;

// The examples written once, with and without embedded fonts.
class EmbeddedFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new vtest::TempDir();
        for (const char* name : kExamples) {
            const CStringArray lines = vtest::ReadLines(std::string(VTEST_EXAMPLES_DIR) + "/" + name + ".tsv");
            vtest::WriteArgs colour;
            colour.colorMode = 1;
            ASSERT_EQ(vtest::Write(Plain(name), lines, colour).result, 1);
            const vtest::Outcome o = WriteEmbedded(Embedded(name), lines);
            ASSERT_EQ(o.result, 1) << o;
        }
        // A configuration without any font, for the reading side.
        vtest::WriteFile(NoFonts(), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir_->file("no-fonts") +
                                        "</dir><cachedir>" + dir_->file("fc-cache") + "</cachedir></fontconfig>\n");
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string Plain(const std::string& name) { return dir_->file(name + ".pdf"); }
    static std::string Embedded(const std::string& name) { return dir_->file(name + "-embedded.pdf"); }
    static std::string NoFonts() { return dir_->file("no-fonts.conf"); }

    vtest::TempDir work_;
    static vtest::TempDir* dir_;
};

vtest::TempDir* EmbeddedFonts::dir_ = nullptr;

TEST_F(EmbeddedFonts, EveryFontIsAnEmbeddedIdentityEncodedSubset)
{
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        vtest::PdfFile pdf(Embedded(name));
        EXPECT_TRUE(pdf.warnings().empty()) << pdf.warnings().front();
        for (int page = 0; page < pdf.page_count(); ++page) {
            for (const vtest::PdfFont& font : pdf.fonts(page)) {
                SCOPED_TRACE(font.base_font);
                // "/ABCDEF+IPAGothic"
                ASSERT_GT(font.base_font.size(), 8u);
                EXPECT_EQ(font.base_font[7], '+');
                for (int i = 1; i < 7; ++i)
                    EXPECT_TRUE(font.base_font[i] >= 'A' && font.base_font[i] <= 'Z');
                EXPECT_TRUE(font.encoding == "/Identity-H" || font.encoding == "/Identity-V");
                EXPECT_EQ(font.descendant_subtype, "/CIDFontType2");
                EXPECT_FALSE(font.cid_to_gid_map.empty());
                EXPECT_FALSE(font.to_unicode.empty());
                // A subset: a few kilobytes, where the whole font has megabytes.
                EXPECT_GT(font.font_file2.size(), 1000u);
                EXPECT_LT(font.font_file2.size(), 400000u);
            }
        }
        // The subsets keep a one-page invoice small: it grows by at most
        // 150 KB.
        if (std::string(name) == "invoice") {
            EXPECT_LE(vtest::ReadFile(Embedded(name)).size(), vtest::ReadFile(Plain(name)).size() + 150 * 1024);
        }
        // pdffonts agrees: embedded (emb), subset (sub), /ToUnicode (uni).
        int status = 0;
        const std::string listing = vtest::RunTool({VTEST_PDFFONTS, Embedded(name)}, &status, work_.file("err.txt"));
        ASSERT_EQ(status, 0);
        std::vector<std::string> rows;
        for (std::size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
            rows.push_back(listing.substr(start, end - start));
        ASSERT_GT(rows.size(), 2u);
        for (std::size_t i = 2; i < rows.size(); ++i) {
            EXPECT_NE(rows[i].find("CID TrueType      Identity-"), std::string::npos) << rows[i];
            EXPECT_NE(rows[i].find(" yes yes yes "), std::string::npos) << rows[i];
        }
    }
}

// The operators of every page are those of the PDF without embedding; only
// the shown strings differ: two bytes (a CID) per character instead of its
// CP932 bytes. And no CID shown leads to glyph 0 (.notdef).
TEST_F(EmbeddedFonts, GlyphPositionsAreThoseWithoutEmbeddingAndNoGlyphIsNotdef)
{
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        vtest::PdfFile plain(Plain(name));
        vtest::PdfFile embedded(Embedded(name));
        ASSERT_EQ(plain.page_count(), embedded.page_count());
        for (int page = 0; page < plain.page_count(); ++page) {
            std::map<std::string, std::string> maps;
            for (const vtest::PdfFont& font : embedded.fonts(page))
                maps[font.resource] = font.cid_to_gid_map;
            const std::vector<vtest::PdfOp> a = plain.content(page), b = embedded.content(page);
            ASSERT_EQ(a.size(), b.size());
            std::string map;
            int shown = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i].op, b[i].op) << "operator " << i;
                ASSERT_EQ(a[i].operands.size(), b[i].operands.size()) << "operator " << i;
                if (b[i].op == "Tf")
                    map = maps[b[i].operands[0]];
                if (b[i].op != "Tj") {
                    EXPECT_EQ(a[i].operands, b[i].operands) << "operator " << i << " " << b[i].op;
                    continue;
                }
                const std::string text = a[i].str(0), cids = b[i].str(0);
                std::size_t characters = 0;
                for (std::size_t j = 0; j < text.size(); ++j, ++characters) {
                    const unsigned char c = static_cast<unsigned char>(text[j]);
                    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))
                        ++j;
                }
                EXPECT_EQ(cids.size(), 2 * characters) << "operator " << i;
                for (std::size_t j = 0; j + 1 < cids.size(); j += 2) {
                    const std::size_t cid =
                        (static_cast<unsigned char>(cids[j]) << 8) | static_cast<unsigned char>(cids[j + 1]);
                    ASSERT_LT(2 * cid + 1, map.size()) << "CID " << cid;
                    EXPECT_TRUE(map[2 * cid] != 0 || map[2 * cid + 1] != 0) << "CID " << cid << " has no glyph";
                    ++shown;
                }
            }
            EXPECT_GT(shown, 0);
        }
    }
}

// Both the IPA fonts' vertical forms and their horizontal glyphs, from one
// face: a column takes the vertical form of each of these characters.
TEST(EmbeddedFontsVertical, ColumnsUseTheFontsVerticalForms)
{
    vtest::TempDir dir;
    const std::string text = "、。（）ーぁっ";
    const std::string path = dir.file("forms.pdf");
    const vtest::Outcome o = WriteEmbedded(
        path, vtest::Lines(vtest::OnA4Page({
                  "◆String\tＭＳ "
                  "ゴシック\t128\tPRN_FIX_FONT\t1000\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t500\t0\t2000\t2000\t" +
                      text,
                  "◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t1000\tPRN_HIGH\t100\t100\tPRN_VERTICAL\t500\t0\t10000\t"
                  "2000\t" +
                      text,
              })));
    ASSERT_EQ(o.result, 1) << o;
    vtest::PdfFile pdf(path);
    std::map<std::string, vtest::PdfFont> fonts;
    for (const vtest::PdfFont& font : pdf.fonts(0))
        fonts[font.encoding] = font;
    ASSERT_EQ(fonts.size(), 2u);
    // One face, one font file: glyph numbers of both fonts compare.
    EXPECT_EQ(fonts["/Identity-H"].font_file2, fonts["/Identity-V"].font_file2);

    // The glyph of each character shown, by font, in the order shown.
    std::map<std::string, std::vector<int>> glyphs;
    std::string current;
    for (const vtest::PdfOp& op : pdf.content(0)) {
        if (op.op == "Tf")
            current = op.operands[0];
        if (op.op != "Tj")
            continue;
        const vtest::PdfFont* font = nullptr;
        for (const vtest::PdfFont& f : pdf.fonts(0)) {
            if (f.resource == current)
                font = &fonts[f.encoding];
        }
        ASSERT_NE(font, nullptr);
        const std::string cids = op.str(0);
        for (std::size_t j = 0; j + 1 < cids.size(); j += 2) {
            const std::size_t cid =
                (static_cast<unsigned char>(cids[j]) << 8) | static_cast<unsigned char>(cids[j + 1]);
            ASSERT_LT(2 * cid + 1, font->cid_to_gid_map.size());
            glyphs[font->encoding].push_back((static_cast<unsigned char>(font->cid_to_gid_map[2 * cid]) << 8) |
                                             static_cast<unsigned char>(font->cid_to_gid_map[2 * cid + 1]));
        }
    }
    const std::vector<int>& across = glyphs["/Identity-H"];
    const std::vector<int>& down = glyphs["/Identity-V"];
    ASSERT_EQ(across.size(), 7u);
    ASSERT_EQ(down.size(), 7u);
    for (std::size_t i = 0; i < across.size(); ++i) {
        EXPECT_NE(across[i], 0) << "character " << i;
        EXPECT_NE(down[i], 0) << "character " << i;
        EXPECT_NE(across[i], down[i]) << "character " << i << " has no vertical form in the column";
    }
}

// poppler's text is the one of the PDF without embedding (but for the forms
// of its own table), and pypdf, which cannot read the CP932 CMaps, reads the
// source text of every string.
TEST_F(EmbeddedFonts, PopplerAndPypdfExtractTheText)
{
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PdfToText(Embedded(name), work_.file("err.txt")),
                  AsSourceCharacters(PdfToText(Plain(name), work_.file("err.txt"))));

        const std::string pypdf = PypdfText(Embedded(name), work_.file("pypdf.txt"));
        EXPECT_EQ(vtest::ReadFile(work_.file("pypdf.txt")), "") << "pypdf warns";
        if (pypdf.empty()) {
            ADD_FAILURE() << "pypdf (python3-pypdf) cannot be run";
            continue;
        }
        const std::string extracted = WithoutBlanks(pypdf);
        for (const std::string& text : SourceTexts(std::string(VTEST_SOURCE_EXAMPLES_DIR) + "/" + name + ".utf8.tsv"))
            EXPECT_NE(extracted.find(WithoutBlanks(AsJisCharacters(text))), std::string::npos) << text;
    }
}

// Where CP932's table and the JIS one differ, the JIS character; elsewhere
// CP932's (half-width katakana, the full-width yen sign).
TEST(EmbeddedFontsText, CharactersAreThoseAJapaneseReaderExpects)
{
    struct Case {
        const char* cp932;
        const char* expected;
    };
    const Case kCases[] = {
        {"\x81\x60", "\u301C"},  // WAVE DASH, not FULLWIDTH TILDE
        {"\x81\x7C", "\u2212"},  // MINUS SIGN, not FULLWIDTH HYPHEN-MINUS
        {"\x81\x61", "\u2016"},  // DOUBLE VERTICAL LINE, not PARALLEL TO
        {"\x81\x5C", "\u2014"},  // EM DASH, not HORIZONTAL BAR
        {"\xB1", "\uFF71"},      // half-width katakana a
        {"\x81\x8F", "\uFFE5"},  // FULLWIDTH YEN SIGN
        {"\x88\x9F", "\u4E9C"},  // a kanji
    };
    vtest::TempDir dir;
    // The texts are CP932 bytes already; the rest of each record is converted.
    CStringArray lines;
    lines.Add(CString(vtest::Cp932(vtest::kA4Y).c_str()));
    std::string expected;
    int y = 2000;
    for (const Case& c : kCases) {
        lines.Add(CString(
            (vtest::Cp932("◆String\tＭＳ 明朝\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t"
                          "2000\t" +
                          std::to_string(y) + "\t") +
             c.cp932)
                .c_str()));
        expected += c.expected;
        y += 1000;
    }
    const std::string path = dir.file("characters.pdf");
    const vtest::Outcome o = WriteEmbedded(path, lines);
    ASSERT_EQ(o.result, 1) << o;
    EXPECT_EQ(WithoutBlanks(PdfToText(path, dir.file("err.txt"))), expected);
    EXPECT_EQ(WithoutBlanks(PypdfText(path, dir.file("pypdf.txt"))), expected);
}

// The byte 0x5C is drawn as the yen sign, as viewers draw it without
// embedding (poppler with the IPA fonts draws IPAGothic then), and its text
// stays CP932's backslash.
TEST(EmbeddedFontsText, ByteFiveCLooksLikeTheYenSignAndReadsAsABackslash)
{
    vtest::TempDir dir;
    CStringArray lines;
    lines.Add(CString(vtest::Cp932(vtest::kA4Y).c_str()));
    lines.Add(CString(
        vtest::Cp932("◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t1500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t750\t0\t"
                     "2000\t2000\t1\\2\\3")
            .c_str()));
    const std::string plain = dir.file("plain.pdf"), embedded = dir.file("embedded.pdf");
    ASSERT_EQ(vtest::Write(plain, lines).result, 1);
    ASSERT_EQ(WriteEmbedded(embedded, lines).result, 1);
    const vtest::Raster a(vtest::Renderer::Poppler, plain, 0, 100, dir.path());
    const vtest::Raster b(vtest::Renderer::Poppler, embedded, 0, 100, dir.path());
    EXPECT_LT(a.differingInkShare(b, 4, 64), 0.05);
    EXPECT_EQ(WithoutBlanks(PdfToText(embedded, dir.file("err.txt"))), "1\\2\\3");
}

// How far two renderers of an embedded PDF may differ, at 100 dpi: the share
// of the inked 4 x 4 pixel squares whose mean grey differs by more than 64 of
// 255 (Raster::differingInkShare). Measured: at most 0.024 (Ghostscript's
// glyphs lie up to a pixel off poppler's and MuPDF's); without embedding the
// renderers differ by up to 0.17 with the IPA fonts installed, and text that
// is not drawn at all gives 0.25 to 0.53.
const double kMaxRendererDifference = 0.03;
const int kTolerance = 64;
const int kBlock = 4;
const int kDpi = 100;

class EmbeddedFontsRendering : public EmbeddedFonts, public ::testing::WithParamInterface<const char*> {};

// Page 1 in poppler, MuPDF and Ghostscript, with the system's fonts and
// without any: all six rasters agree.
TEST_P(EmbeddedFontsRendering, RenderersAgreeWithAndWithoutSystemFonts)
{
    const std::string name = GetParam();
    const vtest::Renderer kRenderers[] = {vtest::Renderer::Poppler, vtest::Renderer::MuPdf,
                                          vtest::Renderer::Ghostscript};
    std::vector<std::unique_ptr<vtest::Raster>> rasters;
    std::vector<std::string> labels;
    for (const std::string& fontConfig : {std::string(), NoFonts()}) {
        for (vtest::Renderer renderer : kRenderers) {
            const std::string sub = work_.file(std::to_string(rasters.size()));
            ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
            rasters.push_back(std::make_unique<vtest::Raster>(renderer, Embedded(name), 0, kDpi, sub, fontConfig));
            labels.push_back(std::string(vtest::RendererName(renderer)) + (fontConfig.empty() ? "" : " without fonts"));
        }
    }
    for (std::size_t i = 0; i < rasters.size(); ++i) {
        for (std::size_t j = i + 1; j < rasters.size(); ++j) {
            const double share = rasters[i]->differingInkShare(*rasters[j], kBlock, kTolerance);
            EXPECT_LT(share, kMaxRendererDifference) << labels[i] << " and " << labels[j];
            if (share >= kMaxRendererDifference) {
                rasters[i]->save(work_.file("a.ppm"));
                rasters[j]->save(work_.file("b.ppm"));
            }
        }
    }

    // The measure tells fonts apart: without embedding and without system
    // fonts, poppler draws no text where MuPDF draws its own.
    vtest::Raster poppler(vtest::Renderer::Poppler, Plain(name), 0, kDpi, work_.path(), NoFonts());
    vtest::Raster embedded(vtest::Renderer::Poppler, Embedded(name), 0, kDpi, work_.path());
    EXPECT_GT(poppler.differingInkShare(embedded, kBlock, kTolerance), 5 * kMaxRendererDifference);
}

INSTANTIATE_TEST_SUITE_P(Examples, EmbeddedFontsRendering, ::testing::ValuesIn(kExamples));

// A font that cannot be used fails the write before the output is touched,
// and says why.
TEST(EmbeddedFontsFailures, UnusableFontFailsBeforeAnythingIsWritten)
{
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("text.ttf"), "not a font at all\n");
    vtest::WriteFile(dir.file("empty.ttf"), "");
    ASSERT_EQ(mkfifo(dir.file("fifo.ttf").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder.ttf").c_str(), 0700), 0);

    // A TrueType font without Japanese characters: the IPA Gothic glyphs of
    // the digits only.
    std::string ipag;
    unsigned index = 0;
    CFontLocator().Find("IPAGothic", ipag, index);
    {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(ipag.c_str());
        ASSERT_NE(blob, nullptr);
        hb_face_t* face = hb_face_create(blob, index);
        hb_subset_input_t* input = hb_subset_input_create_or_fail();
        for (hb_codepoint_t c = '0'; c <= '9'; ++c)
            hb_set_add(hb_subset_input_unicode_set(input), c);
        hb_face_t* digits = hb_subset_or_fail(face, input);
        ASSERT_NE(digits, nullptr);
        hb_blob_t* data = hb_face_reference_blob(digits);
        unsigned length = 0;
        const char* bytes = hb_blob_get_data(data, &length);
        vtest::WriteFile(dir.file("digits.ttf"), std::string(bytes, length));
        // The table directory of the whole font, and little of its tables.
        vtest::WriteFile(dir.file("truncated.ttf"), vtest::ReadFile(ipag).substr(0, 4096));
        hb_blob_destroy(data);
        hb_face_destroy(digits);
        hb_subset_input_destroy(input);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }

    struct Case {
        const char* gothic;
        const char* mincho;
        int kind;
        uint32_t detail;
        const char* reason;
    };
    const Case kCases[] = {
        {"missing.ttf", "", CPDFWriter::kErrorFile, ENOENT, "font file cannot be opened: "},
        {"", "folder.ttf", CPDFWriter::kErrorFile, EISDIR, "font file cannot be opened: "},
        {"fifo.ttf", "", CPDFWriter::kErrorNotFile, 0, "font file is not a regular file: "},
        {"text.ttf", "", CPDFWriter::kErrorNotFile, 0, "not a TrueType font: "},
        {"", "empty.ttf", CPDFWriter::kErrorNotFile, 0, "not a font file (empty or over 256 MiB): "},
        {"digits.ttf", "", CPDFWriter::kErrorNotFile, 0, "font has no Japanese characters: "},
        {"truncated.ttf", "", CPDFWriter::kErrorNotFile, 0, "not a TrueType font: "},
    };
    const CStringArray lines = vtest::Lines(vtest::OnA4Page(
        {"◆String\tＭＳ "
         "ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t2000\t日本"}));
    const std::string output = dir.file("out.pdf");
    for (const Case& c : kCases) {
        const std::string gothic = *c.gothic ? dir.file(c.gothic) : "";
        const std::string mincho = *c.mincho ? dir.file(c.mincho) : "";
        SCOPED_TRACE(gothic + " " + mincho);
        vtest::WriteFile(output, "the file that was there");
        const vtest::Outcome o = WriteEmbedded(output, lines, gothic, mincho);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.kind, c.kind) << o;
        EXPECT_EQ(o.detailNo, c.detail) << o;
        EXPECT_EQ(o.reason.rfind(c.reason + (*c.gothic ? gothic : mincho), 0), 0u) << o;
        EXPECT_EQ(vtest::ReadFile(output), "the file that was there");
    }

    // Named files are what is embedded: the Gothic face in IPA Mincho.
    std::string ipam;
    CFontLocator().Find("IPAMincho", ipam, index);
    const vtest::Outcome o = WriteEmbedded(output, lines, ipam, ipag);
    ASSERT_EQ(o.result, 1) << o;
    const std::vector<vtest::PdfFont> fonts = vtest::PdfFile(output).fonts(0);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].base_font.substr(7), "+IPAMincho");
}

// The tools interface embeds only for callers whose options have the
// fields; a caller built before them gets the fonts named, as before.
TEST(EmbeddedFontsTools, OptionsOfOlderCallersLeaveTheFontsNamed)
{
    vtest::TempDir dir;
    const CStringArray lines = vtest::Lines(vtest::OnA4Page(
        {"◆String\tＭＳ "
         "ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_VERTICAL\t250\t0\t2000\t2000\t日本"}));
    struct Case {
        unsigned long size;
        const char* encoding;
    };
    const Case kCases[] = {
        {offsetof(VellPDFToolsOptions, bEmbedFonts), "/90ms-RKSJ-V"},
        {sizeof(VellPDFToolsOptions), "/Identity-V"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.size);
        VellPDFToolsOptions options;
        options.nSize = c.size;
        options.bEmbedFonts = 1;
        const std::string path = dir.file("tools-" + std::to_string(c.size) + ".pdf");
        VellPDFToolsResult result;
        ASSERT_EQ(
            VellPDFToolsWriteEx(0, path.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "", nullptr, &options, &result),
            1)
            << result.szReason;
        const std::vector<vtest::PdfFont> fonts = vtest::PdfFile(path).fonts(0);
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0].encoding, c.encoding);
    }
}

// Big-endian values of a font's tables.
void U16(std::string& s, unsigned v)
{
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

void U32(std::string& s, uint32_t v)
{
    U16(s, v >> 16);
    U16(s, v & 0xFFFF);
}

// A character map (format 4) of segments: first and last character, and the
// difference to their glyphs; the closing segment follows.
struct Segment {
    unsigned first;
    unsigned last;
    unsigned delta;
};

std::string CharacterMap(const std::vector<Segment>& segments)
{
    std::string cmap;
    U16(cmap, 0);
    U16(cmap, 1);
    U16(cmap, 3);
    U16(cmap, 1);
    U32(cmap, 12);
    const auto count = static_cast<unsigned>(segments.size() + 1);
    for (unsigned v : {4u, 16 + 8 * count, 0u, 2 * count, 0u, 0u, 0u})
        U16(cmap, v);
    for (const Segment& segment : segments)
        U16(cmap, segment.last);
    U16(cmap, 0xFFFF);
    U16(cmap, 0);
    for (const Segment& segment : segments)
        U16(cmap, segment.first);
    U16(cmap, 0xFFFF);
    for (const Segment& segment : segments)
        U16(cmap, segment.delta);
    U16(cmap, 1);
    for (unsigned i = 0; i < count; ++i)
        U16(cmap, 0);
    return cmap;
}

// The tables of a TrueType font of glyphs with the outlines and the 32-bit
// locations given (or 16-bit ones), where あ (U+3042) is glyph 2, and every
// glyph one em wide (hmtx: one long metric, the bearings of the others).
std::map<std::string, std::string> FontTables(unsigned glyphs, const std::string& glyf,
                                              const std::vector<uint32_t>& loca, bool longLoca = true)
{
    std::map<std::string, std::string> tables;
    std::string& head = tables["head"];
    U32(head, 0x00010000);
    U32(head, 0);
    U32(head, 0);  // checksum adjustment
    U32(head, 0x5F0F3CF5);
    U16(head, 0);
    U16(head, 1000);  // units per em
    head += std::string(16, '\0');
    for (unsigned v : {0u, 0u, 500u, 700u, 0u, 8u, 2u})
        U16(head, v);
    U16(head, longLoca ? 1 : 0);
    U16(head, 0);
    std::string& hhea = tables["hhea"];
    U32(hhea, 0x00010000);
    for (unsigned v : {880u, 0xFF88u, 0u, 1000u, 0u, 0u, 500u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 1u})
        U16(hhea, v);
    std::string& maxp = tables["maxp"];
    U32(maxp, 0x00005000);
    U16(maxp, glyphs);
    std::string& hmtx = tables["hmtx"];
    U16(hmtx, 1000);
    U16(hmtx, 0);
    hmtx.resize(2 + 2 * std::size_t(glyphs), '\0');
    for (uint32_t offset : loca) {
        if (longLoca)
            U32(tables["loca"], offset);
        else
            U16(tables["loca"], offset / 2);
    }
    tables["glyf"] = glyf;
    tables["cmap"] = CharacterMap({{0x3042, 0x3042, (2u - 0x3042u) & 0xFFFF}});
    return tables;
}

// The font file of the tables, each at a 4-byte boundary in the order of
// their tags; the record of a tag in aliases names the bytes of the table
// it maps to instead.
std::string FontFile(const std::map<std::string, std::string>& tables,
                     const std::map<std::string, std::string>& aliases = {})
{
    std::string font;
    U32(font, 0x00010000);
    U16(font, static_cast<unsigned>(tables.size() + aliases.size()));
    U16(font, 64);
    U16(font, 2);
    U16(font, 16);
    std::map<std::string, std::pair<uint32_t, uint32_t>> places;
    std::string data;
    const std::size_t start = 12 + 16 * (tables.size() + aliases.size());
    for (const auto& [tag, bytes] : tables) {
        places[tag] = {static_cast<uint32_t>(start + data.size()), static_cast<uint32_t>(bytes.size())};
        data += bytes;
        data.resize((data.size() + 3) & ~std::size_t(3), '\0');
    }
    for (const auto& [tag, of] : aliases)
        places[tag] = places.at(of);
    for (const auto& [tag, place] : places) {
        font += tag;
        U32(font, 0);
        U32(font, place.first);
        U32(font, place.second);
    }
    return font + data;
}

// The tables of a TrueType font of three glyphs: .notdef, a triangle, and
// あ (U+3042), a composite glyph made of the triangle: the smallest font
// whose subset needs a glyph that no character names.
std::map<std::string, std::string> CompositeFontTables()
{
    std::string triangle, composite;
    U16(triangle, 1);  // one contour
    for (unsigned v : {0u, 0u, 500u, 700u})
        U16(triangle, v);
    U16(triangle, 2);                            // the contour ends at point 2
    U16(triangle, 0);                            // no instructions
    triangle += std::string("\x01\x01\x01", 3);  // three on-curve points, 16-bit coordinates
    for (int v : {0, 500, -250})                 // x deltas
        U16(triangle, static_cast<unsigned>(v) & 0xFFFF);
    for (int v : {0, 0, 700})  // y deltas
        U16(triangle, static_cast<unsigned>(v) & 0xFFFF);
    triangle.resize((triangle.size() + 3) & ~std::size_t(3), '\0');
    U16(composite, 0xFFFF);  // -1 contours: a composite
    for (unsigned v : {0u, 0u, 500u, 700u})
        U16(composite, v);
    U16(composite, 0x0003);  // words as arguments, x/y values
    U16(composite, 1);       // the triangle
    U32(composite, 0);       // at (0, 0)
    const std::string glyf = triangle + composite;
    return FontTables(3, glyf, {0, 0, static_cast<uint32_t>(triangle.size()), static_cast<uint32_t>(glyf.size())});
}

std::string CompositeFont()
{
    return FontFile(CompositeFontTables());
}

// The subset of a composite glyph holds its components, read from the file
// with it.
TEST(EmbeddedFontsSubset, CompositeGlyphsKeepTheirComponents)
{
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("composite.ttf"), CompositeFont());
    CTrueTypeFont font(dir.file("composite.ttf").c_str(), 0);
    const unsigned glyph = font.NominalGlyph(0x3042);
    ASSERT_EQ(glyph, 2u);
    std::vector<unsigned char> file;
    std::unordered_map<unsigned, unsigned> newGlyphs;
    font.Subset({glyph}, file, newGlyphs);

    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(file.data()), static_cast<unsigned>(file.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* subset = hb_font_create(face);
    EXPECT_EQ(hb_face_get_glyph_count(face), 3u);
    // The composite's outline is the triangle's: one move and three lines
    // (the last closing the contour).
    hb_draw_funcs_t* funcs = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* segments, hb_draw_state_t*, float, float, void*) { ++*static_cast<int*>(segments); },
        nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* segments, hb_draw_state_t*, float, float, void*) { ++*static_cast<int*>(segments); },
        nullptr, nullptr);
    int segments = 0;
    hb_font_get_glyph_shape(subset, newGlyphs[glyph], funcs, &segments);
    EXPECT_GE(segments, 3);
    hb_draw_funcs_destroy(funcs);
    hb_font_destroy(subset);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

// A font subset more than once is prepared for it at its second subset, and
// a subset of the prepared font is the one of the font as read, byte for
// byte and glyph for glyph; a stop asked for while the font is prepared ends
// the subset, and the next prepares it again.
TEST(EmbeddedFontsSubset, SubsetsOfAPreparedFontAreThoseOfTheFont)
{
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("composite.ttf"), CompositeFont());
    std::string ipag, ipam;
    unsigned index = 0;
    CFontLocator().Find("IPAGothic", ipag, index);
    CFontLocator().Find("IPAMincho", ipam, index);
    struct Characters {
        std::vector<uint32_t> characters;
        bool vertical;
    };
    std::vector<uint32_t> many;
    for (uint32_t c = 0x20; c < 0x7F; ++c)
        many.push_back(c);
    for (uint32_t c = 0x3041; c < 0x3097; ++c)
        many.push_back(c);
    for (uint32_t c : {0x65E5u, 0x672Cu, 0x8ACBu, 0x6C42u, 0x66F8u, 0x5186u, 0xFF11u, 0x00A5u})
        many.push_back(c);
    const Characters kSets[] = {
        {{}, false},
        {{0x3042}, false},
        {many, false},
        {{0x3001, 0x3002, 0xFF08, 0xFF09, 0x30FC, 0x3041, 0x65E5}, true},
    };
    auto Glyphs = [](const CTrueTypeFont& font, const Characters& set) {
        std::vector<unsigned> glyphs;
        for (uint32_t c : set.characters)
            glyphs.push_back(set.vertical ? font.VerticalGlyph(c) : font.NominalGlyph(c));
        return glyphs;
    };
    for (const std::string& path : {dir.file("composite.ttf"), ipag, ipam}) {
        SCOPED_TRACE(path);
        CTrueTypeFont prepared(path.c_str(), 0);
        std::vector<unsigned char> file;
        std::unordered_map<unsigned, unsigned> newGlyphs;
        ASSERT_TRUE(prepared.Subset({0}, file, newGlyphs));
        EXPECT_FALSE(prepared.IsPrepared());
        // Stopped at the first table read while the font is prepared.
        int asked = 0;
        EXPECT_FALSE(prepared.Subset({0}, file, newGlyphs, [&asked] { return ++asked == 2; }));
        EXPECT_FALSE(prepared.IsPrepared());
        for (const Characters& set : kSets) {
            SCOPED_TRACE(set.characters.size());
            CTrueTypeFont fresh(path.c_str(), 0);
            std::vector<unsigned char> freshFile, preparedFile;
            std::unordered_map<unsigned, unsigned> freshGlyphs, preparedGlyphs;
            ASSERT_TRUE(fresh.Subset(Glyphs(fresh, set), freshFile, freshGlyphs));
            EXPECT_FALSE(fresh.IsPrepared());
            ASSERT_TRUE(prepared.Subset(Glyphs(prepared, set), preparedFile, preparedGlyphs));
            EXPECT_TRUE(prepared.IsPrepared());
            EXPECT_TRUE(preparedFile == freshFile) << preparedFile.size() << " bytes, not " << freshFile.size();
            EXPECT_EQ(preparedGlyphs, freshGlyphs);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define VTEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VTEST_ADDRESS_SANITIZER 1
#endif
#endif

// Runs fn in a child process with at most 1 GiB of data (not under the
// address sanitizer, whose shadow memory counts as data) and 5 seconds:
// fn's result (3 for an exception), or -1 when the child was killed or ran
// out of time.
int Bounded(const std::function<int()>& fn)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
#ifndef VTEST_ADDRESS_SANITIZER
        const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_DATA, &limit);
#endif
        alarm(5);
        // Nothing thrown leaves the child, whose test must not go on twice.
        try {
            _exit(fn());
        } catch (...) {
            _exit(3);
        }
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A font of 65,535 glyphs whose glyf is one composite glyph made of every
// even glyph, and whose locations make each even glyph that composite (each
// odd one ends where it begins): 460 KB that name 32,768 components 32,768
// times.
std::string EvenGlyphsFont()
{
    const unsigned glyphs = 65535;
    std::string glyf;
    U16(glyf, 0xFFFF);
    for (int i = 0; i < 4; ++i)
        U16(glyf, 0);
    for (unsigned glyph = 0; glyph < glyphs; glyph += 2) {
        // Byte arguments as x/y values, more components after all but the last.
        U16(glyf, 0x0002 | (glyph + 2 < glyphs ? 0x0020 : 0));
        U16(glyf, glyph);
        U16(glyf, 0);
    }
    std::vector<uint32_t> loca;
    for (unsigned i = 0; i <= glyphs; ++i)
        loca.push_back(i % 2 ? static_cast<uint32_t>(glyf.size()) : 0);
    return FontFile(FontTables(glyphs, glyf, loca));
}

// The composite font with 64 KB of hinting (fpgm) that the records of prep,
// cvt, gasp and VDMX name too.
std::string SharedHintingFont()
{
    std::map<std::string, std::string> tables = CompositeFontTables();
    tables["fpgm"] = std::string(64 * 1024, '\x2C');
    return FontFile(tables, {{"prep", "fpgm"}, {"cvt ", "fpgm"}, {"gasp", "fpgm"}, {"VDMX", "fpgm"}});
}

// The composite font whose character map has 8,000 segments of every
// character: 64 KB that list 500 million characters.
std::string RepeatedSegmentsFont()
{
    std::map<std::string, std::string> tables = CompositeFontTables();
    tables["cmap"] = CharacterMap(std::vector<Segment>(8000, {0, 0xFFFE, (2u - 0x3042u) & 0xFFFF}));
    return FontFile(tables);
}

// A font whose bytes would be read or copied many times over is refused as
// it is opened, before the output is touched, at once and in little memory.
TEST(EmbeddedFontsFailures, FontsThatMultiplyTheirBytesAreRefused)
{
    struct Case {
        const char* name;
        std::string font;
        const char* reason;
    };
    const Case kCases[] = {
        {"even-glyphs.ttf", EvenGlyphsFont(), "not a TrueType font (glyphs out of order): "},
        {"shared-hinting.ttf", SharedHintingFont(), "not a TrueType font (overlapping tables): "},
        {"repeated-segments.ttf", RepeatedSegmentsFont(), "not a TrueType font (character map out of order): "},
    };
    vtest::TempDir dir;
    const CStringArray lines = vtest::Lines(vtest::OnA4Page(
        {"◆String\tＭＳ "
         "ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t2000\tあ"}));
    const std::string output = dir.file("out.pdf");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string font = dir.file(c.name), reason = dir.file("reason.txt");
        vtest::WriteFile(font, c.font);
        vtest::WriteFile(output, "the file that was there");
        vtest::WriteFile(reason, "");
        const int status = Bounded([&] {
            const vtest::Outcome o = WriteEmbedded(output, lines, font);
            vtest::WriteFile(reason, o.reason);
            return o.result == 0 && o.kind == CPDFWriter::kErrorNotFile && o.reason.rfind(c.reason + font, 0) == 0 ? 0
                                                                                                                   : 1;
        });
        EXPECT_EQ(status, 0) << "reason: " << vtest::ReadFile(reason);
        EXPECT_EQ(vtest::ReadFile(output), "the file that was there");
    }
}

// A subset never holds more than the font: every glyph of a font whose
// metrics share one advance (4 bytes of 16 KB) would make one twice its
// size.
TEST(EmbeddedFontsSubset, ASubsetLargerThanTheFontIsRefused)
{
    const unsigned glyphs = 65535;
    std::vector<uint32_t> loca(glyphs, 0);
    loca.push_back(4);
    std::map<std::string, std::string> tables = FontTables(glyphs, std::string(4, '\0'), loca, false);
    tables["hmtx"].resize(16 * 1024, '\0');
    vtest::TempDir dir;
    const std::string path = dir.file("shared-metrics.ttf");
    vtest::WriteFile(path, FontFile(tables));
    CTrueTypeFont font(path.c_str(), 0);
    std::vector<unsigned> all;
    for (unsigned glyph = 0; glyph < glyphs; ++glyph)
        all.push_back(glyph);
    std::vector<unsigned char> file;
    std::unordered_map<unsigned, unsigned> newGlyphs;
    try {
        font.Subset(all, file, newGlyphs);
        ADD_FAILURE() << "a subset of " << file.size() << " bytes from a font of " << vtest::ReadFile(path).size();
    } catch (CFontException* e) {
        EXPECT_EQ(e->GetFault(), FontFault::Unsupported);
        EXPECT_EQ(std::string(e->GetReason()),
                  "font cannot be subset (the subset would be larger than the font): " + path);
        e->Delete();
    }

    // Some of the glyphs make a subset, which is smaller.
    all.resize(1000);
    ASSERT_TRUE(font.Subset(all, file, newGlyphs));
    EXPECT_LT(file.size(), vtest::ReadFile(path).size());
}

// A font file that others may change is read into memory when it is opened:
// one that shrinks while a write holds it never ends the process (a mapped
// one would, with SIGBUS on the next read of a page it lost).
TEST(EmbeddedFontsSubset, AFontOthersMayChangeIsReadAtOnce)
{
    struct Case {
        mode_t mode;
        bool otherOwner;
    };
    const Case kCases[] = {{0666, false}, {0620, false}, {0644, true}};
    vtest::TempDir dir;
    for (const Case& c : kCases) {
        if (c.otherOwner && geteuid() != 0)
            continue;  // needs a second user
        SCOPED_TRACE(std::to_string(c.mode) + (c.otherOwner ? " of another user" : ""));
        const std::string path = dir.file("composite.ttf");
        vtest::WriteFile(path, CompositeFont());
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        const int status = Bounded([&] {
            CTrueTypeFont font(path.c_str(), 0);
            if (truncate(path.c_str(), 0) != 0)
                return 2;
            std::vector<unsigned char> file;
            std::unordered_map<unsigned, unsigned> newGlyphs;
            return font.Subset({2}, file, newGlyphs) && newGlyphs[2] != 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
    }
}

// The stop callback is asked while the fonts are subset, too: its first yes
// there ends the write as a failure, with the old file kept.
TEST(EmbeddedFontsTools, AStopAskedForWhileSubsettingEndsTheWrite)
{
    vtest::TempDir dir;
    const CStringArray lines = vtest::Lines(vtest::OnA4Page(
        {"◆String\tＭＳ "
         "ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t2000\t日本",
         "◆String\tＭＳ 明朝\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t4000\t日本"}));
    struct Counter {
        int asked = 0;
        int stopAt = 0;
    };
    const std::string path = dir.file("out.pdf");
    auto Write = [&](bool embed, Counter& counter, VellPDFToolsResult& result) {
        VellPDFToolsObserver observer;
        observer.pContext = &counter;
        observer.pfnShouldStop = [](void* p) {
            auto* c = static_cast<Counter*>(p);
            return ++c->asked == c->stopAt ? 1 : 0;
        };
        VellPDFToolsOptions options;
        options.bEmbedFonts = embed ? 1 : 0;
        return VellPDFToolsWriteEx(0, path.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "", &observer, &options,
                                   &result);
    };
    Counter plain, embedded;
    VellPDFToolsResult result;
    ASSERT_EQ(Write(false, plain, result), 1);
    ASSERT_EQ(Write(true, embedded, result), 1) << result.szReason;
    ASSERT_GT(embedded.asked, plain.asked) << "never asked while subsetting";

    for (int stopAt : {plain.asked + 1, embedded.asked}) {
        SCOPED_TRACE(stopAt);
        vtest::WriteFile(path, "old");
        Counter counter{0, stopAt};
        EXPECT_EQ(Write(true, counter, result), 0);
        EXPECT_EQ(counter.asked, stopAt) << "asked again after the answer to stop";
        EXPECT_STREQ(result.pszCode, "EVP020");
        EXPECT_EQ(vtest::ReadFile(path), "old");
    }
}

}  // namespace
