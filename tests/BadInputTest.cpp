// Hostile input in every field of every record: each line either writes a
// PDF that qpdf reads cleanly or fails the write with its report, and never
// crashes, hangs or leaks (the sanitizer build checks the last two).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"

namespace {

// One valid line of each record, in UTF-8, with its fields.
const std::vector<std::vector<std::string>> kRecords = {
    {"■Document", "OUTLINE"},
    {"■Page", "A4Y", "2970", "2100", "表紙"},
    {"◆Line", "1000", "2000", "5000", "2000", "PRN_DOUBLE", "PRN_THIN", "255"},
    {"◆Box", "1000", "2000", "5000", "6000", "PRN_SOLID", "PRN_MIDDLE", "0", "255", "30"},
    {"◆Circle", "0", "90", "PRN_CIRCLE", "1000", "1000", "5000", "5000", "PRN_DOT", "PRN_THICK", "0", "0", "0", "0",
     "0"},
    {"◆String", "ＭＳ ゴシック", "128", "PRN_FIX_FONT", "500", "PRN_HIGH", "100", "100", "PRN_HORIZONTAL", "250", "0",
     "1000", "2000", "請求書 ABC ｱｲｳ"},
    {"◆BMPImage", "missing image.jpg", "1000", "2000", "3000", "1500"},
};

std::string Join(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + fields[i];
    return line;
}

// Field values that break records: lengths around the limits, control and
// high bytes, cut-off characters and numbers at and beyond single precision.
std::vector<std::string> BadValues()
{
    std::vector<std::string> values;
    for (std::size_t n : {63u, 64u, 1023u, 1024u, 1000000u}) {
        values.push_back(std::string(n, '7'));
        values.push_back(std::string(n, 'x'));
    }
    std::string control, high;
    for (int c = 0x01; c <= 0x1F; ++c)
        control += static_cast<char>(c);
    for (int c = 0x7F; c <= 0xFF; ++c)
        high += static_cast<char>(c);
    values.push_back("1" + control);
    values.push_back(high);
    values.push_back(std::string("12\0"
                                 "34",
                                 5));
    values.push_back("\x81");
    values.push_back("A\x81");
    values.push_back("\xe0");
    for (const char* n : {"1e39", "-1e39", "1e-45", "1e-5000", "1e5000", "nan", "inf", "-INFINITY", "0x10", "--1",
                          "1e30", "-1e30", "1e10", "-1e10", "1234567890123456789012345678901234567890", "-0", ""})
        values.push_back(n);
    return values;
}

// Writes the lines and checks the outcome is one of the two orderly ones.
void ExpectOrderly(const std::vector<std::string>& cp932Lines, const std::string& path, const std::string& what)
{
    CStringArray lines;
    for (const std::string& l : cp932Lines)
        lines.Add(CString(l.data(), static_cast<int>(l.size())));
    vtest::Outcome o = vtest::Write(path, lines, {1});
    if (o.result) {
        vtest::PdfFile pdf(path);
        for (int i = 0; i < pdf.page_count(); ++i)
            pdf.content(i);
        EXPECT_TRUE(pdf.warnings().empty()) << what << ": " << pdf.warnings().front();
    } else {
        EXPECT_TRUE(o.kind == 0 || o.kind == 1) << what << ": " << o;
    }
}

TEST(BadInput, EveryFieldOfEveryRecord)
{
    vtest::TempDir dir;
    const std::string page = vtest::Cp932(Join(kRecords[1]));
    const std::vector<std::string> values = BadValues();
    for (const auto& record : kRecords) {
        for (std::size_t field = 0; field < record.size(); ++field) {
            for (std::size_t v = 0; v < values.size(); ++v) {
                std::vector<std::string> cp932Fields;
                for (const std::string& f : record)
                    cp932Fields.push_back(vtest::Cp932(f));
                cp932Fields[field] = values[v];
                std::string line = Join(cp932Fields);
                bool isPage = record[0] == "■Page" || record[0] == "■Document";
                std::vector<std::string> lines =
                    isPage ? std::vector<std::string>{line, page} : std::vector<std::string>{page, line};
                ExpectOrderly(lines, dir.file("bad.pdf"),
                              record[0] + " field " + std::to_string(field + 1) + " value " + std::to_string(v));
            }
        }
    }
}

TEST(BadInput, LongLinesAndManyFields)
{
    vtest::TempDir dir;
    const std::string page = vtest::Cp932(Join(kRecords[1]));
    std::string tenMegabytes(10 * 1024 * 1024, 'x');
    std::string manyTabs(1000000, '\t');
    std::string manyFields;
    for (int i = 0; i < 100000; ++i)
        manyFields += "\t1";
    for (const auto& record : kRecords) {
        std::string line = vtest::Cp932(Join(record));
        for (const std::string* tail : {&tenMegabytes, &manyTabs, &manyFields}) {
            ExpectOrderly({page, line + "\t" + *tail}, dir.file("long.pdf"), record[0] + " with a long tail");
            ExpectOrderly({page, line + *tail}, dir.file("long.pdf"), record[0] + " glued to a long tail");
        }
    }
    ExpectOrderly({page, tenMegabytes}, dir.file("long.pdf"), "a 10 MB line");
}

TEST(BadInput, LargeDocuments)
{
    vtest::TempDir dir;
    std::string path = dir.file("large.pdf");

    // More pages than one array of libharu's page tree holds (32,767), after
    // a first document as long that is discarded: the tree gets a level of
    // nodes, and every page is there, the last one with its bookmark.
    CStringArray pages;
    const std::string page = vtest::Cp932("■Page\tA4Y\t2970\t2100");
    for (int i = 0; i < 33000; ++i)
        pages.Add(CString(page.data(), static_cast<int>(page.size())));
    pages.Add("\x81\xa1"
              "Document\tOUTLINE");
    for (int i = 0; i < 40000; ++i)
        pages.Add(CString(page.data(), static_cast<int>(page.size())));
    pages.Add("\x81\xa1"
              "Page\tA3X\t2970\t4200\tlast");
    CPDFWriter writer;
    ASSERT_EQ(writer.Write(pages, path.c_str(), {}, {}), 1);
    {
        vtest::PdfFile pdf(path);
        ASSERT_EQ(pdf.page_count(), 40001);
        EXPECT_TRUE(pdf.warnings().empty()) << pdf.warnings()[0];
        EXPECT_EQ(pdf.media_box(40000)[2], 1190.55115);
        std::vector<vtest::PdfOutline> outlines = pdf.outlines();
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_EQ(outlines[0].page, 40000);
        EXPECT_EQ(outlines[0].title_utf8, "last");
    }
    // A document within the limit keeps the plain tree.
    CStringArray few;
    for (int i = 0; i < 32767; ++i)
        few.Add(CString(page.data(), static_cast<int>(page.size())));
    ASSERT_EQ(writer.Write(few, path.c_str(), {}, {}), 1);
    EXPECT_EQ(vtest::PdfFile(path).page_count(), 32767);

    // One page with a million records of every drawing kind.
    CStringArray records;
    records.Add(CString(page.data(), static_cast<int>(page.size())));
    const char* const kinds[] = {
        "◆Line\t1000\t%d\t19000\t%d\tPRN_DOT\tPRN_THIN\t255",
        "◆Box\t1000\t%d\t5000\t%d\tPRN_SOLID\tPRN_THIN\t0\t0\t30",
        "◆Circle\t0\t90\tPRN_ARC\t300\t300\t8000\t%d\tPRN_SOLID\tPRN_THIN\t0\t8000\t%d\t8300\t0",
        "◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t350\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t175\t0\t10000\t%d\t明細%d",
    };
    std::string formats[4];
    for (int k = 0; k < 4; ++k)
        formats[k] = vtest::Cp932(kinds[k]);
    for (int i = 0; i < 1000000; ++i) {
        CString line;
        int y = 1000 + i % 28000;
        line.Format(formats[i % 4].c_str(), y, i % 4 == 1 ? y + 300 : y);
        records.Add(line);
    }
    ASSERT_EQ(writer.Write(records, path.c_str(), {}, vtest::ColorOptions(1)), 1);
    vtest::PdfFile pdf(path);
    EXPECT_EQ(pdf.page_count(), 1);
    EXPECT_TRUE(pdf.warnings().empty());
}

}  // namespace
