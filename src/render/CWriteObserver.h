// CWriteObserver: hears what CPDFWriter::Write does with each line.
//
// Optional; a writer without an observer does no extra work.
#ifndef VELLPDF_RENDER_CWRITEOBSERVER_H
#define VELLPDF_RENDER_CWRITEOBSERVER_H

#include <vellpdf/Types.h>

#include "render/RecordFault.h"

class CWriteObserver {
public:
    virtual ~CWriteObserver() = default;

    // Line nLine (zero-based) was dropped for the given reason.
    virtual void OnLineDropped(INT_PTR nLine, RecordFault fault) = 0;
};

#endif
