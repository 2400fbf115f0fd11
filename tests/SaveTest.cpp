// Saving replaces the output atomically: an existing file is untouched until
// the new one is complete, and nothing is left behind on failure.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PdfFile.h"
#include "TestUtil.h"
#include "render/CPDFWriter.h"

namespace {

std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// Many pages, so the file is far larger than a small size limit.
CStringArray ManyPages()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back("■Page\tA4Y\t2970\t2100\tpage " + std::to_string(i));
    return vtest::Lines(lines);
}

int Write(const std::string& path, const CStringArray& lines, CPDFWriter* pWriter = nullptr)
{
    CPDFWriter local;
    CPDFWriter& writer = pWriter ? *pWriter : local;
    return writer.Write(0, path.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "");
}

TEST(Save, ReplacesAnExistingFileKeepingItsModeAndLeavesNoTemporary)
{
    vtest::TempDir dir;
    std::string path = dir.file("out.pdf");
    vtest::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(Write(path, vtest::Lines({"■Page\tA4Y\t2970\t2100"})), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(vtest::PdfFile(path).page_count(), 1);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(Save, NewFileGetsTheCreationModeOfTheUmask)
{
    vtest::TempDir dir;
    mode_t old = umask(027);
    int ok = Write(dir.file("new.pdf"), vtest::Lines({}));
    umask(old);
    ASSERT_EQ(ok, 1);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Save, FollowsASymbolicLinkAndWritesDevicesInPlace)
{
    vtest::TempDir dir;
    std::string real = dir.file("real.pdf"), link = dir.file("link.pdf");
    vtest::WriteFile(real, "old");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(Write(link, vtest::Lines({"■Page\tA4Y\t2970\t2100"})), 1);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(vtest::PdfFile(real).page_count(), 1);

    ASSERT_EQ(Write("/dev/null", vtest::Lines({})), 1);
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(Save, FullDiskKeepsTheOldFileAndRemovesTheTemporary)
{
    vtest::TempDir dir;
    std::string path = dir.file("out.pdf");
    vtest::WriteFile(path, "old content");
    CStringArray lines = ManyPages();

    // A file size limit in a child process stands in for a full disk: writes
    // beyond it fail with EFBIG.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &rl);
        CPDFWriter writer;
        int ok = Write(path, lines, &writer);
        _exit(ok == 0 && writer.GetError() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail as a general error";
    EXPECT_EQ(vtest::ReadFile(path), "old content");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(Save, UnwritableFolderIsAFileErrorAndCreatesNothing)
{
    vtest::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    // Root may write into any folder: the child gives its privileges up.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        CPDFWriter writer;
        int ok = Write(dir.file("out.pdf"), vtest::Lines({}), &writer);
        _exit(ok == 0 && writer.GetError() == 1 && writer.GetErrorNo() == 0x1017u ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Entries(dir.path()).empty());
}

}  // namespace
