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

// The kind of a drawing element, as GetElementType answers it.
enum VELLPDF_ELEMENTTYPE : int {
    VELLPDF_ELEMENTTYPE_LINE = 0,
    VELLPDF_ELEMENTTYPE_BOX = 1,
    VELLPDF_ELEMENTTYPE_TEXT = 2,
};

// Line widths of lines and box frames: 0.1 mm, 0.2 mm and 0.4 mm.
enum VELLPDF_LINEWIDTH : int {
    VELLPDF_LINEWIDTH_THIN = 0,
    VELLPDF_LINEWIDTH_MIDDLE = 1,
    VELLPDF_LINEWIDTH_THICK = 2,
};

// Paper of a page: A4 or A3, portrait (Y) or landscape (X).
enum VELLPDF_PAPERTYPE : int {
    VELLPDF_PAPERTYPE_A4Y = 0,
    VELLPDF_PAPERTYPE_A4X = 1,
    VELLPDF_PAPERTYPE_A3Y = 2,
    VELLPDF_PAPERTYPE_A3X = 3,
};

#endif
