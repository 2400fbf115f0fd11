// Fuzz target: the whole write path over an arbitrary array of lines.
//
// The input is split at line feeds into print-data lines; its first byte
// chooses the colour mode, whether passwords are given, and whether the
// write is strict (and takes the first line for the title of the PDF too). The PDF goes to
// an anonymous memory file through the writer's descriptor output, emptied
// after each input: no path of the system is ever written.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include <vellpdf/CStringArray.h>

#include "render/CPDFWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0)
        return 0;
    uint8_t nFlags = pData[0];
    const char* p = reinterpret_cast<const char*>(pData + 1);
    const char* pEnd = reinterpret_cast<const char*>(pData + nSize);

    CStringArray lines;
    const char* pStart = p;
    for (; p < pEnd; ++p) {
        if (*p == '\n') {
            lines.Add(CString(pStart, static_cast<int>(p - pStart)));
            pStart = p + 1;
        }
    }
    lines.Add(CString(pStart, static_cast<int>(pEnd - pStart)));

    static const int s_fd = memfd_create("fuzz-output", MFD_CLOEXEC);
    if (s_fd < 0)
        return 0;
    WriteOptions options;
    options.nColorMode = nFlags & 1;
    options.nOutputDescriptor = s_fd;
    if (nFlags & 0x02) {
        options.bStrict = true;
        options.info.strTitle = lines[0].GetString();
    }
    WriteSecurity security;
    security.nPermission = nFlags & 0x3C;
    security.strOwnerPassword = (nFlags & 0x40) ? "owner" : "";
    security.strUserPassword = (nFlags & 0x80) ? "user" : "";
    CPDFWriter().Write(lines, "fuzz-output.pdf", security, options);
    if (ftruncate(s_fd, 0) != 0 || lseek(s_fd, 0, SEEK_SET) != 0)
        return 0;
    return 0;
}
