// CReplaceFile: replaces a file atomically.
//
// The new content is written under a temporary name in the target's folder
// and renamed over the target only when it is complete; until then an
// existing target keeps its content, and on failure the temporary file is
// removed. The replacement keeps an existing target's permission bits; a
// new file gets the usual creation mode (0666 less the umask). A symbolic
// link is followed: the file it points to is replaced. A target that exists
// and is not a regular file (a device such as /dev/null, a FIFO) is written
// in place instead, since renaming over it would remove it.
#ifndef VELLPDF_PLATFORM_CREPLACEFILE_H
#define VELLPDF_PLATFORM_CREPLACEFILE_H

#include <sys/types.h>

#include <string>

class CReplaceFile {
public:
    CReplaceFile() = default;
    CReplaceFile(const CReplaceFile&) = delete;
    CReplaceFile& operator=(const CReplaceFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~CReplaceFile();

    // Prepares to replace pszTarget: creates the (empty) temporary file.
    // Returns 0, or the errno value why it cannot be created.
    int Begin(const char* pszTarget);
    // The path to write the new content to.
    const char* GetWritePath() const { return m_strWrite.c_str(); }
    // Puts the written file in place of the target. Returns 0 or an errno
    // value; on failure the temporary file is removed and the target kept.
    int Commit();
    // Removes the temporary file; the target stays as it was.
    void Abort();

private:
    std::string m_strTarget;  // the file to replace, symbolic links followed
    std::string m_strWrite;   // where the content goes
    bool m_bTemporary = false;
    bool m_bKeepMode = false;
    mode_t m_nMode = 0;
};

#endif
