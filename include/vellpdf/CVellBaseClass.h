// CVellBaseClass: reference counting and error information shared by every
// exported class.
//
// A new object holds one reference, owned by whoever created it. AddRef takes
// another; Release gives one up and destroys the object when the last one
// goes. A failing operation records what went wrong with SetVellErrorInfo;
// the caller reads it back with GetVellErrorInfo. A later failure overwrites
// the record; a success never clears it.
#ifndef VELLPDF_CVELLBASECLASS_H
#define VELLPDF_CVELLBASECLASS_H

#include <atomic>

#include "CString.h"
#include "Export.h"

struct VellErrorInfo {
    CString module;
    CString source;
    // The fixed report id of the report (29, 52, ...), as the table of
    // reports gives it; not a line of any source file.
    long line = 0;
    CString message;
    CString code;
};

class VELLPDF_API CVellBaseClass {
public:
    CVellBaseClass();
    // A copy starts with one reference of its own and the error information
    // of the source; the reference count is never copied.
    CVellBaseClass(const CVellBaseClass& other);
    CVellBaseClass& operator=(const CVellBaseClass& other);

    // Virtual slots, in order: destructor, AddRef, Release,
    // SetVellErrorInfo, ClearVellErrorInfo. The order is part of the binary
    // interface: code built against these headers calls each operation by
    // its slot, and the exported classes add theirs after these five, so a
    // new virtual operation may only go after the last one.
    virtual ~CVellBaseClass();
    virtual unsigned long AddRef();
    virtual unsigned long Release();

    const VellErrorInfo& GetVellErrorInfo() const { return m_errorInfo; }

protected:
    virtual void SetVellErrorInfo(const char* module, const char* source, long line, const char* message,
                                  const char* code);
    virtual void ClearVellErrorInfo();

private:
    std::atomic<unsigned long> m_nRefCount;
    VellErrorInfo m_errorInfo;
};

#endif
