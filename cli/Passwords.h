// Where the passwords of an encrypted PDF come from: files named by options,
// or environment variables; never the command line.
#ifndef VELLPDF_CLI_PASSWORDS_H
#define VELLPDF_CLI_PASSWORDS_H

#include <string>

#include "Options.h"

namespace vellcli {

struct Passwords {
    std::string strOwner;
    std::string strUser;
};

// Each password is the first line of its file (--owner-password-file,
// --user-password-file) without its line end, or else the value of
// VELLPDF_OWNER_PASSWORD / VELLPDF_USER_PASSWORD, or else empty. False with
// strError naming the file when a file cannot be read; no message ever
// holds a password.
bool GetPasswords(const CliOptions& options, Passwords& passwords, std::string& strError);

}  // namespace vellcli

#endif
