// FileStamp: what tells one version of a file from another without reading
// it: its device and inode, its type, its size, its modification time and the
// time its inode last changed (a rewrite, a rename over it, a change of
// owner or permissions), to the nanosecond. A file that is not there has the
// empty stamp.
#ifndef VELLPDF_FONTS_FILESTAMP_H
#define VELLPDF_FONTS_FILESTAMP_H

#include <sys/stat.h>

#include <cstdint>

struct FileStamp {
    uint64_t nDevice = 0;
    uint64_t nInode = 0;
    uint32_t nMode = 0;  // 0: no file
    int64_t nSize = 0;
    int64_t nModified = 0;  // nanoseconds
    int64_t nChanged = 0;

    static FileStamp Of(const struct stat& st)
    {
        FileStamp stamp;
        stamp.nDevice = static_cast<uint64_t>(st.st_dev);
        stamp.nInode = static_cast<uint64_t>(st.st_ino);
        stamp.nMode = static_cast<uint32_t>(st.st_mode & S_IFMT);
        stamp.nSize = static_cast<int64_t>(st.st_size);
        stamp.nModified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.nChanged = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        return stamp;
    }

    // The stamp of the file at the path (symbolic links followed); the empty
    // stamp when stat fails.
    static FileStamp OfPath(const char* pszPath)
    {
        struct stat st {};
        return ::stat(pszPath, &st) == 0 ? Of(st) : FileStamp();
    }

    bool IsFile() const { return nMode != 0; }

    bool operator==(const FileStamp& other) const
    {
        return nDevice == other.nDevice && nInode == other.nInode && nMode == other.nMode && nSize == other.nSize &&
               nModified == other.nModified && nChanged == other.nChanged;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

#endif
