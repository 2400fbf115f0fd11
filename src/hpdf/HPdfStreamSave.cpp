#include "hpdf/HPdfStreamSave.h"

#include <cstring>

// libharu 2.3.0 saves into the stream in HPDF_Doc_Rec::stream (hpdf_doc.h)
// when HPDF_SaveToStream finds one there, and only creates its memory stream
// when it is null; a stream of another type is written as it is
// (HPDF_MemStream_FreeData leaves it alone). This puts a callback writer
// (HPDF_CallbackWriter_New, hpdf_streams.h; its HPDF_Stream_Rec::attr is the
// user data) there for one save and takes it away again. Used only when the
// libharu loaded at run time is the version compiled against, 2.3.0.
#if defined(HPDF_VERSION_ID) && HPDF_VERSION_ID == 20300 && !defined(HPDF_SHARED)
#include <hpdf_doc.h>
#include <hpdf_streams.h>
#define VELLPDF_STREAM_SAVE 1
#endif

namespace {

#ifdef VELLPDF_STREAM_SAVE
struct CallbackTarget {
    HPdfWriteFn pfnWrite;
    void* pContext;
};

HPDF_STATUS WriteToCallback(HPDF_Stream stream, const HPDF_BYTE* pData, HPDF_UINT nBytes)
{
    auto* pTarget = static_cast<CallbackTarget*>(stream->attr);
    return pTarget->pfnWrite(pTarget->pContext, pData, nBytes) ? HPDF_OK : HPDF_FILE_IO_ERROR;
}
#endif

}  // namespace

bool HPdfSaveToCallback(HPDF_Doc hDoc, HPdfWriteFn pfnWrite, void* pContext, HPDF_STATUS& nStatus)
{
#ifdef VELLPDF_STREAM_SAVE
    static const bool s_bKnownLayout = std::strcmp(HPDF_GetVersion(), HPDF_VERSION_TEXT) == 0;
    if (!s_bKnownLayout || !HPDF_HasDoc(hDoc) || hDoc->stream)
        return false;
    CallbackTarget target{pfnWrite, pContext};
    HPDF_Stream stream = HPDF_CallbackWriter_New(hDoc->mmgr, &WriteToCallback, &target);
    if (!stream) {
        nStatus = HPDF_GetError(hDoc);
        return true;
    }
    hDoc->stream = stream;
    nStatus = HPDF_SaveToStream(hDoc);
    hDoc->stream = nullptr;
    HPDF_Stream_Free(stream);
    return true;
#else
    (void)hDoc;
    (void)pfnWrite;
    (void)pContext;
    (void)nStatus;
    return false;
#endif
}
