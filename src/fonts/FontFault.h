// Why a font file for embedding cannot be used, and the exception that
// carries it out of a write.
#ifndef VELLPDF_FONTS_FONTFAULT_H
#define VELLPDF_FONTS_FONTFAULT_H

#include "platform/CReasonException.h"

enum class FontFault {
    CannotOpen,   // open, fstat or read failed (a missing file, a directory, no permission)
    NotFound,     // fontconfig knows no font of the family asked for
    NotFont,      // not a regular file, too large, or no TrueType font in it
    Unsupported,  // a font that cannot be embedded: no Japanese glyphs, or this libharu
};

// Thrown as a pointer, like every exception of the library. The reason is a
// short English text for diagnostics ("font file cannot be opened: x.ttf:
// No such file or directory").
class CFontException : public CReasonException {
    VELL_DECLARE_DYNAMIC(CFontException)
public:
    // nErrno: the errno value of CannotOpen, 0 otherwise.
    CFontException(FontFault fault, const char* pszReason, int nErrno = 0);
    ~CFontException() override;

    FontFault GetFault() const { return m_fault; }

private:
    FontFault m_fault;
};

#endif
