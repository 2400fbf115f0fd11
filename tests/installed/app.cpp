// A caller of the installed library: writes four pages with bookmarks into
// an encrypted PDF through the file writer.
#include <cstdio>

#include <vellpdf/VellPDF.h>

// Exits with 2 for a wrong argument count, 1 when the writer cannot be created or the write fails,
// and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: app OUTPUT.pdf\n");
        return 2;
    }
    CStringArray lines;
    // The literal is split because a hex escape takes in all hex digits that follow it, and the D
    // of Document is one.
    lines.Add("\x81\xa1"
              "Document\tOUTLINE");
    lines.Add("\x81\xa1"
              "Page\tA4Y\t2970\t2100\tA4 portrait");
    lines.Add("\x81\xa1"
              "Page\tA4X\t2100\t2970\tA4 landscape");
    lines.Add("\x81\xa1"
              "Page\tA3Y\t4200\t2970\tA3 portrait");
    lines.Add("\x81\xa1"
              "Page\tA3X\t2970\t4200\tA3 landscape");

    CVellBaseClass* p = nullptr;
    if (!VellPDFCreateInstance(CIDPDF_FILEWRITER, &p))
        return 1;
    auto* writer = static_cast<CVellPDFFileWriter1*>(p);
    int ok = writer->Write(1, argv[1], lines, VELLPDF_PERMISSION_PRINT | VELLPDF_PERMISSION_COPY, "owner", "");
    if (!ok)
        std::fprintf(stderr, "write failed: %s line %ld\n", writer->GetVellErrorInfo().code.GetString(),
                     writer->GetVellErrorInfo().line);
    // Released only after the message above, which reads the error information held by the writer.
    writer->Release();
    return ok ? 0 : 1;
}
