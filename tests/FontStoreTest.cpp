// The process's fonts: each font file read once while it stays the same,
// read anew when it changes, the fontconfig configuration loaded once and
// again when it or where it is changes, and the same PDFs as from fonts read
// for each write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "fonts/CFontLocator.h"
#include "fonts/CFontStore.h"
#include "render/CPDFWriter.h"

namespace {

struct Outcome {
    int result = 0;
    std::string reason;
    uint32_t detail = 0;
    std::string font;  // the embedded font of the page: "IPAGothic"
};

// One string in the Gothic face, with the fonts of the files named (the IPA
// fonts that fontconfig finds for empty names).
Outcome Write(const std::string& path, const std::string& gothic = "", const std::string& mincho = "")
{
    const CStringArray lines = vtest::Lines(vtest::OnA4Page(
        {"◆String\tＭＳ "
         "ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t2000\t日本"}));
    const vtest::Outcome written = vtest::WriteEmbedded(path, lines, gothic, mincho);
    Outcome o;
    o.result = written.result;
    o.reason = written.reason;
    o.detail = written.detailNo;
    if (o.result == 1) {
        const std::vector<vtest::PdfFont> fonts = vtest::PdfFile(path).fonts(0);
        if (fonts.size() == 1 && fonts[0].base_font.size() > 8)
            o.font = fonts[0].base_font.substr(8);
    }
    return o;
}

std::string Installed(const char* family)
{
    std::string file;
    unsigned index = 0;
    CFontLocator().Find(family, file, index);
    return file;
}

std::string Folder(const std::string& file)
{
    return file.substr(0, file.rfind('/'));
}

// Runs fn in a child process (whose environment it may change) and answers
// what it returns: "" when all went as it should.
std::string InChild(const vtest::TempDir& dir, const std::function<std::string()>& fn)
{
    const std::string report = dir.file("child-report.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(120);
        try {
            vtest::WriteFile(report, fn());
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed";
    return vtest::ReadFile(report);
}

uint64_t FontsRead()
{
    return CFontStore::GetCounts().nFontsRead;
}

TEST(FontStore, EachFontIsReadOnceAndTheConfigurationLoadedOnce)
{
    vtest::TempDir dir;
    // Files of their own, that no other write of the process has read.
    const std::string gothic = dir.file("gothic.ttf"), mincho = dir.file("mincho.ttf");
    vtest::WriteFile(gothic, vtest::ReadFile(Installed("IPAGothic")));
    vtest::WriteFile(mincho, vtest::ReadFile(Installed("IPAMincho")));

    const uint64_t before = FontsRead();
    const Outcome first = Write(dir.file("first.pdf"), gothic, mincho);
    ASSERT_EQ(first.result, 1) << first.reason;
    EXPECT_EQ(FontsRead(), before + 2);
    // The fonts fontconfig finds, read by the first write that asks.
    ASSERT_EQ(Write(dir.file("found.pdf")).result, 1);
    const CFontStore::Counts counts = CFontStore::GetCounts();
    for (int i = 0; i < 3; ++i) {
        const std::string path = dir.file("again-" + std::to_string(i) + ".pdf");
        ASSERT_EQ(Write(path, gothic, mincho).result, 1);
        EXPECT_EQ(vtest::ReadFile(path), vtest::ReadFile(dir.file("first.pdf")));
        ASSERT_EQ(Write(path).result, 1);
        EXPECT_EQ(vtest::ReadFile(path), vtest::ReadFile(dir.file("found.pdf")));
    }
    EXPECT_EQ(CFontStore::GetCounts().nFontsRead, counts.nFontsRead);
    EXPECT_EQ(CFontStore::GetCounts().nConfigsLoaded, counts.nConfigsLoaded);
}

// A font file that changes between two writes is read anew; one that goes,
// or cannot be used, fails the write as it would without the store.
TEST(FontStore, AFontFileThatChangesIsReadAnew)
{
    const std::string ipag = vtest::ReadFile(Installed("IPAGothic"));
    const std::string ipam = vtest::ReadFile(Installed("IPAMincho"));
    struct Case {
        const char* name;
        std::string before;  // the file's bytes at the first write
        std::function<void(const std::string&)> change;
        int result;  // of the write after the change
        std::string font;
        uint32_t detail;
    };
    const auto Rename = [&](const std::string& path) {
        vtest::WriteFile(path + ".new", ipam);
        ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    };
    const auto InPlace = [&](const std::string& path) {
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, ipam.data(), ipam.size()), static_cast<ssize_t>(ipam.size()));
        close(fd);
    };
    const auto Touch = [](const std::string& path) { ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); };
    const auto Remove = [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); };
    const auto Repair = [&](const std::string& path) { vtest::WriteFile(path, ipag); };
    const Case kCases[] = {
        {"renamed over", ipag, Rename, 1, "IPAMincho", 0},
        {"rewritten in place", ipag, InPlace, 1, "IPAMincho", 0},
        {"touched", ipag, Touch, 1, "IPAGothic", 0},
        {"removed", ipag, Remove, 0, "", ENOENT},
        {"not a font, then a font", "not a font\n", Repair, 1, "IPAGothic", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        vtest::TempDir dir;
        const std::string font = dir.file("face.ttf");
        vtest::WriteFile(font, c.before);
        const Outcome before = Write(dir.file("before.pdf"), font);
        EXPECT_EQ(before.result, c.before == ipag ? 1 : 0);
        c.change(font);
        const uint64_t nRead = FontsRead();
        const Outcome after = Write(dir.file("after.pdf"), font);
        EXPECT_EQ(after.result, c.result) << after.reason;
        EXPECT_EQ(after.font, c.font);
        EXPECT_EQ(after.detail, c.detail);
        EXPECT_EQ(FontsRead(), nRead + (c.result ? 1 : 0));
        // A font of the same bytes makes the same PDF.
        if (c.font == "IPAGothic" && before.result == 1) {
            EXPECT_EQ(vtest::ReadFile(dir.file("after.pdf")), vtest::ReadFile(dir.file("before.pdf")));
        }
    }
}

