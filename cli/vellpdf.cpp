// vellpdf: renders print-data files into PDF files, and checks them.
//
// A thin layer over the library: it reads and converts the input, hands the
// lines to the library's tools interface, and reports what the library says.
// It reads no record itself.
#include <cstdio>
#include <exception>
#include <string>

#include <vellpdf/VellPDFTools.h>

#include "CheckCommand.h"
#include "Options.h"
#include "RenderCommand.h"

int main(int argc, char** argv)
{
    using namespace vellcli;
    try {
        CliOptions options;
        std::string strError;
        switch (ParseCommandLine(argc, argv, options, strError)) {
        case CommandLine::Help:
            std::fputs(HelpText(), stdout);
            return kExitOk;
        case CommandLine::Version:
            std::printf("vellpdf %s (library %s)\n", VELLPDF_CLI_VERSION, VellPDFToolsVersion());
            return kExitOk;
        case CommandLine::UsageError:
            return UsageError(strError);
        case CommandLine::Run:
            break;
        }
        return options.strCommand == "render" ? RunRender(options) : RunCheck(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vellpdf: %s\n", e.what());
        return kExitFailed;
    }
}
