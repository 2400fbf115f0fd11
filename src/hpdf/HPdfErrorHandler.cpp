/*
 * Keeps one pending error per thread: the handler fills it, and HPdfThrowError empties it as it
 * throws.
 */
#include "hpdf/HPdfErrorHandler.h"

#include <cstdint>

#include "hpdf/HPdfException.h"

thread_local HPdfPendingError g_hpdfPendingError;

void HPdfErrorHandler(HPDF_STATUS nErrorNo, HPDF_STATUS nDetailNo, void*)
{
    // libharu may report follow-up errors for the same call; the first one
    // is the cause.
    if (!g_hpdfPendingError.bSet) {
        g_hpdfPendingError.bSet = true;
        g_hpdfPendingError.nErrorNo = nErrorNo;
        g_hpdfPendingError.nDetailNo = nDetailNo;
    }
}

void HPdfThrowError(HPDF_STATUS nStatus)
{
    // A recorded error replaces nStatus, which carries no detail number.
    HPDF_STATUS nErrorNo = nStatus;
    HPDF_STATUS nDetailNo = 0;
    if (g_hpdfPendingError.bSet) {
        nErrorNo = g_hpdfPendingError.nErrorNo;
        nDetailNo = g_hpdfPendingError.nDetailNo;
        // Cleared before the throw, or the next HPdfCheck on this thread would throw the same
        // error again.
        HPdfDiscardError();
    }
    throw new HPdfException(static_cast<uint32_t>(nErrorNo), static_cast<uint32_t>(nDetailNo));
}
