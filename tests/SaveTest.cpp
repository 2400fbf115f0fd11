// Saving: the output is reached only through descriptors the save opened
// itself, a write that reports success produced the whole file, an existing
// file is untouched until the new one is complete or is written in place
// where replacing it is not what the caller could do, and nothing is left
// behind on failure.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <vellpdf/VellPDFTools.h>

#include "PdfFile.h"
#include "RenderFixture.h"
#include "TestUtil.h"
#include "hpdf/HPdfDoc.h"
#include "hpdf/HPdfSecrets.h"
#include "platform/COutputFile.h"
#include "render/CPDFWriter.h"

#include <hpdf_doc.h>
#include <hpdf_encryptdict.h>

namespace {

const uid_t kOtherUser = 65534;  // nobody
const int kSkip = 77;            // a child's exit status: the case cannot run here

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
    std::sort(names.begin(), names.end());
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

CStringArray OnePage()
{
    return vtest::Lines({vtest::kA4Y});
}

int Write(const std::string& path, const CStringArray& lines, CPDFWriter* pWriter = nullptr,
          const WriteOptions& options = {})
{
    CPDFWriter local;
    CPDFWriter& writer = pWriter ? *pWriter : local;
    return writer.Write(lines, path.c_str(), {}, options);
}

// An old file far longer than the PDF of OnePage: a file written in place
// must lose the rest of it.
const std::string kLongOldFile(256 * 1024, 'x');

// The bytes a write of OnePage gives in a fresh file of the folder.
std::string OnePageBytes(const vtest::TempDir& dir)
{
    const std::string path = dir.file("fresh.pdf");
    if (CPDFWriter().Write(OnePage(), path.c_str(), {}, {}) != 1)
        return std::string();
    std::string bytes = vtest::ReadFile(path);
    unlink(path.c_str());
    return bytes;
}

bool IsPdf(const std::string& path, int nPages)
{
    try {
        return vtest::PdfFile(path).page_count() == nPages;
    } catch (...) {
        return false;
    }
}

// Runs fn in a child process (as the other user when bAsOther and this is
// root) with a bound on its time, and returns its exit status; -1 when it
// died of a signal or hung.
int InChild(const std::function<int()>& fn, bool bAsOther = false)
{
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        if (bAsOther && geteuid() == 0 && (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0))
            _exit(kSkip);
        _exit(fn());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The save's test seams, set for one test and restored after it.
struct SaveSeams {
    explicit SaveSeams(bool bNamed, void (*pfnHook)(const char*) = nullptr)
    {
        COutputFile::s_bTestNamedTemporary = bNamed;
        COutputFile::s_pfnTestHook = pfnHook;
    }
    ~SaveSeams()
    {
        COutputFile::s_bTestNamedTemporary = false;
        COutputFile::s_pfnTestHook = nullptr;
    }
};

// Plain, and the two ways a password encrypts the PDF.
struct Encryption {
    const char* pszName;
    const char* pszOwner;
    int nEncryption;
};
const Encryption kEncryptions[] = {
    {"plain", "", VELLPDF_TOOLS_RC4_128},
    {"RC4-128", "owner", VELLPDF_TOOLS_RC4_128},
    {"AES-256", "owner", VELLPDF_TOOLS_AES_256},
};

// A write through the tools interface into path, or into descriptor fd
// when it is 0 or more.
int ToolsWrite(const std::string& path, int fd, const CStringArray& lines, const Encryption& encryption,
               VellPDFToolsResult& result)
{
    VellPDFToolsOptions options;
    options.nOutputDescriptor = fd;
    options.nEncryption = encryption.nEncryption;
    return VellPDFToolsWriteEx(0, path.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, encryption.pszOwner, "", nullptr,
                               &options, &result);
}

// A write that failed as one that could not write its output.
bool FailedWithErrno(const VellPDFToolsResult& result, int nErrno)
{
    return !result.nWritten && std::string(result.pszCode) == "EVP020" && result.nErrorNo == HPDF_FILE_IO_ERROR &&
           result.nDetailNo == static_cast<unsigned long>(nErrno);
}

// In a child: a mount namespace of its own, and in it a file system of
// type pszType mounted at dir. False when that cannot be (it needs root).
bool MountPrivately(const char* pszType, const std::string& dir, const char* pszOptions)
{
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(pszType, dir.c_str(), pszType, 0, pszOptions) == 0;
}

// What the hooks below look at and record.
std::string g_strHookDir;
std::string g_strHookTarget;
std::vector<std::string> g_hookSeen;

// Records every entry of the folder other than the target, with its mode.
void RecordTemporaries(const char* pszStep)
{
    if (std::string(pszStep) != "written")
        return;
    for (const std::string& name : Entries(g_strHookDir)) {
        if (name == g_strHookTarget)
            continue;
        struct stat st;
        lstat((g_strHookDir + "/" + name).c_str(), &st);
        char szMode[8];
        snprintf(szMode, sizeof szMode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        g_hookSeen.push_back(name + " " + szMode);
    }
}

TEST(Save, ReplacesAnExistingFileKeepingItsModeAndLeavesNoTemporary)
{
    vtest::TempDir dir;
    std::string path = dir.file("out.pdf");
    vtest::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_EQ(Write(path, OnePage()), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(st.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_TRUE(IsPdf(path, 1));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(Save, NewFileGetsTheCreationModeOfTheUmask)
{
    for (bool bNamed : {false, true}) {
        SaveSeams seams(bNamed);
        vtest::TempDir dir;
        mode_t old = umask(027);
        int ok = Write(dir.file("new.pdf"), vtest::Lines({}));
        umask(old);
        ASSERT_EQ(ok, 1);
        struct stat st;
        ASSERT_EQ(stat(dir.file("new.pdf").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << "named temporary: " << bNamed;
    }
}

TEST(Save, TemporaryFileIsPrivateUnpredictableAndFitsAnyName)
{
    // Without O_TMPFILE the temporary has a name: mode 0600 while it fills,
    // 16 random hex digits, within NAME_MAX whatever the target's length.
    // With it, nothing appears in the folder before the commit.
    for (bool bNamed : {false, true}) {
        SaveSeams seams(bNamed, &RecordTemporaries);
        std::set<std::string> names;
        for (std::size_t nLength : {1u, 200u, 233u, 234u, 250u, 255u}) {
            vtest::TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
            std::string name = std::string(nLength - 1, 'n') + "p";
            g_strHookDir = dir.path();
            g_strHookTarget = name;
            g_hookSeen.clear();
            mode_t old = umask(0);
            int ok = Write(dir.file(name), OnePage());
            umask(old);
            ASSERT_EQ(ok, 1) << "name of " << nLength << " bytes";
            EXPECT_TRUE(IsPdf(dir.file(name), 1));
            EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{name});
            if (!bNamed) {
                EXPECT_TRUE(g_hookSeen.empty()) << g_hookSeen[0];
                continue;
            }
            ASSERT_EQ(g_hookSeen.size(), 1u);
            const std::string& seen = g_hookSeen[0];
            EXPECT_EQ(seen.substr(seen.size() - 5), " 0600");
            std::string temp = seen.substr(0, seen.size() - 5);
            EXPECT_LE(temp.size(), 255u);
            ASSERT_GT(temp.size(), 21u);
            std::string hex = temp.substr(temp.size() - 20, 16);
            EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << temp;
            EXPECT_TRUE(names.insert(hex).second) << "a temporary name came twice";
        }
    }
}

// Replaces every temporary name in the folder by a symbolic link to the
// victim, as another user of a shared folder could during the write.
void PlantSymlinks(const char* pszStep)
{
    if (std::string(pszStep) != "begun")
        return;
    for (const std::string& name : Entries(g_strHookDir)) {
        if (name == g_strHookTarget || name == "victim")
            continue;
        std::string path = g_strHookDir + "/" + name;
        unlink(path.c_str());
        if (symlink((g_strHookDir + "/victim").c_str(), path.c_str()) == 0)
            g_hookSeen.push_back(name);
    }
}

TEST(Save, SymlinkPlantedOnTheTemporaryNameReachesNothing)
{
    for (bool bNamed : {false, true}) {
        SaveSeams seams(bNamed, &PlantSymlinks);
        vtest::TempDir dir;
        std::string victim = dir.file("victim");
        vtest::WriteFile(victim, "secret");
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        g_strHookDir = dir.path();
        g_strHookTarget = "out.pdf";
        g_hookSeen.clear();
        vtest::WriteFile(dir.file("out.pdf"), "old");
        ASSERT_EQ(chmod(dir.file("out.pdf").c_str(), 0666), 0);
        int ok = Write(dir.file("out.pdf"), OnePage());
        EXPECT_EQ(g_hookSeen.empty(), !bNamed);
        EXPECT_EQ(vtest::ReadFile(victim), "secret");
        struct stat st;
        ASSERT_EQ(stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // Either the write failed, or it wrote the whole PDF at its name.
        ASSERT_EQ(lstat(dir.file("out.pdf").c_str(), &st), 0);
        if (ok) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_TRUE(IsPdf(dir.file("out.pdf"), 1));
        }
    }
}

// Points the link at the other file once the check has opened the first.
void RepointLink(const char* pszStep)
{
    if (std::string(pszStep) != "begun")
        return;
    std::string link = g_strHookDir + "/link.pdf";
    unlink(link.c_str());
    symlink((g_strHookDir + "/other").c_str(), link.c_str());
}

TEST(Save, WritesTheFileTheCheckOpenedNeverANameReopened)
{
    SaveSeams seams(false, &RepointLink);
    vtest::TempDir dir;
    g_strHookDir = dir.path();
    vtest::WriteFile(dir.file("real.pdf"), "old");
    vtest::WriteFile(dir.file("other"), "untouched");
    ASSERT_EQ(symlink(dir.file("real.pdf").c_str(), dir.file("link.pdf").c_str()), 0);
    ASSERT_EQ(Write(dir.file("link.pdf"), OnePage()), 1);
    EXPECT_TRUE(IsPdf(dir.file("real.pdf"), 1));
    EXPECT_EQ(vtest::ReadFile(dir.file("other")), "untouched");
}

TEST(Save, LinksAndOwnersAreKept)
{
    vtest::TempDir dir;
    const std::string pdf = OnePageBytes(dir);
    ASSERT_FALSE(pdf.empty());
    // A symbolic link stays a link; the file it names gets the content, and
    // nothing of what it held before.
    vtest::WriteFile(dir.file("real.pdf"), kLongOldFile);
    ASSERT_EQ(symlink("real.pdf", dir.file("link.pdf").c_str()), 0);
    ASSERT_EQ(Write(dir.file("link.pdf"), OnePage()), 1);
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.pdf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(vtest::ReadFile(dir.file("real.pdf")), pdf);

    // A dangling link creates the file it names, as open(2) would.
    ASSERT_EQ(symlink("made.pdf", dir.file("dangling.pdf").c_str()), 0);
    ASSERT_EQ(Write(dir.file("dangling.pdf"), OnePage()), 1);
    ASSERT_EQ(lstat(dir.file("dangling.pdf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(IsPdf(dir.file("made.pdf"), 1));

    // A loop is a file error and creates nothing.
    ASSERT_EQ(symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", dir.file("loop-b").c_str()), 0);
    CPDFWriter writer;
    EXPECT_EQ(Write(dir.file("loop-a"), OnePage(), &writer), 0);
    EXPECT_EQ(writer.GetError(), CPDFWriter::kErrorFile);

    // Hard links all see the new content, and only that: the file is
    // written in place.
    vtest::WriteFile(dir.file("first.pdf"), kLongOldFile);
    ASSERT_EQ(link(dir.file("first.pdf").c_str(), dir.file("second.pdf").c_str()), 0);
    ASSERT_EQ(Write(dir.file("first.pdf"), OnePage()), 1);
    EXPECT_EQ(vtest::ReadFile(dir.file("second.pdf")), pdf);

    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"dangling.pdf", "first.pdf", "link.pdf", "loop-a",
                                                             "loop-b", "made.pdf", "real.pdf", "second.pdf"}));

    // Another user's file that root rewrites keeps its owner and mode.
    if (geteuid() != 0)
        GTEST_SKIP() << "keeping another user's ownership needs root";
    std::string theirs = dir.file("theirs.pdf");
    vtest::WriteFile(theirs, "old");
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0660), 0);
    ASSERT_EQ(Write(theirs, OnePage()), 1);
    ASSERT_EQ(stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kOtherUser);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_TRUE(IsPdf(theirs, 1));
}

TEST(Save, OverwritesWhatTheCallerMayWriteButNotReplace)
{
    // A writable file in a folder the caller cannot write, and (as root)
    // root's 0666 file in a sticky world-writable folder: both are written
    // in place by an unprivileged caller.
    vtest::TempDir dir;
    const std::string pdf = OnePageBytes(dir);
    ASSERT_FALSE(pdf.empty());
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::string locked = dir.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    vtest::WriteFile(locked + "/out.pdf", kLongOldFile);
    ASSERT_EQ(chmod((locked + "/out.pdf").c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    std::string shared = dir.file("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    vtest::WriteFile(shared + "/out.pdf", kLongOldFile);
    ASSERT_EQ(chmod((shared + "/out.pdf").c_str(), 0666), 0);

    CStringArray lines = OnePage();
    for (const std::string& path : {locked + "/out.pdf", shared + "/out.pdf"}) {
        if (path.find("shared") != std::string::npos && geteuid() != 0)
            continue;  // needs a second user
        int status = InChild([&] { return Write(path, lines); }, true);
        ASSERT_NE(status, kSkip);
        EXPECT_EQ(status, 1) << path;
        EXPECT_EQ(vtest::ReadFile(path), pdf) << path;
    }
    EXPECT_EQ(Entries(locked), std::vector<std::string>{"out.pdf"});
    EXPECT_EQ(Entries(shared), std::vector<std::string>{"out.pdf"});
}

TEST(Save, UnwritableFolderIsAFileErrorAndCreatesNothing)
{
    vtest::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    CStringArray lines = vtest::Lines({});
    int status = InChild(
        [&] {
            CPDFWriter writer;
            int ok = Write(dir.file("out.pdf"), lines, &writer);
            return ok == 0 && writer.GetError() == 1 && writer.GetErrorNo() == 0x1017u ? 0 : 1;
        },
        true);
    ASSERT_NE(status, kSkip);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Entries(dir.path()).empty());
}

TEST(Save, FileSizeLimitKeepsTheOldFileAndRemovesTheTemporary)
{
    for (bool bNamed : {false, true}) {
        SaveSeams seams(bNamed);
        vtest::TempDir dir;
        std::string path = dir.file("out.pdf");
        vtest::WriteFile(path, "old content");
        CStringArray lines = ManyPages();
        // Writes beyond the limit fail with EFBIG, as on a full disk.
        int status = InChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &rl);
            CPDFWriter writer;
            int ok = Write(path, lines, &writer);
            return ok == 0 && writer.GetError() == 0 && writer.GetErrorNo() == HPDF_FILE_IO_ERROR ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "the write did not fail as a general error";
        EXPECT_EQ(vtest::ReadFile(path), "old content");
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.pdf"});
    }
}

TEST(Save, FullFileSystemFailsAndKeepsTheOldFile)
{
    // A small tmpfs of our own with three blocks left: the PDF does not fit.
    // A file with a second name (a hard link) is written in place, so its
    // space must be reserved before its old content changes.
    vtest::TempDir dir;
    CStringArray lines = ManyPages();
    std::string mnt = dir.file("mnt");
    ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
    for (bool bHardLink : {false, true}) {
        for (const Encryption& encryption : kEncryptions) {
            int status = InChild([&] {
                if (!MountPrivately("tmpfs", mnt, "size=256k"))
                    return kSkip;
                std::string path = mnt + "/out.pdf";
                vtest::WriteFile(path, "old content");
                if (bHardLink && link(path.c_str(), (mnt + "/other.pdf").c_str()) != 0)
                    return 2;
                struct statvfs vfs;
                if (statvfs(mnt.c_str(), &vfs) != 0 || vfs.f_bavail < 4)
                    return 3;
                vtest::WriteFile(mnt + "/filler", std::string((vfs.f_bavail - 3) * vfs.f_bsize, 'x'));
                VellPDFToolsResult result;
                if (ToolsWrite(path, -1, lines, encryption, result) != 0)
                    return 4;
                if (!FailedWithErrno(result, ENOSPC))
                    return 5;
                if (vtest::ReadFile(path) != "old content")
                    return 6;
                std::vector<std::string> expected{"filler", "out.pdf"};
                if (bHardLink)
                    expected.insert(expected.begin() + 1, "other.pdf");
                return Entries(mnt) == expected ? 0 : 7;
            });
            if (status == kSkip)
                GTEST_SKIP() << "mounting a tmpfs needs root and mount namespaces";
            EXPECT_EQ(status, 0) << encryption.pszName << ", hard link: " << bHardLink;
        }
    }
}

// The faults of writing, each made in a child process in folder dir: the
// output becomes the path or (fd >= 0) the descriptor set here. 0 when the
// fault is made, kSkip when it cannot be made here.
struct WriteFault {
    const char* pszName;
    int nErrno;
    int (*pfnMake)(const std::string& dir, std::string& path, int& fd);
};

int MakeFullDevice(const std::string& dir, std::string& path, int&)
{
    // A node of our own for the full device: every write fails with ENOSPC.
    path = dir + "/full";
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? 0 : kSkip;
}

int MakeReaderGone(const std::string&, std::string&, int& fd)
{
    int pipes[2];
    if (pipe(pipes) != 0)
        return 2;
    close(pipes[0]);
    fd = pipes[1];
    return 0;
}

int MakeFileSizeLimit(const std::string& dir, std::string& path, int&)
{
    // Writes beyond the limit fail with EFBIG, as on a full disk.
    path = dir + "/out.pdf";
    vtest::WriteFile(path, "old content");
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {4096, 4096};
    return setrlimit(RLIMIT_FSIZE, &rl) == 0 ? 0 : 2;
}

int MakeHungUpTerminal(const std::string& dir, std::string&, int& fd)
{
    // A terminal of a devpts of the child's own, its master side closed:
    // the terminal is hung up, and every write to it fails with EIO.
    std::string pts = dir + "/pts";
    if (mkdir(pts.c_str(), 0700) != 0)
        return 2;
    if (!MountPrivately("devpts", pts, "newinstance,ptmxmode=0600"))
        return kSkip;
    int master = open((pts + "/ptmx").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    int nUnlock = 0;
    if (master < 0 || ioctl(master, TIOCSPTLCK, &nUnlock) != 0)
        return kSkip;
    fd = ioctl(master, TIOCGPTPEER, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    close(master);
    return fd >= 0 ? 0 : kSkip;
}

int MakeClosedDescriptor(const std::string&, std::string&, int& fd)
{
    // A number far above those in use, so that nothing the write opens
    // gets it.
    fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 900);
    return fd >= 0 && close(fd) == 0 ? 0 : 2;
}

TEST(Save, WriteFaultsFailTheWriteInEveryEncryption)
{
    // Each fault fails the write as EVP020 with libharu's I/O error and the
    // errno value, plain, with RC4 and with AES-256: the process lives, no
    // temporary file is left and an old file keeps its content.
    const WriteFault kFaults[] = {
        {"full device", ENOSPC, &MakeFullDevice},
        {"reader gone", EPIPE, &MakeReaderGone},
        {"file size limit", EFBIG, &MakeFileSizeLimit},
        {"I/O error", EIO, &MakeHungUpTerminal},
        {"closed descriptor", EBADF, &MakeClosedDescriptor},
    };
    CStringArray lines = ManyPages();
    std::string strSkipped;
    for (const WriteFault& fault : kFaults) {
        for (const Encryption& encryption : kEncryptions) {
            vtest::TempDir dir;
            int status = InChild([&] {
                std::string path = dir.file("unused.pdf");
                int fd = -1;
                if (int nMade = fault.pfnMake(dir.path(), path, fd))
                    return nMade;
                struct stat st;
                const bool bOldFile = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
                const std::string strOld = bOldFile ? vtest::ReadFile(path) : "";
                const std::vector<std::string> entries = Entries(dir.path());
                VellPDFToolsResult result;
                if (ToolsWrite(path, fd, lines, encryption, result) != 0)
                    return 3;
                if (!FailedWithErrno(result, fault.nErrno))
                    return 4;
                if (bOldFile && vtest::ReadFile(path) != strOld)
                    return 5;
                return Entries(dir.path()) == entries ? 0 : 6;
            });
            if (status == kSkip)
                strSkipped += std::string(" ") + fault.pszName + " (" + encryption.pszName + ")";
            else
                EXPECT_EQ(status, 0) << fault.pszName << ", " << encryption.pszName;
        }
    }
    if (!strSkipped.empty())
        GTEST_SKIP() << "faults that need root:" << strSkipped;
}

TEST(Save, KernelRefusesASymlinkPlantedInAStickyFolder)
{
    int nProtected = 0;
    if (FILE* f = fopen("/proc/sys/fs/protected_symlinks", "r")) {
        if (fscanf(f, "%d", &nProtected) != 1)
            nProtected = 0;
        fclose(f);
    }
    if (geteuid() != 0 || nProtected != 1)
        GTEST_SKIP() << "needs root and fs.protected_symlinks = 1";
    vtest::TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::string shared = dir.file("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    std::string secret = dir.file("secret");
    vtest::WriteFile(secret, "root only");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(InChild([&] { return symlink(secret.c_str(), (shared + "/out.pdf").c_str()) == 0 ? 0 : 1; }, true), 0);
    CPDFWriter writer;
    EXPECT_EQ(Write(shared + "/out.pdf", OnePage(), &writer), 0);
    EXPECT_EQ(writer.GetError(), CPDFWriter::kErrorFile);
    EXPECT_EQ(vtest::ReadFile(secret), "root only");
}

TEST(Save, KilledMidWriteLeavesNothingBehind)
{
    vtest::TempDir dir;
    std::string path = dir.file("out.pdf");
    vtest::WriteFile(path, "old content");
    CStringArray lines = ManyPages();
    int status = InChild([&] {
        COutputFile::s_pfnTestHook = [](const char* pszStep) {
            if (std::string(pszStep) == "written")
                raise(SIGKILL);
        };
        return Write(path, lines);
    });
    EXPECT_EQ(status, -1);
    EXPECT_EQ(vtest::ReadFile(path), "old content");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

// Reads a FIFO or pipe until its end (or nLimit bytes, then closes it).
std::string Drain(int fd, std::size_t nLimit = std::string::npos)
{
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < nLimit) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
}

TEST(Save, FifosNeverHangNorKillTheProcess)
{
    vtest::TempDir dir;
    std::string fifo = dir.file("out.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CStringArray lines = ManyPages();

    // With a reader, the whole PDF goes through. (A writer of the test's
    // own keeps the reader from seeing an end before the write begins.)
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int holder = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(fcntl(fd, F_SETFL, 0), 0);
    std::string received;
    std::thread reader([&] { received = Drain(fd); });
    int ok = Write(fifo, lines);
    close(holder);
    reader.join();
    ASSERT_EQ(ok, 1);
    vtest::WriteFile(dir.file("received.pdf"), received);
    EXPECT_TRUE(IsPdf(dir.file("received.pdf"), 200));

    // Without a reader the write fails at once as a file error.
    EXPECT_EQ(InChild([&] {
                  CPDFWriter writer;
                  return Write(fifo, lines, &writer) == 0 && writer.GetError() == 1 ? 0 : 1;
              }),
              0);

    // A reader that goes away fails the write; the process lives on, with
    // no SIGPIPE pending and its handlers as they were.
    EXPECT_EQ(InChild([&] {
                  int rd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                  int wr = open(fifo.c_str(), O_WRONLY);
                  if (rd < 0 || wr < 0 || fcntl(rd, F_SETFL, 0) != 0)
                      return 2;
                  std::thread quitter([rd] { Drain(rd, 10); });
                  CPDFWriter writer;
                  // Far more than the pipe holds.
                  std::vector<std::string> big;
                  for (int i = 0; i < 3000; ++i)
                      big.push_back("■Page\tA4Y\t2970\t2100\tpage " + std::to_string(i));
                  int written = Write(fifo, vtest::Lines(big), &writer);
                  quitter.join();
                  close(wr);
                  sigset_t pending;
                  sigpending(&pending);
                  struct sigaction sa;
                  sigaction(SIGPIPE, nullptr, &sa);
                  bool bFailed = written == 0 && writer.GetError() == 0 && writer.GetDetailNo() == EPIPE;
                  return bFailed && !sigismember(&pending, SIGPIPE) && sa.sa_handler == SIG_DFL ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"out.fifo", "received.pdf"}));
}

TEST(Save, WritesDevicesInPlaceAndIntoTheCallersDescriptor)
{
    vtest::TempDir dir;
    // The caller's own descriptor: written from its position, left open.
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    std::string received;
    std::thread reader([&] { received = Drain(pipes[0]); });
    WriteOptions options;
    options.nOutputDescriptor = pipes[1];
    int ok = Write("(standard output)", ManyPages(), nullptr, options);
    EXPECT_EQ(fcntl(pipes[1], F_GETFD), 0) << "the descriptor was closed";
    close(pipes[1]);
    reader.join();
    ASSERT_EQ(ok, 1);
    vtest::WriteFile(dir.file("received.pdf"), received);
    EXPECT_TRUE(IsPdf(dir.file("received.pdf"), 200));

    // A device node of our own (the null device) stays what it is.
    std::string node = dir.file("null");
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    ASSERT_EQ(Write(node, OnePage()), 1);
    struct stat st;
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"null", "received.pdf"}));
}

TEST(Save, EveryEncryptionWritesInPlaceAndIntoTheCallersDescriptor)
{
    // Made whole in memory first, then written: a file with two names, and
    // a pipe of the caller's.
    CStringArray lines = ManyPages();
    for (const Encryption& encryption : kEncryptions) {
        vtest::TempDir dir;
        vtest::WriteFile(dir.file("first.pdf"), "old");
        ASSERT_EQ(link(dir.file("first.pdf").c_str(), dir.file("second.pdf").c_str()), 0);
        VellPDFToolsResult result;
        ASSERT_EQ(ToolsWrite(dir.file("first.pdf"), -1, lines, encryption, result), 1) << encryption.pszName;
        EXPECT_TRUE(IsPdf(dir.file("second.pdf"), 200)) << encryption.pszName;

        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        std::string received;
        std::thread reader([&] { received = Drain(pipes[0]); });
        int ok = ToolsWrite("(standard output)", pipes[1], lines, encryption, result);
        close(pipes[1]);
        reader.join();
        ASSERT_EQ(ok, 1) << encryption.pszName;
        vtest::WriteFile(dir.file("received.pdf"), received);
        EXPECT_TRUE(IsPdf(dir.file("received.pdf"), 200)) << encryption.pszName;
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"first.pdf", "received.pdf", "second.pdf"}));
    }
}

TEST(Save, AFolderThatCannotBeSyncedAfterTheRenameIsAWarning)
{
    // The new file is in place, complete and synced, when the sync of its
    // folder fails: the write succeeds and says what may be lost.
    struct FolderSyncFault {
        FolderSyncFault() { COutputFile::s_nTestFolderSyncError = EIO; }
        ~FolderSyncFault() { COutputFile::s_nTestFolderSyncError = 0; }
    };
    for (const Encryption& encryption : kEncryptions) {
        for (bool bNamed : {false, true}) {
            for (bool bExists : {false, true}) {
                SaveSeams seams(bNamed);
                vtest::TempDir dir;
                const std::string path = dir.file("out.pdf");
                if (bExists)
                    vtest::WriteFile(path, "old");
                VellPDFToolsResult result;
                {
                    FolderSyncFault fault;
                    ASSERT_EQ(ToolsWrite(path, -1, OnePage(), encryption, result), 1)
                        << encryption.pszName << ", named: " << bNamed << ", existing: " << bExists;
                }
                EXPECT_STREQ(result.pszCode, "");
                EXPECT_STREQ(result.szReason,
                             "written, but its folder could not be synced: Input/output error; the new name may not "
                             "survive a crash");
                EXPECT_TRUE(IsPdf(path, 1));
                EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.pdf"});
                // The next write has nothing to say.
                ASSERT_EQ(ToolsWrite(path, -1, OnePage(), encryption, result), 1);
                EXPECT_STREQ(result.szReason, "");
            }
        }
    }
}

TEST(Save, PasswordsAndKeysAreWipedBeforeTheDocumentIsFreed)
{
    HPdfDoc doc;
    doc.SetPassword("owner-secret", "user-secret");
    doc.SetEncryptionMode(HPDF_ENCRYPT_R3, 16);
    HPDF_Encrypt pEncrypt = HPDF_EncryptDict_GetAttr(doc.GetHandle()->encrypt_dict);
    ASSERT_NE(pEncrypt, nullptr);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pEncrypt);
    std::string bytes(reinterpret_cast<const char*>(p), sizeof *pEncrypt);
    ASSERT_NE(bytes.find("owner-secret"), std::string::npos);
    HPdfWipeSecrets(doc.GetHandle());
    EXPECT_EQ(std::count(p, p + sizeof *pEncrypt, 0), static_cast<long>(sizeof *pEncrypt));
}

}  // namespace
