// The fonts' width tables answer every text exactly as libharu's own width
// function does, refuse what they do not know, and leave the renderer's PDF
// files unchanged byte for byte.
#include <gtest/gtest.h>

#include <dirent.h>

#include <hpdf.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "hpdf/HPdfFastWidths.h"
#include "render/CFontCache.h"
#include "render/CPDFWriter.h"
#include "render/CPdfItemDoc.h"
#include "render/CPdfSession.h"
#include "render/DrawContext.h"

namespace {

struct FontCase {
    const char* font;
    const char* encoding;
};

// The renderer's faces and directions.
const FontCase kRendererFonts[] = {
    {"MS-Gothic", "90ms-RKSJ-H"},
    {"MS-Gothic", "90ms-RKSJ-V"},
    {"MS-Mincho", "90ms-RKSJ-H"},
    {"MS-Mincho", "90ms-RKSJ-V"},
};

// Every Japanese font and encoding libharu has: other lead and trail bytes
// (EUC), proportional widths.
const char* const kJapaneseFonts[] = {"MS-Gothic",      "MS-Mincho",        "MS-PGothic",           "MS-PMincho",
                                      "MS-Gothic,Bold", "MS-Mincho,Italic", "MS-PGothic,BoldItalic"};
const char* const kJapaneseEncodings[] = {"90ms-RKSJ-H", "90ms-RKSJ-V", "90msp-RKSJ-H", "EUC-H", "EUC-V"};

// A libharu document with the Japanese fonts and encodings.
class JapaneseDoc {
public:
    JapaneseDoc() : m_hDoc(HPDF_New(nullptr, nullptr))
    {
        HPDF_UseJPFonts(m_hDoc);
        HPDF_UseJPEncodings(m_hDoc);
    }
    ~JapaneseDoc() { HPDF_Free(m_hDoc); }
    JapaneseDoc(const JapaneseDoc&) = delete;
    JapaneseDoc& operator=(const JapaneseDoc&) = delete;

    HPDF_Doc handle() const { return m_hDoc; }
    HPDF_Font Font(const FontCase& c) const { return HPDF_GetFont(m_hDoc, c.font, c.encoding); }

private:
    HPDF_Doc m_hDoc;
};

HPDF_FontAttr Attr(HPDF_Font hFont)
{
    return static_cast<HPDF_FontAttr>(hFont->attr);
}

HPDF_CIDFontDefAttr CidAttr(HPDF_Font hFont)
{
    return static_cast<HPDF_CIDFontDefAttr>(Attr(hFont)->fontdef->attr);
}

std::string Describe(const HPDF_TextWidth& tw)
{
    return "{chars " + std::to_string(tw.numchars) + ", words " + std::to_string(tw.numwords) + ", width " +
           std::to_string(tw.width) + ", spaces " + std::to_string(tw.numspace) + "}";
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes.substr(0, 40)) {
        s += kDigits[c >> 4];
        s += kDigits[c & 15];
        s += ' ';
    }
    return bytes.size() > 40 ? s + "... (" + std::to_string(bytes.size()) + " bytes)" : s;
}

// A font with the table installed and libharu's own function beside it.
struct Measured {
    HPDF_Font hFont;
    HPDF_Font_TextWidths_Func pfnLibharu;

    // Empty when both answer the same for the bytes followed by the byte
    // after (which both read after a lead byte at the end); the two answers
    // otherwise.
    std::string Differs(const std::string& bytes, char after = '\0') const
    {
        std::string buffer = bytes + after;
        const HPDF_BYTE* p = reinterpret_cast<const HPDF_BYTE*>(buffer.data());
        const HPDF_UINT nLen = static_cast<HPDF_UINT>(bytes.size());
        const HPDF_TextWidth expected = pfnLibharu(hFont, p, nLen);
        const HPDF_TextWidth actual = HPDF_Font_TextWidth(hFont, p, nLen);
        if (expected.numchars == actual.numchars && expected.numwords == actual.numwords &&
            expected.width == actual.width && expected.numspace == actual.numspace)
            return std::string();
        return Hex(bytes) + ": libharu " + Describe(expected) + ", table " + Describe(actual);
    }
};

