// Class ids answered by VellPDFCreateInstance, and the enumerations of the
// interface.
#ifndef VELLPDF_CIDPDF_H
#define VELLPDF_CIDPDF_H

enum CIDPDF : int {
    CIDPDF_DOCUMENT = 1,
    CIDPDF_PAGE = 2,
    CIDPDF_LINE = 3,
    CIDPDF_BOX = 4,
    CIDPDF_TEXT = 5,
    CIDPDF_FILEWRITER = 6,
};

// Document permissions of an encrypted PDF. -1 leaves libharu's defaults;
// any other value is a bitwise or of the flags below.
enum VELLPDF_PERMISSION : int {
    VELLPDF_PERMISSION_DEFAULT = -1,
    VELLPDF_PERMISSION_READ = 0,
    VELLPDF_PERMISSION_PRINT = 4,
    VELLPDF_PERMISSION_EDIT_ALL = 8,
    VELLPDF_PERMISSION_COPY = 16,
    VELLPDF_PERMISSION_EDIT = 32,
};

inline VELLPDF_PERMISSION operator|(VELLPDF_PERMISSION a, VELLPDF_PERMISSION b)
{
    return static_cast<VELLPDF_PERMISSION>(static_cast<int>(a) | static_cast<int>(b));
}

#endif
