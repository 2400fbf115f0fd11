/*
 * Wraps a descriptor that moves into m_fd only once the open and any requested lock have both
 * succeeded.
 */
#include "platform/CFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileOpen.h"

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

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags)
{
    // The earlier file is given up first, so a failed Open leaves this object closed.
    Close();
    CFileDescriptor fd;
    struct stat st;
    int nError =
        (nOpenFlags & modeWrite) ? OpenExistingForWriting(pszFileName, fd, st) : OpenForReading(pszFileName, fd, st);
    if (nError != 0)
        return FALSE;
    if ((nOpenFlags & shareExclusive) && LockExclusive(fd.Get()) != 0)
        return FALSE;
    m_fd = fd.Release();
    return TRUE;
}

void CFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a repeated Close, such as the destructor's, harmless to a descriptor number reused
        // since.
        m_fd = -1;
    }
}
