// vellpdf check: what the renderer would drop or fail on, for each input.
#ifndef VELLPDF_CLI_CHECKCOMMAND_H
#define VELLPDF_CLI_CHECKCOMMAND_H

#include "Options.h"

namespace vellcli {

// Runs the check command; returns the exit status.
int RunCheck(const CliOptions& options);

}  // namespace vellcli

#endif
