#include "platform/CFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


CFile::~CFile()
{
    Close();
}

BOOL CFile::GetStatus(const char* pszFileName, CFileStatus& rStatus)
{
    struct stat st;
    if (!pszFileName || ::stat(pszFileName, &st) != 0)
        return FALSE;
    rStatus.m_mtime = st.st_mtime;
    rStatus.m_size = st.st_size;
    rStatus.m_mode = st.st_mode;
    return TRUE;
}

namespace {

// TRUE when another open file description holds a POSIX or open-file
// lock that conflicts with a write lock over the whole file.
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

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags)
{
    Close();
    if (!pszFileName)
        return FALSE;

    int access = O_RDONLY;
    if (nOpenFlags & modeReadWrite)
        access = O_RDWR;
    else if (nOpenFlags & modeWrite)
        access = O_WRONLY;
    bool writing = access != O_RDONLY;

    int fd = ::open(pszFileName, access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return FALSE;

    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (writing && (st.st_mode & 0222) == 0)) {
        ::close(fd);
        return FALSE;
    }

    if (nOpenFlags & shareExclusive) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || HasConflictingRecordLock(fd)) {
            ::close(fd);
            return FALSE;
        }
    }
    m_fd = fd;
    return TRUE;
}

void CFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
