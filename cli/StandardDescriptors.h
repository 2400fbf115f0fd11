// Standard input, output and error as the command found them at its start.
#ifndef VELLPDF_CLI_STANDARDDESCRIPTORS_H
#define VELLPDF_CLI_STANDARDDESCRIPTORS_H

namespace vellcli {

// Opens a stand-in on each of the descriptors 0, 1 and 2 that is closed, so
// that no file opened later becomes standard input, output or error, where
// reports would land in it: /dev/null, read-only, so that a write to a
// closed standard output or error fails (EBADF) instead of going nowhere.
// Call it first, before any other thread starts. False when that cannot be
// done.
bool OpenStandardDescriptors();

// Whether descriptor fd (0, 1 or 2) was closed at the start: then it holds
// only the stand-in, which is no input to read.
bool WasClosedAtStart(int fd);

}  // namespace vellcli

#endif
