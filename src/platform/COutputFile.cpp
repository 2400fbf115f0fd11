#include "platform/COutputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/FileOpen.h"

void (*COutputFile::s_pfnTestHook)(const char*) = nullptr;
bool COutputFile::s_bTestNamedTemporary = false;
int COutputFile::s_nTestFolderSyncError = 0;

namespace {

// Bytes of the output's own name kept in a temporary name: ".", the
// prefix, ".", 16 hex digits and ".tmp" fit NAME_MAX whatever the name.
const std::size_t kTempPrefixBytes = NAME_MAX - 1 - 1 - 16 - 4;

void TestHook(const char* pszStep)
{
    if (COutputFile::s_pfnTestHook)
        COutputFile::s_pfnTestHook(pszStep);
}

// Blocks SIGPIPE on this thread while it lives, and consumes a SIGPIPE that
// arrived meanwhile, so that a write to a pipe without a reader fails with
// EPIPE instead of ending the process. The handlers stay as they are.
class CSigPipeBlock {
public:
    CSigPipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        m_bWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~CSigPipeBlock()
    {
        if (!m_bWasPending) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                struct timespec zero = {0, 0};
                while (sigtimedwait(&m_pipe, nullptr, &zero) < 0 && errno == EINTR) {
                }
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    CSigPipeBlock(const CSigPipeBlock&) = delete;
    CSigPipeBlock& operator=(const CSigPipeBlock&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_bWasPending = false;
};

// 64 unpredictable bits for a temporary name.
std::uint64_t RandomBits()
{
    std::uint64_t n = 0;
    char* p = reinterpret_cast<char*>(&n);
    std::size_t nGot = 0;
    while (nGot < sizeof n) {
        ssize_t r = ::getrandom(p + nGot, sizeof n - nGot, GRND_NONBLOCK);
        if (r <= 0) {
            if (r < 0 && errno == EINTR)
                continue;
            break;
        }
        nGot += static_cast<std::size_t>(r);
    }
    if (nGot < sizeof n) {
        // No entropy source (a very old kernel): names stay unique through
        // O_EXCL, and hard to guess through the clock and a counter.
        static std::atomic<std::uint64_t> s_nCounter{0};
        struct timespec ts {};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        n ^= (static_cast<std::uint64_t>(ts.tv_nsec) << 20) ^ static_cast<std::uint64_t>(ts.tv_sec) ^
             (static_cast<std::uint64_t>(::getpid()) << 40) ^ (s_nCounter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    }
    return n;
}

std::string TemporaryName(const std::string& strName)
{
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof szSuffix, ".%016llx.tmp", static_cast<unsigned long long>(RandomBits()));
    return "." + strName.substr(0, kTempPrefixBytes) + szSuffix;
}

// The process's file-creation mask, read without changing it (umask(2)
// would, for every thread). 022 when the kernel does not say.
mode_t CurrentUmask()
{
    mode_t nMask = 022;
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nMask;
    char szBuffer[4096];
    ssize_t n = ::read(fd, szBuffer, sizeof szBuffer - 1);
    ::close(fd);
    if (n <= 0)
        return nMask;
    szBuffer[n] = '\0';
    if (const char* p = std::strstr(szBuffer, "\nUmask:")) {
        p += 7;
        while (*p == ' ' || *p == '\t')
            ++p;
        mode_t nRead = 0;
        int nDigits = 0;
        for (; *p >= '0' && *p <= '7' && nDigits < 4; ++p, ++nDigits)
            nRead = static_cast<mode_t>(nRead * 8 + static_cast<mode_t>(*p - '0'));
        if (nDigits > 0)
            nMask = nRead & 0777;
    }
    return nMask;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

COutputFile::~COutputFile()
{
    Abort();
}

bool COutputFile::IsOpenError(int nError)
{
    return nError != ENOSPC && nError != EDQUOT && nError != EFBIG && nError != EIO;
}

int COutputFile::Open(const char* pszPath)
{
    Abort();
    m_target.Reset();
    m_folder.Reset();
    m_bExists = false;
    m_nBorrowed = -1;
    m_mode = Mode::None;
    m_nWritten = 0;
    m_bSetMode = false;

    m_strPath = pszPath ? pszPath : "";
    // Opening these for writing fails the same way.
    if (m_strPath.empty())
        return ENOENT;
    if (m_strPath.back() == '/')
        return EISDIR;
    std::string::size_type nSlash = m_strPath.find_last_of('/');
    m_strName = nSlash == std::string::npos ? m_strPath : m_strPath.substr(nSlash + 1);

    int nError = OpenExistingForWriting(m_strPath.c_str(), m_target, m_targetStat);
    if (nError == ENOENT)
        return 0;
    if (nError == 0)
        nError = LockExclusive(m_target.Get());
    if (nError != 0) {
        m_target.Reset();
        return nError;
    }
    m_bExists = true;
    return 0;
}

void COutputFile::OpenDescriptor(int fd)
{
    Open(nullptr);
    m_strPath.clear();
    m_nBorrowed = fd;
}

int COutputFile::Begin()
{
    Abort();
    m_nWritten = 0;
    m_nFolderSyncError = 0;
    if (m_nBorrowed >= 0) {
        m_mode = Mode::Descriptor;
        return 0;
    }
    if (m_strPath.empty())
        return ENOENT;

    std::string::size_type nSlash = m_strPath.find_last_of('/');
    std::string strFolder = nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : m_strPath.substr(0, nSlash);
    int nFolder = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_bFolderSyncable = nFolder >= 0;
    if (nFolder < 0 && errno == EACCES)
        nFolder = ::open(strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return errno;
    m_folder.Reset(nFolder);

    struct stat entry;
    bool bEntry = ::fstatat(nFolder, m_strName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!m_bExists) {
        if (!bEntry || !S_ISLNK(entry.st_mode))
            return BeginReplace();
        // A symbolic link to nothing: create the file it names, as open(2)
        // would. The kernel gives it the creation mode.
        int fd = ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd < 0)
            return errno;
        m_target.Reset(fd);
        if (::fstat(fd, &m_targetStat) != 0)
            return errno;
        return BeginInPlace();
    }

    // Replace only a regular file that this name alone leads to.
    if (!S_ISREG(m_targetStat.st_mode) || !bEntry || !SameFile(entry, m_targetStat) || m_targetStat.st_nlink > 1)
        return BeginInPlace();
    int nError = BeginReplace();
    if (nError != 0 && IsOpenError(nError))
        return BeginInPlace();
    return nError;
}

int COutputFile::BeginReplace()
{
    if (int nError = CreateTemporary())
        return nError;
    if (m_bExists) {
        // The replacement keeps the owner, group and mode of the file.
        struct stat st;
        if (::fstat(m_temporary.Get(), &st) != 0) {
            int nError = errno;
            Abort();
            return nError;
        }
        if ((st.st_uid != m_targetStat.st_uid || st.st_gid != m_targetStat.st_gid) &&
            ::fchown(m_temporary.Get(), m_targetStat.st_uid, m_targetStat.st_gid) != 0) {
            int nError = errno;
            Abort();
            return nError;
        }
        m_nFinalMode = m_targetStat.st_mode & 07777;
    } else {
        m_nFinalMode = 0666 & ~CurrentUmask();
    }
    m_bSetMode = true;
    m_mode = Mode::Replace;
    TestHook("begun");
    return 0;
}

int COutputFile::BeginInPlace()
{
    int fd = m_target.Get();
    m_mode = Mode::InPlace;
    m_bSetMode = false;
    if (!S_ISREG(m_targetStat.st_mode)) {
        // A FIFO or a device: wait for the reader from here on.
        int nFlags = ::fcntl(fd, F_GETFL);
        if (nFlags >= 0)
            ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
        TestHook("begun");
        return 0;
    }
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return errno;
    TestHook("begun");
    return 0;
}

int COutputFile::Reserve(std::uint64_t nSize)
{
    int fd = m_mode == Mode::Replace ? m_temporary.Get() : m_mode == Mode::InPlace ? m_target.Get() : -1;
    if (fd < 0 || nSize == 0 || (m_mode == Mode::InPlace && !S_ISREG(m_targetStat.st_mode)))
        return 0;
    // File systems that cannot reserve go on without.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(nSize)) != 0 && !IsOpenError(errno))
        return errno;
    return 0;
}

int COutputFile::CreateTemporary()
{
#ifdef O_TMPFILE
    // A file without a name until Commit links it: nothing is left behind,
    // whatever ends the process. Linking it needs /proc (or the privilege
    // to link by descriptor).
    if (!s_bTestNamedTemporary && ::access("/proc/self/fd", X_OK) == 0) {
        int fd = ::openat(m_folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_temporary.Reset(fd);
            m_bAnonymous = true;
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
#endif
    for (int nTry = 0; nTry < 16; ++nTry) {
        std::string strName = TemporaryName(m_strName);
        int fd = ::openat(m_folder.Get(), strName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
            m_temporary.Reset(fd);
            m_strTempName = strName;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int COutputFile::LinkTemporary()
{
    auto link = [this](const std::string& strName) {
        if (::linkat(m_temporary.Get(), "", m_folder.Get(), strName.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno == EEXIST)
            return EEXIST;
        char szProc[64];
        std::snprintf(szProc, sizeof szProc, "/proc/self/fd/%d", m_temporary.Get());
        return ::linkat(AT_FDCWD, szProc, m_folder.Get(), strName.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    };
    // A new file appears under its own name at once, complete.
    if (!m_bExists) {
        int nError = link(m_strName);
        if (nError != EEXIST)
            return nError;
    }
    for (int nTry = 0; nTry < 16; ++nTry) {
        std::string strName = TemporaryName(m_strName);
        int nError = link(strName);
        if (nError == 0) {
            m_strTempName = strName;
            return 0;
        }
        if (nError != EEXIST)
            return nError;
    }
    return EEXIST;
}

int COutputFile::Write(const void* pData, std::size_t nBytes)
{
    int fd = m_mode == Mode::Replace      ? m_temporary.Get()
             : m_mode == Mode::InPlace    ? m_target.Get()
             : m_mode == Mode::Descriptor ? m_nBorrowed
                                          : -1;
    if (fd < 0)
        return EBADF;
    CSigPipeBlock block;
    const char* p = static_cast<const char*>(pData);
    while (nBytes > 0) {
        ssize_t n = ::write(fd, p, nBytes < (1u << 30) ? nBytes : (1u << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The caller's descriptor is non-blocking: wait until it
                // takes more.
                struct pollfd pfd = {fd, POLLOUT, 0};
                if (::poll(&pfd, 1, -1) < 0 && errno != EINTR)
                    return errno;
                continue;
            }
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        nBytes -= static_cast<std::size_t>(n);
        m_nWritten += static_cast<std::uint64_t>(n);
    }
    StartWriteback(fd);
    return 0;
}

// Commit's fsync waits for every byte to reach the disk. Starting the
// writeback of each few megabytes as soon as they are written lets the disk
// work while the rest is made, so that little is left for that wait. Only
// a hint: where the file system cannot, nothing changes.
void COutputFile::StartWriteback(int fd)
{
    const std::uint64_t kChunk = 4u << 20;
    if (m_mode == Mode::Descriptor || m_nWritten - m_nWritebackFrom < kChunk)
        return;
    ::sync_file_range(fd, static_cast<off_t>(m_nWritebackFrom), static_cast<off_t>(m_nWritten - m_nWritebackFrom),
                      SYNC_FILE_RANGE_WRITE);
    m_nWritebackFrom = m_nWritten;
}

int COutputFile::Commit()
{
    TestHook("written");
    switch (m_mode) {
    case Mode::None:
        return EBADF;
    case Mode::Descriptor:
        m_mode = Mode::None;
        return 0;
    case Mode::InPlace: {
        m_mode = Mode::None;
        if (!S_ISREG(m_targetStat.st_mode))
            return 0;
        int fd = m_target.Get();
        if (::ftruncate(fd, static_cast<off_t>(m_nWritten)) != 0 || ::fsync(fd) != 0)
            return errno;
        return 0;
    }
    case Mode::Replace:
        break;
    }

    int fd = m_temporary.Get();
    int nError = 0;
    if ((m_bSetMode && ::fchmod(fd, m_nFinalMode) != 0) || ::fsync(fd) != 0)
        nError = errno;
    if (nError == 0 && m_bAnonymous)
        nError = LinkTemporary();
    if (nError == 0 && !m_strTempName.empty()) {
        // The name must still lead to our file: another user of the folder
        // may have put something else there.
        struct stat mine, named;
        if (::fstat(fd, &mine) != 0 ||
            ::fstatat(m_folder.Get(), m_strTempName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(mine, named))
            nError = EEXIST;
        else if (::renameat(m_folder.Get(), m_strTempName.c_str(), m_folder.Get(), m_strName.c_str()) != 0)
            nError = errno;
        else
            m_strTempName.clear();
    }
    if (nError != 0) {
        Abort();
        return nError;
    }
    m_temporary.Reset();
    m_bAnonymous = false;
    m_mode = Mode::None;
    // The new name is in place; make it last. The file is complete under it
    // whatever happens here.
    if (m_bFolderSyncable && s_nTestFolderSyncError)
        m_nFolderSyncError = s_nTestFolderSyncError;
    else if (m_bFolderSyncable && ::fsync(m_folder.Get()) != 0 && errno != EINVAL)
        m_nFolderSyncError = errno;
    return 0;
}

void COutputFile::Abort()
{
    if (!m_strTempName.empty()) {
        ::unlinkat(m_folder.Get(), m_strTempName.c_str(), 0);
        m_strTempName.clear();
    }
    m_temporary.Reset();
    m_bAnonymous = false;
    if (m_mode == Mode::Replace)
        m_mode = Mode::None;
}
