#include "platform/FileOpen.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <utility>

namespace {

// Opens pszPath with the common flags and fills st; a directory fails.
int OpenChecked(const char* pszPath, int nAccess, CFileDescriptor& fd, struct stat& st)
{
    fd.Reset();
    if (!pszPath || !*pszPath)
        return ENOENT;
    int nFd = ::open(pszPath, nAccess | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (nFd < 0)
        return errno;
    CFileDescriptor opened(nFd);
    if (::fstat(nFd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    fd = std::move(opened);
    return 0;
}

// True when another open file description holds a POSIX or open-file
// record lock that conflicts with a write lock over the whole file.
bool HasConflictingRecordLock(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace

int OpenExistingForWriting(const char* pszPath, CFileDescriptor& fd, struct stat& st)
{
    if (int nError = OpenChecked(pszPath, O_WRONLY, fd, st))
        return nError;
    if ((st.st_mode & 0222) == 0) {
        fd.Reset();
        return EACCES;
    }
    return 0;
}

int OpenForReading(const char* pszPath, CFileDescriptor& fd, struct stat& st)
{
    return OpenChecked(pszPath, O_RDONLY, fd, st);
}

int LockExclusive(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EINTR ? EWOULDBLOCK : errno;
    if (HasConflictingRecordLock(fd))
        return EWOULDBLOCK;
    return 0;
}
