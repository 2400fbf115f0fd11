/*
 * Creates an object of an exported class from its class id and hands it out through a base class
 * pointer.
 */
#include <vellpdf/VellPDF.h>

int VellPDFCreateInstance(CIDPDF nClassId, CVellBaseClass** ppObject)
{
    if (!ppObject)
        return 0;
    CVellBaseClass* pObject = nullptr;
    switch (nClassId) {
    case CIDPDF_DOCUMENT:
        pObject = new CVellPDFDocument1();
        break;
    case CIDPDF_PAGE:
        pObject = new CVellPDFPage1();
        break;
    case CIDPDF_LINE:
        pObject = new CVellPDFLine1();
        break;
    case CIDPDF_BOX:
        pObject = new CVellPDFBox1();
        break;
    case CIDPDF_TEXT:
        pObject = new CVellPDFText1();
        break;
    case CIDPDF_FILEWRITER:
        pObject = new CVellPDFFileWriter1();
        break;
    // An unknown id creates nothing and leaves *ppObject as it was, so callers must go by the
    // return value.
    default:
        return 0;
    }
    *ppObject = pObject;
    return 1;
}
