#include <vellpdf/VellPDF.h>

int VellPDFCreateInstance(CIDPDF nClassId, CVellBaseClass** ppObject)
{
    if (!ppObject)
        return 0;
    CVellBaseClass* pObject = nullptr;
    switch (nClassId) {
    case CIDPDF_FILEWRITER:
        pObject = new CVellPDFFileWriter1();
        break;
    default:
        return 0;
    }
    *ppObject = pObject;
    return 1;
}