Measured Install(HPdfFastWidths& widths, HPDF_Font hFont)
{
    Measured m = {hFont, hFont ? Attr(hFont)->text_width_fn : nullptr};
    EXPECT_TRUE(hFont && widths.Install(hFont));
    EXPECT_NE(Attr(hFont)->text_width_fn, m.pfnLibharu);
    return m;
}

// Texts at the edges of libharu's reading (CP932 and EUC bytes).
const std::string kCornerCases[] = {
    "",
    "A",
    "A B",
    "AB ",
    " AB",
    "   ",
    std::string("\x00", 1),
    std::string("A\x00", 2),
    std::string("\x00"
                "A",
                2),
    "\t\n\f\r",
    "A\tB\nC\fD\rE F",
    "\x0B\x1F\x7F",
    // Lead bytes at the end: the terminating NUL is their second byte.
    "\x82",
    "A\x82",
    "\x82\xA0\x82",
    "\x8E",
    "\xA4",
    "\xFC",
    // Lead bytes before bytes that are no trail bytes, white space among
    // them.
    std::string("\x82\x00", 2),
    std::string("\x82\x00\x82\xA0", 4),
    "\x82\x09",
    "\x82 ",
    "\x82 A",
    "\x82\x20\x82",
    "\x82\x7F",
    "\x82\x3F",
    "\x82\xFD\xFE\xFF",
    "\xA4\x41",
    "\xA4 ",
    "\x8E\x20",
    // A lead byte as the trail byte of another, and runs of lead bytes.
    "\x82\x82",
    "\x82\x82\x82",
    "\x82\x82\x82\xA0",
    "\xA4\xA4\xA4",
    "\xE0\x40\xFC\xFC",
    // Double-byte and half-width text.
    "\x90\xbf\x8b\x81\x8f\x91 No.123",        // 請求書 No.123
    "\x82\xa0\x82\xa2\x82\xa4 \xb1\xb2\xb3",  // あいう ｱｲｳ
    "\xa4\xa2\xa4\xa4 \x8e\xb1\x8e\xb2",      // EUC あい ｱｲ
    "\x81\x40\x81\x40",                       // ideographic spaces
    "\x80\xA0\xFD\xFE\xFF",
};

TEST(FastWidths, CornerCasesAnswerAsLibharuForEveryJapaneseFont)
{
    JapaneseDoc doc;
    HPdfFastWidths widths;
    for (const char* pszFont : kJapaneseFonts) {
        for (const char* pszEncoding : kJapaneseEncodings) {
            SCOPED_TRACE(std::string(pszFont) + " " + pszEncoding);
            const Measured m = Install(widths, doc.Font({pszFont, pszEncoding}));
            if (!m.hFont)
                continue;
            for (const std::string& text : kCornerCases) {
                for (char after : {'\0', 'A', ' ', '\x82', '\xA4'})
                    EXPECT_EQ(m.Differs(text, after), "");
            }
        }
    }
}

TEST(FastWidths, EveryByteAndPairOfBytesAnswersAsLibharu)
{
    JapaneseDoc doc;
    HPdfFastWidths widths;
    std::vector<FontCase> fonts(std::begin(kRendererFonts), std::end(kRendererFonts));
    fonts.push_back({"MS-PGothic", "EUC-H"});
    for (const FontCase& c : fonts) {
        SCOPED_TRACE(std::string(c.font) + " " + c.encoding);
        const Measured m = Install(widths, doc.Font(c));
        ASSERT_TRUE(m.hFont);
        std::string pair(2, '\0');
        for (int a = 0; a < 256; ++a) {
            pair[0] = static_cast<char>(a);
            EXPECT_EQ(m.Differs(pair.substr(0, 1)), "");
            for (int b = 0; b < 256; ++b) {
                pair[1] = static_cast<char>(b);
                EXPECT_EQ(m.Differs(pair), "");
            }
        }
    }
}

