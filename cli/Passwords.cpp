/*
 * Fills the owner and user passwords from a file or, when no file is named, from an environment
 * variable. Process dumping is turned off before either source is read and stays off until the
 * Passwords object is destroyed, so that object must outlive the use of its strings. Buffers and
 * variables that held a password are overwritten once it has been copied.
 */
#include "Passwords.h"

#include <string.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "InputFile.h"

namespace vellcli {

namespace {

// The first line of a password file, read into a buffer of fixed size that
// is wiped afterwards: no growing string leaves copies behind.
bool ReadPasswordFile(const std::string& strFile, CString& strPassword, std::string& strError)
{
    // The extra byte lets a read go past the limit, which tells a file that is too large from one
    // of exactly the permitted size.
    char buffer[kMaxPasswordFileBytes + 1];
    std::size_t nBytes = 0;
    const bool bRead = ReadAtMost(strFile, buffer, sizeof buffer, nBytes);
    // Saved at once, since building the name and message may change errno.
    const int nErrno = errno;
    const std::string strName = DisplayName(strFile);
    bool bOk = false;
    if (!bRead) {
        strError = "cannot read the password file " + strName + ": " + std::strerror(nErrno);
    } else if (nBytes > kMaxPasswordFileBytes) {
        strError = "the password file " + strName + " is larger than 4 KiB (" + std::to_string(kMaxPasswordFileBytes) +
                   " bytes)";
    } else if (nBytes == 0) {
        strError = "the password file " + strName + " is empty";
    } else {
        const void* pEnd = std::memchr(buffer, '\n', nBytes);
        std::size_t nLine = pEnd ? static_cast<std::size_t>(static_cast<const char*>(pEnd) - buffer) : nBytes;
        // Accepts CRLF files: "secret\r\n" has its newline at index 7, and dropping the CR leaves
        // 6 bytes.
        if (nLine > 0 && buffer[nLine - 1] == '\r')
            --nLine;
        if (nLine == 0) {
            strError = "the password file " + strName + " starts with an empty line; its first line is the password";
        } else if (std::memchr(buffer, '\0', nLine)) {
            strError = "the password in " + strName + " holds a NUL byte";
        } else {
            strPassword.Append(buffer, static_cast<int>(nLine));
            bOk = true;
        }
    }
    ::explicit_bzero(buffer, sizeof buffer);
    return bOk;
}

// A named file wins and the variable is then not looked at. With neither, the result is true and
// an empty password.
bool GetPassword(const std::string& strFile, const char* pszVariable, CString& strPassword, std::string& strError)
{
    strPassword.SecureEmpty();
    if (!strFile.empty())
        return ReadPasswordFile(strFile, strPassword, strError);
    if (char* pszValue = std::getenv(pszVariable)) {
        std::size_t nLength = std::strlen(pszValue);
        // The wipe below hits the environment's own copy, so a later getenv finds an empty string.
        strPassword.Append(pszValue, static_cast<int>(nLength));
        ::explicit_bzero(pszValue, nLength);
    }
    return true;
}

bool HasPasswordSource(const CliOptions& options)
{
    for (const char* pszVariable : {"VELLPDF_OWNER_PASSWORD", "VELLPDF_USER_PASSWORD"}) {
        const char* pszValue = std::getenv(pszVariable);
        if (pszValue && *pszValue)
            return true;
    }
    return !options.strOwnerPasswordFile.empty() || !options.strUserPasswordFile.empty();
}

}  // namespace

Passwords::~Passwords()
{
    strOwner.SecureEmpty();
    strUser.SecureEmpty();
    // Zero means dumping was already off, and a negative value that it was never changed here.
    if (nDumpableBefore > 0)
        ::prctl(PR_SET_DUMPABLE, nDumpableBefore, 0, 0, 0);
}

bool GetPasswords(const CliOptions& options, Passwords& passwords, std::string& strError)
{
    // The test for a negative value keeps a second call from saving the disabled state as the
    // original.
    if (HasPasswordSource(options) && passwords.nDumpableBefore < 0) {
        int nDumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0)
            passwords.nDumpableBefore = nDumpable;
    }
    // A failure on the owner password stops here, with the user password left unread.
    return GetPassword(options.strOwnerPasswordFile, "VELLPDF_OWNER_PASSWORD", passwords.strOwner, strError) &&
           GetPassword(options.strUserPasswordFile, "VELLPDF_USER_PASSWORD", passwords.strUser, strError);
}

}  // namespace vellcli
