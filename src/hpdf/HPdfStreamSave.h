// HPdfSaveToCallback: libharu's save, with every byte handed to a function
// of ours as libharu produces it.
#ifndef VELLPDF_HPDF_HPDFSTREAMSAVE_H
#define VELLPDF_HPDF_HPDFSTREAMSAVE_H

#include <hpdf.h>

// Takes nBytes from libharu; returns false to stop the save.
typedef bool (*HPdfWriteFn)(void* pContext, const HPDF_BYTE* pData, HPDF_UINT nBytes);

// Saves hDoc through pfnWrite and returns true with libharu's status in
// nStatus. Returns false, having done nothing, when the libharu in the
// process is not the version whose structures this relies on; the caller
// then saves through libharu's memory stream. A write that pfnWrite refused
// does not show in nStatus: the caller keeps its own record of it.
bool HPdfSaveToCallback(HPDF_Doc hDoc, HPdfWriteFn pfnWrite, void* pContext, HPDF_STATUS& nStatus);

#endif
