// Where the passwords of an encrypted PDF come from: files named by options,
// or environment variables; never the command line.
#ifndef VELLPDF_CLI_PASSWORDS_H
#define VELLPDF_CLI_PASSWORDS_H

#include <cstddef>
#include <string>

#include <vellpdf/CString.h>

#include "Options.h"

namespace vellcli {

// A password file holds at most this many bytes.
const std::size_t kMaxPasswordFileBytes = 4096;

// The passwords of one run, handed to the library as they are. While they
// are held the process cannot be dumped (no core file, no ptrace by other
// processes of the user); they are overwritten when the object goes.
struct Passwords {
    Passwords() = default;
    ~Passwords();
    Passwords(const Passwords&) = delete;
    Passwords& operator=(const Passwords&) = delete;

    CString strOwner;
    CString strUser;
    int nDumpableBefore = -1;  // set when GetPasswords made the process undumpable
};

// Each password is the first line of its file (--owner-password-file,
// --user-password-file) without its line end, or else the value of
// VELLPDF_OWNER_PASSWORD / VELLPDF_USER_PASSWORD, or else empty; the
// variable's value is overwritten once taken. A file that cannot be read,
// is empty, holds more than kMaxPasswordFileBytes, or whose first line is
// empty or holds a NUL byte fails with strError naming the file; no message
// ever holds a password.
bool GetPasswords(const CliOptions& options, Passwords& passwords, std::string& strError);

}  // namespace vellcli

#endif
