// The rules by which the library opens files it is named: the output file
// and the files records name. Every descriptor is opened with O_CLOEXEC and
// O_NOCTTY and without blocking (a FIFO without a peer never hangs the
// open). Paths are handed to the kernel as given, so that its rules on
// symbolic links (fs.protected_symlinks), FIFOs and regular files in sticky
// folders and on permissions decide; nothing is resolved in user space.
// Every function returns 0 or the errno value of the failure.
#ifndef VELLPDF_PLATFORM_FILEOPEN_H
#define VELLPDF_PLATFORM_FILEOPEN_H

#include <sys/stat.h>

#include "platform/FileDescriptor.h"

// Opens an existing file for writing, neither creating nor truncating it,
// and fills st from the descriptor. A directory fails with EISDIR; a file
// that carries no write permission bit at all fails with EACCES even for a
// privileged process (root passes every permission check, yet such a file is
// meant to be read-only). A FIFO without a reader fails with ENXIO. The
// descriptor is left non-blocking.
int OpenExistingForWriting(const char* pszPath, CFileDescriptor& fd, struct stat& st);

// Opens a file for reading and fills st from the descriptor. A directory
// fails with EISDIR; other kinds of file open (the caller decides whether
// it wants more than a regular file). The descriptor is left non-blocking.
int OpenForReading(const char* pszPath, CFileDescriptor& fd, struct stat& st);

// Takes an exclusive lock on the whole file without waiting: EWOULDBLOCK when
// another open file holds a flock, POSIX or open-file record lock on it. The
// lock lasts as long as the descriptor.
int LockExclusive(int fd);

#endif
