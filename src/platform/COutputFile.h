// COutputFile: the one place that creates, writes or replaces the output.
//
// The output is named by a path, opened as given so that the kernel's rules
// on symbolic links and permissions apply, and from then on reached only
// through descriptors of our own, never through a name opened again.
//
// Open (the pre-check) opens an existing output for writing, neither
// creating nor truncating it, and locks it; the lock lasts until the object
// goes. Begin decides how the content reaches the output:
// - replace: the content goes to a temporary file in the output's folder
//   (mode 0600, an unpredictable name, O_TMPFILE where the file system has
//   it), which Commit gives the final mode and owner, syncs, and renames
//   over the output; the folder is synced after the rename. An existing
//   output keeps its content until then. A failure of that last sync fails
//   nothing (the new file is complete under its name by then): Commit
//   succeeds, and FolderSyncError tells it.
// - in place: when replacing is not what the caller could do or would want:
//   the output is not a regular file (a FIFO, a device), the name is a
//   symbolic link or another name of the file (hard links), the folder
//   cannot take a temporary file, or the output's owner and group cannot be
//   kept. The content is written over the old one from its start; the
//   caller must have it complete before the first Write, and reserves its
//   size first (Reserve), so a full disk fails before a byte changes.
// - a descriptor given by the caller (standard output): written from its
//   current position, left open.
// Every write is checked; any failure fails the save, and the temporary file
// is removed on every failure path. SIGPIPE is blocked on the writing thread
// while it writes (a reader that goes away gives EPIPE, not the signal);
// the process's signal handlers are never changed.
#ifndef VELLPDF_PLATFORM_COUTPUTFILE_H
#define VELLPDF_PLATFORM_COUTPUTFILE_H

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileDescriptor.h"

class COutputFile {
public:
    COutputFile() = default;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;
    // Removes a temporary file that was not committed.
    ~COutputFile();

    // The pre-check: 0 when pszPath may be written. An existing file is
    // opened for writing and locked: read-only (no write bit at all),
    // locked elsewhere, a directory, a FIFO without a reader, a symbolic
    // link loop or a permission the kernel refuses fail with their errno
    // value. A missing file passes; its folder is checked by Begin.
    int Open(const char* pszPath);
    // Makes the output the caller's open descriptor fd instead (not owned).
    void OpenDescriptor(int fd);

    // Prepares the writing: decides between replacing and writing in place
    // and creates the temporary file. Returns 0 or the errno value;
    // IsOpenError tells whether it means the output could not be opened or
    // created (rather than written).
    int Begin();
    // Reserves room for nSize bytes where the file system can, so that a
    // full disk fails here, before an old content changes. 0 or the errno.
    int Reserve(std::uint64_t nSize);
    // True once Begin has chosen to write the output in place (or into the
    // caller's descriptor): the content must then be complete before the
    // first Write.
    bool WritesInPlace() const { return m_mode != Mode::Replace; }

    // Writes all nBytes; 0 or the errno value (a short write is EIO).
    int Write(const void* pData, std::size_t nBytes);
    // Finishes the output: syncs it, gives a replacement its mode and owner
    // and renames it over the output, syncs the folder. 0 or the errno.
    int Commit();
    // After a Commit that succeeded: the errno value of the folder's sync
    // after the rename when it failed (the new file is there, complete and
    // synced, but its name may not survive a crash), else 0.
    int FolderSyncError() const { return m_nFolderSyncError; }
    // Gives a replacement up: the temporary file is removed, the output
    // stays as it was.
    void Abort();

    // Whether errno value nError, returned by Open or Begin, means the output
    // could not be opened or created; write failures (a full disk, an I/O
    // error) answer false.
    static bool IsOpenError(int nError);

    // Test seam: called with a step name ("begun", "written") between the
    // steps of a save; null in normal use.
    static void (*s_pfnTestHook)(const char* pszStep);
    // Test seam: true makes every temporary file a named one, as on file
    // systems without O_TMPFILE.
    static bool s_bTestNamedTemporary;
    // Test seam: when not 0, the folder's sync after the rename fails with
    // this errno value.
    static int s_nTestFolderSyncError;

private:
    enum class Mode { None, Replace, InPlace, Descriptor };

    int BeginReplace();
    int BeginInPlace();
    int CreateTemporary();
    void StartWriteback(int fd);
    int LinkTemporary();

    std::string m_strPath;
    std::string m_strName;     // the last component of the path
    CFileDescriptor m_target;  // the existing output, from Open
    struct stat m_targetStat {};
    bool m_bExists = false;
    CFileDescriptor m_folder;
    bool m_bFolderSyncable = false;
    int m_nFolderSyncError = 0;
    CFileDescriptor m_temporary;
    bool m_bAnonymous = false;  // O_TMPFILE: no name until Commit
    std::string m_strTempName;  // the temporary's name while it has one
    int m_nBorrowed = -1;
    Mode m_mode = Mode::None;
    mode_t m_nFinalMode = 0;
    bool m_bSetMode = false;
    std::uint64_t m_nWritten = 0;
    // Where the bytes start whose writeback is not yet started.
    std::uint64_t m_nWritebackFrom = 0;
};

#endif
