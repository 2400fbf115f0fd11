// A caller of the installed library, built through find_package(VellPDF):
// writes a PDF through the tools interface, which also says which lines the
// renderer dropped and why, and where a failed write stopped.
#include <cstdio>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>

int main(int argc, char** argv)
{
    const char* pszOutput = argc > 1 ? argv[1] : "check-and-write.pdf";

    CStringArray lines;  // CP932: "\x81\xa1" is ■, "\x81\x9f" is ◆
    lines.Add("\x81\xa1"
              "Document\tOUTLINE");
    lines.Add("\x81\xa1"
              "Page\tA4Y\t2970\t2100\tSummary");
    lines.Add("\x81\x9f"
              "Box\t2000\t2000\t19000\t6000\tPRN_SOLID\tPRN_THIN\t0\t0\t20");
    lines.Add("\x81\xa1"
              "Page\tA4X\t2100");  // one field short: dropped
    lines.Add("\x81\xa1"
              "Page\tA4X\t2100\t2970\tDetails");

    VellPDFToolsObserver observer;
    observer.pfnLineDropped = [](void*, long nLineIndex, const char* pszReason) {
        std::fprintf(stderr, "line %ld dropped: %s\n", nLineIndex + 1, pszReason);
    };
    VellPDFToolsResult result;
    VellPDFToolsWrite(1, pszOutput, lines, VELLPDF_PERMISSION_DEFAULT, "", "", &observer, &result);
    if (!result.nWritten) {
        const char* pszName = VellPDFToolsErrorName(result.nErrorNo);
        std::fprintf(stderr, "%s: libharu error 0x%04lX %s at line %ld\n", result.pszCode, result.nErrorNo,
                     pszName ? pszName : "", result.nFailedLineIndex + 1);
        return 1;
    }
    std::printf("%s (VellPDF %s)\n", pszOutput, VellPDFToolsVersion());
    return 0;
}
