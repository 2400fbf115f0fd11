/*
 * Swaps a file's content in one step. Begin settles the real target and creates an empty temporary
 * beside it, the caller fills the file at GetWritePath, and Commit renames it over the target.
 * m_bTemporary tells whether such a temporary is still to be dealt with, and Commit, Abort and the
 * destructor go by it.
 */
#include "platform/CReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

std::atomic<unsigned> g_nTempCounter{0};

// The folder part of a path, with its trailing slash ("" for a bare name).
std::string FolderOf(const std::string& strPath)
{
    std::string::size_type n = strPath.find_last_of('/');
    return n == std::string::npos ? std::string() : strPath.substr(0, n + 1);
}

std::string NameOf(const std::string& strPath)
{
    std::string::size_type n = strPath.find_last_of('/');
    return n == std::string::npos ? strPath : strPath.substr(n + 1);
}

}  // namespace

CReplaceFile::~CReplaceFile()
{
    Abort();
}

int CReplaceFile::Begin(const char* pszTarget)
{
    Abort();
    m_strTarget = pszTarget ? pszTarget : "";
    m_bKeepMode = false;
    // Opening these for writing fails the same way.
    if (m_strTarget.empty())
        return ENOENT;
    if (m_strTarget.back() == '/')
        return EISDIR;

    struct stat st;
    // Renaming over a link would replace the link itself, so the path is resolved first; the
    // temporary then also lands in the real file's folder.
    if (::lstat(m_strTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* pszReal = ::realpath(m_strTarget.c_str(), nullptr)) {
            m_strTarget = pszReal;
            ::free(pszReal);
        }
    }
    if (::stat(m_strTarget.c_str(), &st) == 0) {
        // m_bTemporary stays false on this path, so Commit and Abort leave the target alone.
        if (!S_ISREG(st.st_mode)) {
            m_strWrite = m_strTarget;
            return 0;
        }
        m_bKeepMode = true;
        m_nMode = st.st_mode & 07777;
    }

    // A hidden name next to the target, unique in this process and, through
    // O_EXCL, among processes.
    std::string strPrefix = FolderOf(m_strTarget) + "." + NameOf(m_strTarget) + ".";
    for (int nTry = 0; nTry < 100; ++nTry) {
        char szSuffix[64];
        std::snprintf(szSuffix, sizeof szSuffix, "%ld-%u-%lx.tmp", static_cast<long>(::getpid()),
                      g_nTempCounter.fetch_add(1), static_cast<unsigned long>(::random()));
        std::string strTemp = strPrefix + szSuffix;
        // This only claims the name: the descriptor is closed at once and the content is written
        // through the path. Just EEXIST leads to another try.
        int fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_strWrite = strTemp;
            m_bTemporary = true;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int CReplaceFile::Commit()
{
    if (!m_bTemporary)
        return 0;
    // Set before the rename, since afterwards the target's name would show the temporary's own
    // mode for a moment.
    if (m_bKeepMode)
        ::chmod(m_strWrite.c_str(), m_nMode);
    if (::rename(m_strWrite.c_str(), m_strTarget.c_str()) != 0) {
        // Saved first, as the unlink in Abort may change errno.
        int nError = errno;
        Abort();
        return nError;
    }
    m_bTemporary = false;
    return 0;
}

void CReplaceFile::Abort()
{
    if (m_bTemporary) {
        ::unlink(m_strWrite.c_str());
        m_bTemporary = false;
    }
}
