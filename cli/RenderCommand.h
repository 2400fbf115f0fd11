// vellpdf render: one PDF file for each input.
#ifndef VELLPDF_CLI_RENDERCOMMAND_H
#define VELLPDF_CLI_RENDERCOMMAND_H

#include <string>

#include "Options.h"

namespace vellcli {

// The PDF name for an input: its extension replaced by .pdf, or .pdf added
// when it has none.
std::string PdfNameFor(const std::string& strInput);

// Runs the render command; returns the exit status.
int RunRender(const CliOptions& options);

}  // namespace vellcli

#endif
