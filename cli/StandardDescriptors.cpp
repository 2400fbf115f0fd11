#include "StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vellcli {

namespace {

// Bit fd set for each standard descriptor that was closed; written before
// any other thread starts, only read afterwards.
unsigned g_nClosedAtStart = 0;

}  // namespace

bool OpenStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        g_nClosedAtStart |= 1u << fd;
        // The lower ones are open: this is the lowest free descriptor.
        int nOpened = ::open("/dev/null", O_RDONLY);
        if (nOpened != fd) {
            if (nOpened >= 0)
                ::close(nOpened);
            return false;
        }
    }
    return true;
}

bool WasClosedAtStart(int fd)
{
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && (g_nClosedAtStart & (1u << fd)) != 0;
}

}  // namespace vellcli
