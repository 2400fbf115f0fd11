// Basic types shared by the VellPDF interface.
#ifndef VELLPDF_TYPES_H
#define VELLPDF_TYPES_H

#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned int UINT;
typedef std::intptr_t INT_PTR;

#endif