// Bytes drawn from a mix that meets lead, trail and white-space bytes often.
std::string RandomText(std::mt19937& random)
{
    static const char kWhite[] = {'\x00', '\x09', '\x0A', '\x0C', '\x0D', '\x20'};
    std::string s(random() % 25, '\0');
    for (char& c : s) {
        const uint32_t n = static_cast<uint32_t>(random());
        switch (n % 4) {
        case 0:
            c = kWhite[(n >> 8) % sizeof kWhite];
            break;
        case 1:
            c = static_cast<char>(0x80 + (n >> 8) % 0x80);
            break;
        default:
            c = static_cast<char>(n >> 8);
            break;
        }
    }
    return s;
}

TEST(FastWidths, RandomTextsAnswerAsLibharuForTheRenderersFonts)
{
    const int kTextsPerFont = 50000;
    JapaneseDoc doc;
    HPdfFastWidths widths;
    std::mt19937 random(14);
    for (const FontCase& c : kRendererFonts) {
        SCOPED_TRACE(std::string(c.font) + " " + c.encoding);
        const Measured m = Install(widths, doc.Font(c));
        ASSERT_TRUE(m.hFont);
        int nDiffering = 0;
        for (int i = 0; i < kTextsPerFont && nDiffering < 10; ++i) {
            const std::string text = RandomText(random);
            const std::string difference = m.Differs(text, static_cast<char>(random()));
            EXPECT_EQ(difference, "");
            nDiffering += !difference.empty();
        }
    }
}

// Widths no Japanese font of libharu has: the default width zero (so text
// of such characters is not shown), or negative, so that the sum wraps;
// vertical advances that wrap as well.
struct ChangedWidths {
    const char* name;
    HPDF_INT16 nDefault;
    HPDF_INT16 nVertical;
};
const ChangedWidths kChangedWidths[] = {
    {"zero", 0, 0},
    {"negative", -32768, 32767},
    {"mixed", -1, -1000},
};

void ChangeWidths(HPDF_Font hFont, const ChangedWidths& changed)
{
    CidAttr(hFont)->DW = changed.nDefault;
    CidAttr(hFont)->DW2[1] = changed.nVertical;
}

TEST(FastWidths, ZeroAndNegativeWidthsAnswerAsLibharu)
{
    std::mt19937 random(1414);
    for (const ChangedWidths& changed : kChangedWidths) {
        JapaneseDoc doc;
        HPdfFastWidths widths;
        for (const FontCase& c : kRendererFonts) {
            SCOPED_TRACE(std::string(changed.name) + " " + c.font + " " + c.encoding);
            HPDF_Font hFont = doc.Font(c);
            ASSERT_TRUE(hFont);
            ChangeWidths(hFont, changed);
            const Measured m = Install(widths, hFont);
            for (const std::string& text : kCornerCases)
                EXPECT_EQ(m.Differs(text), "");
            // The longest text libharu measures, of double-byte characters.
            std::string longest;
            while (longest.size() + 2 <= HPDF_LIMIT_MAX_STRING_LEN)
                longest += "\x90\xbf";
            longest += "\x82";
            EXPECT_EQ(m.Differs(longest), "");
            for (int i = 0; i < 2000; ++i)
                EXPECT_EQ(m.Differs(RandomText(random)), "");
        }
    }
}

