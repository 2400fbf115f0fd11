// A thousand failed writes of each kind in one process leave the open file
// descriptors where they started and lose nothing. (The heap is checked by
// LeakSanitizer in the sanitizer build; the figures printed here are for
// the record.)
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <vellpdf/VellPDF.h>

#include "TestUtil.h"

namespace {

const int kRounds = 1000;

int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Sets the soft file size limit, so that writing beyond it fails (EFBIG)
// as on a full disk; restores the old limit when destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = m_old;
        rl.rlim_cur = nBytes;
        setrlimit(RLIMIT_FSIZE, &rl);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }

private:
    struct rlimit m_old;
    sighandler_t m_oldHandler;
};

struct FailureKind {
    const char* name;
    std::vector<std::string> lines;
    std::string target;  // file name in the test folder
    const char* owner;
    const char* user;
    const char* code;
    bool fullDisk;
};

TEST(FailingWrites, LeaveDescriptorsAndExistingFilesAlone)
{
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("not-a-jpeg.jpg"), "BM this is no JPEG\n");
    const std::string page = "■Page\tA4Y\t2970\t2100\t表紙";
    std::vector<std::string> manyPages;
    for (int i = 0; i < 100; ++i)
        manyPages.push_back(page);

    const FailureKind kinds[] = {
        {"missing image",
         {page, "◆BMPImage\t" + dir.file("missing.jpg") + "\t0\t0\t100\t100"},
         "out.pdf",
         "",
         "",
         "EVP010",
         false},
        {"non-JPEG image",
         {page, "◆BMPImage\t" + dir.file("not-a-jpeg.jpg") + "\t0\t0\t100\t100"},
         "out.pdf",
         "",
         "",
         "EVP020",
         false},
        {"refused passwords", {page}, "out.pdf", "same", "same", "EVP020", false},
        {"bad page size", {"■Page\tA4Y\t2970\t0"}, "out.pdf", "", "", "EVP020", false},
        {"missing folder", {page}, "no/such/folder/out.pdf", "", "", "EVP010", false},
        {"full disk", manyPages, "out.pdf", "", "", "EVP020", true},
    };

    CLPVell<CVellPDFFileWriter1> writer;
    ASSERT_EQ(VellPDFCreateInstance(CIDPDF_FILEWRITER, writer.ReceiveBase()), 1);
    const std::string before = "the previous file";
    for (const FailureKind& kind : kinds) {
        CStringArray lines = vtest::Lines(kind.lines);
        std::string target = dir.file(kind.target);
        vtest::WriteFile(dir.file("out.pdf"), before);

        // One write first, so that libharu's and the allocator's one-time
        // set-up is not counted.
        {
            FileSizeLimit limit(kind.fullDisk ? 8192 : RLIM_INFINITY);
            ASSERT_EQ(writer->Write(0, target.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, kind.owner, kind.user), 0)
                << kind.name;
        }
        EXPECT_EQ(writer->GetVellErrorInfo().code, kind.code) << kind.name;

        int fdsBefore = OpenDescriptors();
        size_t heapBefore = mallinfo2().uordblks;
        int failures = 0;
        {
            FileSizeLimit limit(kind.fullDisk ? 8192 : RLIM_INFINITY);
            for (int i = 0; i < kRounds; ++i)
                failures +=
                    writer->Write(0, target.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, kind.owner, kind.user) == 0;
        }
        int fdsAfter = OpenDescriptors();
        size_t heapAfter = mallinfo2().uordblks;

        EXPECT_EQ(failures, kRounds) << kind.name;
        EXPECT_EQ(fdsAfter, fdsBefore) << kind.name;
        EXPECT_EQ(vtest::ReadFile(dir.file("out.pdf")), before) << kind.name;
        std::printf("%-18s %d failed writes: descriptors %d -> %d, heap in use %zu -> %zu bytes\n", kind.name, kRounds,
                    fdsBefore, fdsAfter, heapBefore, heapAfter);
    }
    // Nothing but the files the test made is left in the folder.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.path().c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.'))
                names.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(names.size(), 2u) << "temporary files left behind";
}

}  // namespace
