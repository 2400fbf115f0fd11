// Prints the version of the installed headers, after checking that its parts
// make the string and that the library loaded says the same.
#include <cstdio>
#include <cstring>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>
#include <vellpdf/VellPDFVersion.h>

int main()
{
    char szParts[64];
    std::snprintf(szParts, sizeof szParts, "%d.%d.%d", VELLPDF_VERSION_MAJOR, VELLPDF_VERSION_MINOR,
                  VELLPDF_VERSION_PATCH);
    if (std::strcmp(szParts, VELLPDF_VERSION_STRING) != 0) {
        std::fprintf(stderr, "version parts %s, string %s\n", szParts, VELLPDF_VERSION_STRING);
        return 1;
    }
    if (std::strcmp(VellPDFToolsVersion(), VELLPDF_VERSION_STRING) != 0) {
        std::fprintf(stderr, "library %s, header %s\n", VellPDFToolsVersion(), VELLPDF_VERSION_STRING);
        return 1;
    }
    std::printf("%s\n", VELLPDF_VERSION_STRING);
    return 0;
}
