// VellPDF: writes PDF files of business forms, with Japanese text, from
// print-data lines or from documents built through the exported objects.
//
// This is the one header a caller includes.
#ifndef VELLPDF_VELLPDF_H
#define VELLPDF_VELLPDF_H

#include "CArray.h"
#include "CException.h"
#include "CIDPDF.h"
#include "CLPVell.h"
#include "CObject.h"
#include "CSize.h"
#include "CString.h"
#include "CStringArray.h"
#include "CVellBaseClass.h"
#include "CVellPDFBox1.h"
#include "CVellPDFDocument1.h"
#include "CVellPDFElement1.h"
#include "CVellPDFFileWriter1.h"
#include "CVellPDFLine1.h"
#include "CVellPDFPage1.h"
#include "CVellPDFText1.h"
#include "Export.h"
#include "Types.h"
// Made by the build from the project's version, beside the other headers
// once installed.
#include <vellpdf/VellPDFVersion.h>

// Creates an object of the class that nClassId names and stores it in
// *ppObject with one reference, which the caller gives up with Release().
// Returns 1, or 0 (leaving *ppObject as it was) for an id that names no class.
VELLPDF_API int VellPDFCreateInstance(CIDPDF nClassId, CVellBaseClass** ppObject);

#endif
