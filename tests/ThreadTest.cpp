// Writes from many threads at once, both ways in, give the same files as the
// same writes one after another.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>

#include "TestUtil.h"
#include "fonts/CFontLocator.h"
#include "fonts/CFontStore.h"

namespace {

// Sixteen threads over four documents put four threads on the same document at each step: threads
// 0, 4, 8 and 12 all begin with document 0.
const int kThreads = 16;
// The index also sets the page count and the way in, so 0 to 3 gives one to four pages and two
// documents for each interface.
const int kDocuments = 4;

// Lines of document d: pages, bookmarks and drawing records of every kind.
std::vector<std::string> DocumentLines(int d)
{
    std::vector<std::string> lines = {"■Document\tOUTLINE"};
    for (int p = 0; p <= d; ++p) {
        lines.push_back("■Page\tA4Y\t2970\t2100\t頁 " + std::to_string(p));
        for (int i = 0; i < 20; ++i) {
            // One y per row keeps the records of a row together: i = 0 gives 2000 and i = 19 gives
            // 11500.
            std::string y = std::to_string(2000 + 500 * i);
            lines.push_back("◆Line\t1000\t" + y + "\t19000\t" + y + "\tPRN_DOT\tPRN_MIDDLE\t255");
            lines.push_back("◆Box\t1000\t" + y + "\t5000\t" + std::to_string(2400 + 500 * i) +
                            "\tPRN_SOLID\tPRN_THIN\t0\t65280\t" + std::to_string(10 * (i % 3)));
            lines.push_back("◆Circle\t0\t270\tPRN_ARC\t300\t300\t8000\t" + y + "\tPRN_SOLID\tPRN_THIN\t0\t8000\t" + y +
                            "\t8300\t" + y);
            // Rows alternate between horizontal and vertical text. The number tells documents
            // apart: document 2 prints 200 to 219, so text leaking in from another document would
            // change the bytes.
            lines.push_back("◆String\tＭＳ 明朝\t128\tPRN_FIX_FONT\t350\tPRN_HIGH\t100\t100\t" +
                            std::string(i % 2 ? "PRN_VERTICAL" : "PRN_HORIZONTAL") + "\t175\t0\t10000\t" + y +
                            "\t請求書 No." + std::to_string(d * 100 + i));
        }
    }
    return lines;
}

// Writes document d through the file writer or, for odd d, through the
// object interface (which draws only its own kinds of element).
bool WriteDocument(int d, const std::string& path)
{
    if (d % 2 == 0) {
        CLPVell<CVellPDFFileWriter1> writer;
        VellPDFCreateInstance(CIDPDF_FILEWRITER, writer.ReceiveBase());
        // The temporary line list lives until the end of this full expression, so it outlasts the
        // call to Write.
        return writer->Write(1, path.c_str(), vtest::Lines(DocumentLines(d)), VELLPDF_PERMISSION_DEFAULT, "", "") == 1;
    }
    CLPVell<CVellPDFDocument1> doc;
    VellPDFCreateInstance(CIDPDF_DOCUMENT, doc.ReceiveBase());
    for (int p = 0; p <= d; ++p) {
        CLPVell<CVellPDFPage1> page;
        doc->AddPage(p % 2 ? VELLPDF_PAPERTYPE_A4X : VELLPDF_PAPERTYPE_A4Y, page.Receive());
        for (int i = 0; i < 20; ++i) {
            page->AddLine(1000, 2000 + 500 * i, 19000, 2000 + 500 * i, VELLPDF_LINEWIDTH_THICK);
            page->AddBox(1000, 2000 + 500 * i, 5000, 2400 + 500 * i, VELLPDF_LINEWIDTH_THIN, 10 * (i % 3));
            // The converted text needs a name, because AddText is handed a pointer into it.
            std::string text = vtest::Cp932("明細 " + std::to_string(d * 100 + i));
            page->AddText(10000, 2000 + 500 * i, 350, text.c_str());
        }
    }
    return doc->Write(path.c_str()) == 1;
}

TEST(Threads, ConcurrentWritesMatchSequentialOnes)
{
    vtest::TempDir dir;
    std::vector<std::string> expected;
    for (int d = 0; d < kDocuments; ++d) {
        std::string path = dir.file("seq-" + std::to_string(d) + ".pdf");
        // The reference files are made before any thread starts. A failed write ends the test
        // here, so the threads can index expected for every document.
        ASSERT_TRUE(WriteDocument(d, path));
        expected.push_back(vtest::ReadFile(path));
    }

    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector is never resized, so the counts need no
    // lock; they are read after the joins.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int d = 0; d < kDocuments; ++d) {
                    // The name holds the thread and the step, not the document: thread 1 at step 3
                    // writes document 0 to t1-3.pdf. No two threads share a path, and later rounds
                    // write over the files of earlier ones.
                    std::string path = dir.file("t" + std::to_string(t) + "-" + std::to_string(d) + ".pdf");
                    // A failed write counts once and its file is not compared.
                    if (!WriteDocument((d + t) % kDocuments, path) ||
                        vtest::ReadFile(path) != expected[(d + t) % kDocuments])
                        ++failures[t];
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// With embedded fonts the writes share the process's fonts (CFontStore) and
// subset and embed them each for itself.
TEST(Threads, ConcurrentEmbeddedWritesMatchSequentialOnes)
{
    const int kEmbeddingThreads = 4;
    vtest::TempDir dir;
    VellPDFToolsOptions options;
    options.bEmbedFonts = 1;
    // Both documents go through the line-based call here, odd ones too. The threads share one
    // options object, which nothing changes once they run.
    auto Write = [&](int d, const std::string& path) {
        return VellPDFToolsWriteEx(1, path.c_str(), vtest::Lines(DocumentLines(d)), VELLPDF_PERMISSION_DEFAULT, "", "",
                                   nullptr, &options, nullptr) == 1;
    };
    std::vector<std::string> expected;
    for (int d = 0; d < 2; ++d) {
        std::string path = dir.file("seq-" + std::to_string(d) + ".pdf");
        ASSERT_TRUE(Write(d, path));
        expected.push_back(vtest::ReadFile(path));
    }
    std::vector<std::thread> threads;
    std::vector<int> failures(kEmbeddingThreads, 0);
    for (int t = 0; t < kEmbeddingThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int d = 0; d < 2; ++d) {
                std::string path = dir.file("t" + std::to_string(t) + "-" + std::to_string(d) + ".pdf");
                // Threads 0 and 2 start with document 0, threads 1 and 3 with document 1, so both
                // documents are in work together.
                if (!Write((d + t) % 2, path) || vtest::ReadFile(path) != expected[(d + t) % 2])
                    ++failures[t];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kEmbeddingThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Writes that need fonts no write has read yet, all at once: each font file
// is read once, prepared for subsets once, and every write makes the PDF of
// a write on its own.
TEST(Threads, ConcurrentFirstUsesOfTheFontsReadEachFileOnce)
{
    const int kEmbeddingThreads = 8;
    vtest::TempDir dir;
    // Files of their own, that no other write of the process has read.
    const std::string gothic = dir.file("gothic.ttf"), mincho = dir.file("mincho.ttf");
    for (const auto& [family, copy] : {std::make_pair("IPAGothic", gothic), std::make_pair("IPAMincho", mincho)}) {
        std::string file;
        unsigned index = 0;
        CFontLocator().Find(family, file, index);
        vtest::WriteFile(copy, vtest::ReadFile(file));
    }
    VellPDFToolsOptions options;
    options.bEmbedFonts = 1;
    // The options hold pointers into gothic and mincho, so both strings must stay unchanged and
    // outlive the last write.
    options.pszGothicFontFile = gothic.c_str();
    options.pszMinchoFontFile = mincho.c_str();
    auto Write = [&](int d, const std::string& path) {
        return VellPDFToolsWriteEx(1, path.c_str(), vtest::Lines(DocumentLines(d)), VELLPDF_PERMISSION_DEFAULT, "", "",
                                   nullptr, &options, nullptr) == 1;
    };
    // The counter may already include fonts read by earlier tests, so only its growth is checked.
    const uint64_t before = CFontStore::GetCounts().nFontsRead;
    std::vector<std::thread> threads;
    std::vector<int> failures(kEmbeddingThreads, 0);
    for (int t = 0; t < kEmbeddingThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int d = 0; d < 3; ++d) {
                // Only success is recorded here. The files to compare with cannot exist yet, since
                // making them first would read the fonts before the threads do.
                if (!Write((d + t) % 2, dir.file("t" + std::to_string(t) + "-" + std::to_string(d) + ".pdf")))
                    ++failures[t];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    // The 24 concurrent writes may add two reads, one for each font copy. This is checked before
    // the sequential writes below, so that those cannot add to the count.
    EXPECT_EQ(CFontStore::GetCounts().nFontsRead, before + 2);
    std::vector<std::string> expected;
    for (int d = 0; d < 2; ++d) {
        const std::string path = dir.file("seq-" + std::to_string(d) + ".pdf");
        ASSERT_TRUE(Write(d, path));
        expected.push_back(vtest::ReadFile(path));
    }
    for (int t = 0; t < kEmbeddingThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
        // The step must map to a document as it did in the threads: thread 1 wrote documents 1, 0
        // and 1.
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(vtest::ReadFile(dir.file("t" + std::to_string(t) + "-" + std::to_string(d) + ".pdf")),
                      expected[(d + t) % 2])
                << "thread " << t << ", document " << d;
    }
}

}  // namespace
