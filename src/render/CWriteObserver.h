// CWriteObserver: hears what CPDFWriter::Write does with each line.
//
// Optional; a writer without an observer does no extra work. Every call runs
// on the writing thread, inside Write. Line indexes are zero-based positions
// in the array of lines.
#ifndef VELLPDF_RENDER_CWRITEOBSERVER_H
#define VELLPDF_RENDER_CWRITEOBSERVER_H

#include <cstdint>

#include <vellpdf/Types.h>

#include "render/RecordFault.h"

class CWriteObserver {
public:
    virtual ~CWriteObserver() = default;

    // Line nLine (zero-based) was dropped for the given reason; for
    // RecordFault::TitleTooLong only its bookmark was, and the page is kept;
    // in a strict write also a line that is kept but not read as written
    // (RecordFault::FieldLayout and after).
    virtual void OnLineDropped(INT_PTR nLine, RecordFault fault) = 0;
    // nRead of the nTotal lines have been read; heard before every line
    // and once all are read.
    virtual void OnLinesRead(INT_PTR nRead, INT_PTR nTotal)
    {
        (void)nRead;
        (void)nTotal;
    }
    // nDrawn of the nTotal pages have been drawn, each with its drawing items;
    // heard with 0 before the first is drawn, once the pages are counted
    // and the output is open.
    virtual void OnPageDrawn(INT_PTR nDrawn, INT_PTR nTotal)
    {
        (void)nDrawn;
        (void)nTotal;
    }
    // The write failed. nLine is the line whose item was being added or
    // drawn when it failed, or -1 when no item was (the output check, the
    // passwords, saving the file). nErrorNo and nDetailNo are libharu's
    // numbers, both 0 when the failure was not libharu's.
    virtual void OnWriteFailed(INT_PTR nLine, uint32_t nErrorNo, uint32_t nDetailNo)
    {
        (void)nLine;
        (void)nErrorNo;
        (void)nDetailNo;
    }
    // Asked after every line read and every page drawn (the 0 before the
    // first page too): true ends the write
    // at once as a failure (nothing is written, no temporary file stays).
    virtual bool ShouldStop() { return false; }
};

// Thrown inside the writer when its observer asks it to stop.
struct WriteStopped {};

#endif
