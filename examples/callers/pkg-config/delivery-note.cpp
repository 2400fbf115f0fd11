// A caller of the installed library, built through pkg-config (see the
// Makefile): writes a one-page delivery note through the file writer.
#include <cstdio>

#include <vellpdf/VellPDF.h>

int main(int argc, char** argv)
{
    const char* pszOutput = argc > 1 ? argv[1] : "delivery-note.pdf";

    // Print-data lines are CP932: "\x81\xa1" is ■, "\x81\x9f" is ◆.
    CStringArray lines;
    lines.Add("\x81\xa1"
              "Document\tNONE");
    // ■Page A4Y 2970 2100 納品書
    lines.Add("\x81\xa1"
              "Page\tA4Y\t2970\t2100\t\x94\x5b\x95\x69\x8f\x91");
    // ◆String ＭＳ ゴシック ... 納品書: 8 mm high, 20 mm from the left, 20 mm from the top
    lines.Add("\x81\x9f"
              "String\t\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\t128\tPRN_FIX_FONT\t800\tPRN_HIGH"
              "\t100\t100\tPRN_HORIZONTAL\t400\t0\t2000\t2000\t\x94\x5b\x95\x69\x8f\x91");
    // ◆Box around the title, frame only
    lines.Add("\x81\x9f"
              "Box\t1800\t1800\t19000\t3200\tPRN_SOLID\tPRN_MIDDLE\t0\t0\t0");
    // ◆Line under it
    lines.Add("\x81\x9f"
              "Line\t1800\t3600\t19000\t3600\tPRN_DOUBLE\tPRN_THIN\t0");

    CVellBaseClass* pObject = nullptr;
    if (!VellPDFCreateInstance(CIDPDF_FILEWRITER, &pObject))
        return 1;
    auto* pWriter = static_cast<CVellPDFFileWriter1*>(pObject);
    int nOk = pWriter->Write(0, pszOutput, lines, VELLPDF_PERMISSION_DEFAULT, "", "");
    if (nOk)
        std::printf("%s\n", pszOutput);
    else
        std::fprintf(stderr, "write failed: %s\n", pWriter->GetVellErrorInfo().code.GetString());
    pWriter->Release();
    return nOk ? 0 : 1;
}
