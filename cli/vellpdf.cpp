// vellpdf: renders print-data files into PDF files, and checks them.
//
// A thin layer over the library: it reads and converts the input, hands the
// lines to the library's tools interface, and reports what the library says.
// It reads no record itself.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <vellpdf/VellPDFTools.h>
#include <vellpdf/VellPDFVersion.h>

#include "CheckCommand.h"
#include "Console.h"
#include "InputFile.h"
#include "Metadata.h"
#include "Options.h"
#include "RenderCommand.h"
#include "StandardDescriptors.h"
#include "Stop.h"

namespace {

int Run(int argc, char** argv)
{
    using namespace vellcli;
    CliOptions options;
    std::string strError;
    switch (ParseCommandLine(argc, argv, options, strError)) {
    case CommandLine::Help:
        std::fputs(HelpText(), stdout);
        return kExitOk;
    case CommandLine::Version:
        std::printf("vellpdf %s (library %s)\n", VELLPDF_VERSION_STRING, VellPDFToolsVersion());
        return kExitOk;
    case CommandLine::UsageError:
        return UsageError(strError);
    case CommandLine::Run:
        break;
    }
    // The inputs that the lists name join those of the command line.
    for (const std::string& strList : options.inputLists) {
        if (!ReadNameList(strList, kMostInputs, options.inputs, strError))
            return StopRequested() ? kExitFailed : UsageError(strError);
    }
    if (!CheckInputs(options, strError) || !PrepareDocumentInfo(options, strError))
        return UsageError(strError);
    return options.strCommand == "render" ? RunRender(options) : RunCheck(options);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace vellcli;
    if (!OpenStandardDescriptors())
        return kExitFailed;
    // A reader of stdout that goes away gives EPIPE, which ends the command
    // as any failed write does, cleaning up, instead of killing it.
    std::signal(SIGPIPE, SIG_IGN);

    int nStatus = kExitFailed;
    try {
        CSignalWatch watch;
        nStatus = Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vellpdf: %s\n", e.what());
        nStatus = kExitFailed;
    }
    int nErrno = 0;
    if (!CloseStdout(nErrno)) {
        std::fprintf(stderr, "vellpdf: cannot write to standard output: %s\n", std::strerror(nErrno));
        if (nStatus == kExitOk)
            nStatus = kExitFailed;
    }
    if (int nSignal = CSignalWatch::Signal())
        return 128 + nSignal;
    return nStatus;
}
