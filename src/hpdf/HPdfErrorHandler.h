// The error path from libharu to HPdfException.
//
// libharu reports an error by calling the handler of the document. Throwing
// from there would unwind through libharu's C frames and skip its clean-up
// (an open stream of a file being read or written would never be closed), so
// the handler only records the first error of the thread, and every wrapper
// calls HPdfCheck right after its libharu call returns: a recorded error, or
// a failing status that libharu returned without calling the handler, is
// thrown there as an HPdfException pointer.
#ifndef VELLPDF_HPDF_HPDFERRORHANDLER_H
#define VELLPDF_HPDF_HPDFERRORHANDLER_H

#include <hpdf.h>

struct HPdfPendingError {
    bool bSet = false;
    HPDF_STATUS nErrorNo = 0;
    HPDF_STATUS nDetailNo = 0;
};

extern thread_local HPdfPendingError g_hpdfPendingError;

// The handler installed on every libharu document.
void HPdfErrorHandler(HPDF_STATUS nErrorNo, HPDF_STATUS nDetailNo, void* pUserData);

// Throws the recorded error, or nStatus when it is a failure.
[[noreturn]] void HPdfThrowError(HPDF_STATUS nStatus);

inline void HPdfCheck(HPDF_STATUS nStatus = HPDF_OK)
{
    if (__builtin_expect(g_hpdfPendingError.bSet || nStatus != HPDF_OK, 0))
        HPdfThrowError(nStatus);
}

// Forgets an error recorded outside any wrapper call (document creation and
// freeing).
inline void HPdfDiscardError()
{
    g_hpdfPendingError = HPdfPendingError();
}

#endif
