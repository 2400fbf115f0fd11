// CFile: the file status query and the checked open that the output
// pre-check needs.
#ifndef VELLPDF_PLATFORM_CFILE_H
#define VELLPDF_PLATFORM_CFILE_H

#include <sys/types.h>

#include <ctime>

#include <vellpdf/Types.h>

struct CFileStatus {
    std::time_t m_mtime = 0;
    off_t m_size = 0;
    mode_t m_mode = 0;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        shareExclusive = 0x0010,
    };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile();

    // Status of the named file (following symbolic links); FALSE when there
    // is no such file or it cannot be examined.
    static BOOL GetStatus(const char* pszFileName, CFileStatus& rStatus);

    // Opens an existing file; it is neither created nor truncated. A
    // directory never opens. For writing, a file that carries no write
    // permission bit at all counts as read-only and fails even for a
    // privileged process. shareExclusive takes an exclusive lock, held until
    // Close, and fails without waiting when another open file holds a lock on
    // it (flock, POSIX or open-file record lock). Never blocks, also not on a
    // FIFO without a reader.
    BOOL Open(const char* pszFileName, UINT nOpenFlags);
    void Close();

private:
    int m_fd = -1;
};

#endif
