#include "Passwords.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "InputFile.h"

namespace vellcli {

namespace {

bool GetPassword(const std::string& strFile, const char* pszVariable, std::string& strPassword,
                 std::string& strError)
{
    strPassword.clear();
    if (strFile.empty()) {
        if (const char* pszValue = std::getenv(pszVariable))
            strPassword = pszValue;
        return true;
    }
    std::string strBytes;
    if (!ReadAll(strFile, strBytes)) {
        strError = "cannot read the password file " + DisplayName(strFile) + ": " + std::strerror(errno);
        return false;
    }
    std::string::size_type nEnd = strBytes.find('\n');
    strPassword = strBytes.substr(0, nEnd);
    if (!strPassword.empty() && strPassword.back() == '\r')
        strPassword.pop_back();
    return true;
}

}  // namespace

bool GetPasswords(const CliOptions& options, Passwords& passwords, std::string& strError)
{
    return GetPassword(options.strOwnerPasswordFile, "VELLPDF_OWNER_PASSWORD", passwords.strOwner, strError) &&
           GetPassword(options.strUserPasswordFile, "VELLPDF_USER_PASSWORD", passwords.strUser, strError);
}

}  // namespace vellcli