// Pages of the same text calls as the renderer makes, in a document whose
// fonts measure through the table or through libharu.
std::string ShowTexts(const vtest::TempDir& dir, const ChangedWidths& changed, bool bTable)
{
    JapaneseDoc doc;
    HPdfFastWidths widths;
    HPDF_Page hPage = HPDF_AddPage(doc.handle());
    for (const FontCase& c : kRendererFonts) {
        HPDF_Font hFont = doc.Font(c);
        ChangeWidths(hFont, changed);
        if (bTable) {
            EXPECT_TRUE(widths.Install(hFont));
        }
        for (float fCharSpace : {0.0f, 3.5f}) {
            HPDF_Page_BeginText(hPage);
            HPDF_Page_SetFontAndSize(hPage, hFont, 12);
            HPDF_Page_SetCharSpace(hPage, fCharSpace);
            HPDF_Page_SetWordSpace(hPage, fCharSpace * 2);
            HPDF_Page_TextOut(hPage, 100, 700, "");
            for (const std::string& text : kCornerCases)
                HPDF_Page_ShowText(hPage, text.c_str());
            HPDF_Page_TextOut(hPage, 100, 300, "\x90\xbf\x8b\x81");
            HPDF_Page_EndText(hPage);
        }
    }
    const std::string path = dir.file(std::string(changed.name) + (bTable ? "-table.pdf" : "-libharu.pdf"));
    EXPECT_EQ(HPDF_SaveToFile(doc.handle(), path.c_str()), HPDF_OK);
    return vtest::ReadFile(path);
}

TEST(FastWidths, ShownTextIsTheSameWithZeroAndNegativeWidths)
{
    vtest::TempDir dir;
    for (const ChangedWidths& changed : kChangedWidths) {
        SCOPED_TRACE(changed.name);
        const std::string table = ShowTexts(dir, changed, true);
        EXPECT_GT(vtest::PdfFile(dir.file(std::string(changed.name) + "-table.pdf")).page_count(), 0);
        EXPECT_TRUE(table == ShowTexts(dir, changed, false));
    }
}

// Widths that depend on more than each character: libharu's answer for a
// text no longer follows from its answers for single characters.
HPDF_Font_TextWidths_Func g_pfnWrapped = nullptr;
HPDF_TextWidth WordsCountedTwice(HPDF_Font hFont, const HPDF_BYTE* pText, HPDF_UINT nLen)
{
    HPDF_TextWidth tw = g_pfnWrapped(hFont, pText, nLen);
    if (nLen > 1)
        tw.numwords *= 2;
    return tw;
}

TEST(FastWidths, RefusesWhatItDoesNotKnow)
{
    JapaneseDoc doc;
    HPdfFastWidths widths;
    EXPECT_FALSE(widths.Install(nullptr));

    struct Refused {
        const char* font;
        const char* encoding;
    } const refused[] = {
        {"Helvetica", "StandardEncoding"},
        {"Times-Roman", nullptr},
    };
    for (const Refused& r : refused) {
        HPDF_Font hFont = HPDF_GetFont(doc.handle(), r.font, r.encoding);
        HPDF_ResetError(doc.handle());
        if (!hFont)
            continue;
        SCOPED_TRACE(r.font);
        const HPDF_Font_TextWidths_Func pfn = Attr(hFont)->text_width_fn;
        EXPECT_FALSE(widths.Install(hFont));
        EXPECT_EQ(Attr(hFont)->text_width_fn, pfn);
    }

    // A width function that disagrees with its own single characters stays.
    HPDF_Font hGothic = doc.Font(kRendererFonts[0]);
    g_pfnWrapped = Attr(hGothic)->text_width_fn;
    Attr(hGothic)->text_width_fn = WordsCountedTwice;
    EXPECT_FALSE(widths.Install(hGothic));
    EXPECT_EQ(Attr(hGothic)->text_width_fn, WordsCountedTwice);
    Attr(hGothic)->text_width_fn = g_pfnWrapped;

    // Nothing while disabled; then once, and again without a second table.
    HPDF_Font hMincho = doc.Font(kRendererFonts[2]);
    const HPDF_Font_TextWidths_Func pfnLibharu = Attr(hMincho)->text_width_fn;
    {
        HPdfFastWidths::DisabledForTesting disabled;
        EXPECT_FALSE(widths.Install(hMincho));
        EXPECT_EQ(Attr(hMincho)->text_width_fn, pfnLibharu);
    }
    EXPECT_TRUE(widths.Install(hMincho));
    const HPDF_Font_TextWidths_Func pfnTable = Attr(hMincho)->text_width_fn;
    EXPECT_NE(pfnTable, pfnLibharu);
    EXPECT_TRUE(widths.Install(hMincho));
    EXPECT_EQ(Attr(hMincho)->text_width_fn, pfnTable);
}

