// vellpdf: renders a file of print-data lines into a PDF file.
//
// A thin layer over the exported file writer: it reads the lines, hands them
// over and reports the outcome.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include <vellpdf/VellPDF.h>

namespace {

const char* const kUsage =
    "usage: vellpdf render INPUT [-o OUTPUT] [--color]\n"
    "\n"
    "Renders INPUT, a file of tab-separated CP932 print-data lines, into a PDF\n"
    "file (default: INPUT with its extension replaced by .pdf).\n";

// OUTPUT for INPUT: the same name with .pdf in place of its extension.
std::string DefaultOutput(const std::string& strInput)
{
    std::string::size_type nSlash = strInput.find_last_of('/');
    std::string::size_type nDot = strInput.find_last_of('.');
    if (nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash))
        return strInput.substr(0, nDot) + ".pdf";
    return strInput + ".pdf";
}

// Reads the lines of a file; LF and CRLF line ends both work.
bool ReadLines(const std::string& strPath, CStringArray& lines)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        return false;
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        lines.Add(CString(strLine.data(), static_cast<int>(strLine.size())));
    }
    return !in.bad();
}

int Render(int argc, char** argv)
{
    std::string strInput, strOutput;
    int nColorMode = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            strOutput = argv[++i];
        } else if (std::strcmp(argv[i], "--color") == 0) {
            nColorMode = 1;
        } else if (argv[i][0] == '-' || !strInput.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            strInput = argv[i];
        }
    }
    if (strInput.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (strOutput.empty())
        strOutput = DefaultOutput(strInput);

    CStringArray lines;
    if (!ReadLines(strInput, lines)) {
        std::fprintf(stderr, "vellpdf: cannot read %s\n", strInput.c_str());
        return 1;
    }

    CVellBaseClass* pObject = nullptr;
    if (!VellPDFCreateInstance(CIDPDF_FILEWRITER, &pObject))
        return 1;
    auto* pWriter = static_cast<CVellPDFFileWriter1*>(pObject);
    int nOk = pWriter->Write(nColorMode, strOutput.c_str(), lines, VELLPDF_PERMISSION_DEFAULT, "", "");
    int nExit = 0;
    if (nOk) {
        std::printf("%s\n", strOutput.c_str());
    } else {
        std::fprintf(stderr, "vellpdf: %s (%s)\n", pWriter->GetVellErrorInfo().code.GetString(), strOutput.c_str());
        nExit = 1;
    }
    pWriter->Release();
    return nExit;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0)
        return Render(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
