/* Preloaded into the vellpdf command by a test: every fsync of a folder
 * fails with EIO, as on a disk that fails after the rename of a new file;
 * other descriptors are synced as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

int fsync(int fd)
{
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    int (*pfnNext)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (!pfnNext) {
        errno = ENOSYS;
        return -1;
    }
    return pfnNext(fd);
}