TEST(FastWidths, FontsGetLibharusFunctionBackWhenTheTablesGo)
{
    JapaneseDoc doc;
    for (const FontCase& c : kRendererFonts) {
        HPDF_Font hFont = doc.Font(c);
        const HPDF_Font_TextWidths_Func pfnLibharu = Attr(hFont)->text_width_fn;
        {
            HPdfFastWidths widths;
            EXPECT_TRUE(widths.Install(hFont));
        }
        EXPECT_EQ(Attr(hFont)->text_width_fn, pfnLibharu);
        EXPECT_EQ(Attr(hFont)->used, nullptr);
    }
}

TEST(FastWidths, TheRenderersFontsMeasureThroughTheTable)
{
    JapaneseDoc plain;
    for (bool bDisabled : {false, true}) {
        std::unique_ptr<HPdfFastWidths::DisabledForTesting> pDisabled;
        if (bDisabled)
            pDisabled.reset(new HPdfFastWidths::DisabledForTesting());
        const WriteOptions options;
        CPdfSession session(options);
        CPdfItemDoc document;
        DrawContext& context = session.BeginDrawing(document, 0);
        for (const FontCase& c : kRendererFonts) {
            SCOPED_TRACE(std::string(c.font) + " " + c.encoding + (bDisabled ? " disabled" : ""));
            const HPDF_Font_TextWidths_Func pfnLibharu = Attr(plain.Font(c))->text_width_fn;
            const HPDF_Font_TextWidths_Func pfn =
                Attr(context.pFonts->Get(c.font, c.encoding).GetHandle())->text_width_fn;
            EXPECT_EQ(pfn == pfnLibharu, bDisabled);
        }
    }
}

// The lines of a print-data file, as the vellpdf command splits them.
std::vector<std::string> Examples()
{
    std::vector<std::string> names;
    if (DIR* pDir = opendir(VTEST_EXAMPLES_DIR)) {
        while (dirent* pEntry = readdir(pDir)) {
            const std::string name = pEntry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tsv") == 0)
                names.push_back(name);
        }
        closedir(pDir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FastWidths, ExamplesAreTheSameWithAndWithoutTheTables)
{
    vtest::TempDir dir;
    const std::vector<std::string> examples = Examples();
    EXPECT_GE(examples.size(), 6u);
    for (const std::string& name : examples) {
        SCOPED_TRACE(name);
        const CStringArray lines = vtest::ReadLines(std::string(VTEST_EXAMPLES_DIR) + "/" + name);
        const std::string table = dir.file(name + "-table.pdf");
        const std::string libharu = dir.file(name + "-libharu.pdf");
        ASSERT_EQ(CPDFWriter().Write(lines, table.c_str(), {}, vtest::ColorOptions(1)), 1);
        {
            HPdfFastWidths::DisabledForTesting disabled;
            ASSERT_EQ(CPDFWriter().Write(lines, libharu.c_str(), {}, vtest::ColorOptions(1)), 1);
        }
        EXPECT_GT(vtest::PdfFile(table).page_count(), 0);
        EXPECT_TRUE(vtest::ReadFile(table) == vtest::ReadFile(libharu));
    }
}

}  // namespace