// The configuration is loaded anew when FONTCONFIG_FILE names another file,
// when its file changes, when a font folder gains a font and when an
// include allowed to be missing appears; each in a child, whose environment
// the test sets.
TEST(FontStore, AConfigurationThatChangesIsLoadedAnew)
{
    vtest::TempDir dir;
    const std::string ipagFolder = Folder(Installed("IPAGothic")), ipam = Installed("IPAMincho");
    const std::string fonts = dir.file("fonts"), cache = dir.file("cache");
    ASSERT_EQ(mkdir(fonts.c_str(), 0700), 0);
    vtest::WriteFile(fonts + "/gothic.ttf", vtest::ReadFile(Installed("IPAGothic")));
    auto Config = [&](const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<fontconfig>" + body + "<cachedir>" + cache + "</cachedir></fontconfig>\n";
    };
    const std::string both = "<dir>" + ipagFolder + "</dir><dir>" + Folder(ipam) + "</dir>";
    const std::string gothicOnly = "<dir>" + fonts + "</dir>";
    const std::string kMissing = "font not installed: IPAMincho";

    struct Case {
        const char* name;
        std::string config;            // FONTCONFIG_FILE's text at the first write
        std::function<void()> change;  // what changes before the second
        bool before;                   // whether each write finds both faces
        bool after;
    };
    const std::string config = dir.file("fonts.conf");
    const Case kCases[] = {
        {"FONTCONFIG_FILE names another file", Config(both),
         [&] {
             vtest::WriteFile(dir.file("other.conf"), Config(gothicOnly));
             setenv("FONTCONFIG_FILE", dir.file("other.conf").c_str(), 1);
         },
         true, false},
        {"the file changes", Config(both), [&] { vtest::WriteFile(config, Config(gothicOnly)); }, true, false},
        {"a font folder gains a font", Config(gothicOnly),
         [&] { vtest::WriteFile(fonts + "/mincho.ttf", vtest::ReadFile(ipam)); }, false, true},
        {"an include allowed to be missing appears",
         Config(gothicOnly + "<include ignore_missing=\"yes\">" + dir.file("extra.conf") + "</include>"),
         [&] { vtest::WriteFile(dir.file("extra.conf"), Config("<dir>" + Folder(ipam) + "</dir>")); }, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        unlink(dir.file("extra.conf").c_str());
        unlink((fonts + "/mincho.ttf").c_str());
        vtest::WriteFile(config, c.config);
        const std::string report = InChild(dir, [&] {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            std::string failures;
            auto Check = [&](bool found, const char* when) {
                const CFontStore::Counts counts = CFontStore::GetCounts();
                CPDFWriter writer;
                WriteOptions options;
                options.nColorMode = 1;
                options.bEmbedFonts = true;
                const CStringArray lines = vtest::Lines(vtest::OnA4Page({}));
                const int result = writer.Write(lines, dir.file("out.pdf").c_str(), {}, options);
                const std::string reason = writer.GetFailureReason();
                if (result != (found ? 1 : 0) || (!found && reason.rfind(kMissing, 0) != 0))
                    failures += std::string(when) + ": " + std::to_string(result) + " " + reason + "\n";
                if (CFontStore::GetCounts().nConfigsLoaded == counts.nConfigsLoaded && when[0] == 'a')
                    failures += "not loaded anew\n";
            };
            Check(c.before, "before");
            c.change();
            Check(c.after, "after");
            return failures;
        });
        EXPECT_EQ(report, "");
    }
}

}  // namespace
