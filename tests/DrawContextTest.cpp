// The drawing context: items draw through it alone, whatever holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "hpdf/HPdfDoc.h"
#include "render/CPDFWriter.h"
#include "render/CPdfItemBox.h"
#include "render/CPdfItemCircle.h"
#include "render/CPdfItemLine.h"
#include "render/CPdfItemPage.h"
#include "render/DrawContext.h"

namespace {

using vtest::kA4Y;
using vtest::PdfFile;
using vtest::PdfOp;

// Goes to both the writer's options and SetColorMode, so the two runs pick the same colours; in
// mode 0 the box fill of shade 40 would be grey 0.6 instead of blue.
const int kColor = 1;

// Items drawn by themselves through a context that holds a page of a bare
// libharu document put the same operators into the page as the writer does.
TEST(DrawContext, ItemsOutsideTheWriterDrawTheSameAsInTheWriter)
{
    vtest::TempDir dir;
    const std::vector<std::string> records = {
        "◆Line\t1000\t2000\t5000\t2000\tPRN_DOUBLE\tPRN_THICK\t255",
        "◆Box\t1000\t1000\t3000\t4000\tPRN_DOT\tPRN_MIDDLE\t65280\t16711680\t40",
        "◆Circle\t0\t90\tPRN_ARC\t1000\t1000\t5000\t5000\tPRN_SOLID\tPRN_THIN\t255\t1000\t2000\t3000\t4000",
    };

    // The page record comes first because drawing records go to the most recent page.
    std::vector<std::string> lines = {kA4Y};
    lines.insert(lines.end(), records.begin(), records.end());
    const std::string writerPath = dir.file("writer.pdf");
    CPDFWriter writer;
    ASSERT_EQ(writer.Write(vtest::Lines(lines), writerPath.c_str(), {}, vtest::ColorOptions(kColor)), 1);
    const std::vector<PdfOp> expected = PdfFile(writerPath).content(0);
    // Two empty operator lists would compare equal and prove nothing.
    ASSERT_FALSE(expected.empty());

    const std::string alonePath = dir.file("alone.pdf");
    {
        HPdfDoc doc;
        CPdfItemPage page;
        ASSERT_EQ(page.Parse(std::string_view(kA4Y)), 1);
        page.SetColorMode(kColor);
        page.SetPage(doc.AddPage());
        DrawContext context;
        context.pDoc = &doc;
        // The context was given only the document, so this call has to come before the items: it
        // is their one link to the page.
        page.Draw(context);
        CPdfItemLine line;
        CPdfItemBox box;
        CPdfItemCircle circle;
        // Same order as records, since index i pairs a record with the item that parses it; a
        // record added above needs its item here too.
        CPdfItem* items[] = {&line, &box, &circle};
        for (std::size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(items[i]->Parse(records[i]), 1) << records[i];
            items[i]->Draw(context);
        }
        doc.SaveToFile(CString(alonePath.c_str()));
    }
    const std::vector<PdfOp> actual = PdfFile(alonePath).content(0);
    // Equal sizes keep expected[i] in range below.
    ASSERT_EQ(actual.size(), expected.size()) << vtest::DescribeOps(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].op, expected[i].op) << "operator " << i;
        // Operands are compared as text, without a tolerance, so even a last-digit difference
        // fails.
        EXPECT_EQ(actual[i].operands, expected[i].operands) << "operator " << i << " (" << actual[i].op << ")";
    }
}

}  // namespace
