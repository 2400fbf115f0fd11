#include "Options.h"

#include <strings.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace vellcli {

namespace {

const int kMaxJobs = 1024;
// The range of --max-image-bytes: the library holds larger values to 1 GiB.
const unsigned long long kLargestImageBytes = 1ull << 30;

// An option's name for a message: the argument up to any '=', so that its
// value is never repeated.
std::string OptionName(std::string_view arg)
{
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-')
        return std::string(arg.substr(0, 2));
    return std::string(arg.substr(0, arg.find('=')));
}

// True for the options people try for passwords on the command line.
bool IsPasswordOption(std::string_view name)
{
    for (const char* psz : {"--password", "--owner-password", "--user-password", "--owner", "--user", "-p"}) {
        if (name == psz)
            return true;
    }
    return false;
}

bool ParseInt(std::string_view text, int& nValue, int nBase = 10)
{
    if (text.empty())
        return false;
    const char* pEnd = text.data() + text.size();
    std::from_chars_result r = std::from_chars(text.data(), pEnd, nValue, nBase);
    return r.ec == std::errc() && r.ptr == pEnd;
}

// A size in bytes: digits, optionally followed by K, M or G (powers of 1024).
bool ParseByteCount(std::string_view text, unsigned long long& nValue)
{
    unsigned long long nUnit = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k':
            nUnit = 1ull << 10;
            break;
        case 'M':
        case 'm':
            nUnit = 1ull << 20;
            break;
        case 'G':
        case 'g':
            nUnit = 1ull << 30;
            break;
        }
        if (nUnit != 1)
            text.remove_suffix(1);
    }
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    const char* pEnd = text.data() + text.size();
    unsigned long long n = 0;
    std::from_chars_result r = std::from_chars(text.data(), pEnd, n);
    if (r.ec != std::errc() || r.ptr != pEnd || n > kLargestImageBytes / nUnit)
        return false;
    nValue = n * nUnit;
    return true;
}

// Reads command-line arguments one by one, with the values of options given
// as "--name VALUE", "--name=VALUE" or, for short options, "-xVALUE".
class CArgReader {
public:
    CArgReader(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

    bool AtEnd() const { return m_nNext >= m_argc; }
    std::string_view Next() { return m_argv[m_nNext++]; }

    // The value of the option in arg, whose name is strName; false when the
    // option has none.
    bool Value(std::string_view arg, const std::string& strName, std::string& strValue)
    {
        if (arg.size() > strName.size()) {
            std::string_view rest = arg.substr(strName.size());
            if (strName.size() == 2 && strName[1] != '-')
                strValue = std::string(rest);  // -jN, -oFILE
            else
                strValue = std::string(rest.substr(1));  // --name=VALUE
            return true;
        }
        if (AtEnd())
            return false;
        strValue = std::string(Next());
        return true;
    }

private:
    int m_argc;
    char** m_argv;
    int m_nNext = 1;
};

}  // namespace

bool ParsePermission(const std::string& strText, int& nPermission)
{
    if (strText.empty())
        return false;
    if (strText[0] >= '0' && strText[0] <= '9') {
        std::string_view text(strText);
        int nBase = 10;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            nBase = 16;
        }
        return ParseInt(text, nPermission, nBase) && nPermission >= 0;
    }
    struct Name {
        const char* pszName;
        int nValue;  // libharu's permission flag
    };
    const Name kNames[] = {{"read", 0}, {"print", 4}, {"edit-all", 8}, {"copy", 16}, {"edit", 32}};
    int nValue = 0;
    std::string_view rest(strText);
    while (true) {
        std::string_view word = rest.substr(0, rest.find(','));
        bool bKnown = false;
        for (const Name& name : kNames) {
            if (word == name.pszName) {
                nValue |= name.nValue;
                bKnown = true;
            }
        }
        if (!bKnown)
            return false;
        if (word.size() == rest.size())
            break;
        rest.remove_prefix(word.size() + 1);
    }
    nPermission = nValue;
    return true;
}

int UsageError(const std::string& strMessage)
{
    std::fprintf(stderr, "vellpdf: %s\nTry 'vellpdf --help' for more information.\n", strMessage.c_str());
    return kExitUsage;
}

CommandLine ParseCommandLine(int argc, char** argv, CliOptions& options, std::string& strError)
{
    CArgReader args(argc, argv);
    if (args.AtEnd()) {
        strError = "no command given";
        return CommandLine::UsageError;
    }
    std::string_view command = args.Next();
    if (command == "--help" || command == "-h" || command == "help")
        return CommandLine::Help;
    if (command == "--version")
        return CommandLine::Version;
    if (command != "render" && command != "check") {
        strError = "unknown command '" + OptionName(command) + "' (use render or check)";
        return CommandLine::UsageError;
    }
    options.strCommand = std::string(command);
    const bool bRender = command == "render";

    bool bOptionsEnded = false;
    while (!args.AtEnd()) {
        std::string_view arg = args.Next();
        if (bOptionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            bOptionsEnded = true;
            continue;
        }
        const std::string strName = OptionName(arg);
        auto is = [&](const char* pszName) { return strName == pszName; };
        std::string strValue;

        if (is("--help") || is("-h")) {
            return CommandLine::Help;
        } else if (is("--version")) {
            return CommandLine::Version;
        } else if (is("--color") || is("--colour")) {
            if (arg.size() != strName.size()) {
                strError = "option " + strName + " takes no value";
                return CommandLine::UsageError;
            }
            options.bColor = true;
        } else if (bRender && (is("-o") || is("--output"))) {
            if (!args.Value(arg, strName, strValue) || strValue.empty()) {
                strError = "option " + strName + " needs a file name";
                return CommandLine::UsageError;
            }
            options.strOutput = strValue;
        } else if (is("-j") || is("--jobs")) {
            if (!args.Value(arg, strName, strValue) || !ParseInt(strValue, options.nJobs) || options.nJobs < 1 ||
                options.nJobs > kMaxJobs) {
                strError = "option " + strName + " needs a number of jobs from 1 to " + std::to_string(kMaxJobs);
                return CommandLine::UsageError;
            }
        } else if (is("--max-image-bytes")) {
            if (!args.Value(arg, strName, strValue) || !ParseByteCount(strValue, options.nMaxImageBytes) ||
                options.nMaxImageBytes == 0) {
                strError = "option --max-image-bytes needs a size from 1 to 1G bytes (a number, or with K, M or G)";
                return CommandLine::UsageError;
            }
        } else if (is("--encoding")) {
            if (!args.Value(arg, strName, strValue)) {
                strError = "option --encoding needs cp932 or utf-8";
                return CommandLine::UsageError;
            }
            if (strcasecmp(strValue.c_str(), "cp932") == 0) {
                options.encoding = Encoding::Cp932;
            } else if (strcasecmp(strValue.c_str(), "utf-8") == 0 || strcasecmp(strValue.c_str(), "utf8") == 0) {
                options.encoding = Encoding::Utf8;
            } else {
                strError = "unknown encoding '" + strValue + "' (use cp932 or utf-8)";
                return CommandLine::UsageError;
            }
        } else if (is("--compress")) {
            if (arg.size() != strName.size()) {
                strError = "option " + strName + " takes no value";
                return CommandLine::UsageError;
            }
            options.bCompress = true;
        } else if (is("--encryption")) {
            if (!args.Value(arg, strName, strValue)) {
                strError = "option --encryption needs aes-256 or rc4-128";
                return CommandLine::UsageError;
            }
            if (strcasecmp(strValue.c_str(), "aes-256") == 0) {
                options.bAes256 = true;
            } else if (strcasecmp(strValue.c_str(), "rc4-128") == 0) {
                options.bAes256 = false;
            } else {
                strError = "unknown encryption '" + strValue + "' (use aes-256 or rc4-128)";
                return CommandLine::UsageError;
            }
        } else if (is("--permission")) {
            if (!args.Value(arg, strName, strValue) || !ParsePermission(strValue, options.nPermission)) {
                strError = "option --permission needs print, copy, edit, edit-all (comma-separated) or a number";
                return CommandLine::UsageError;
            }
        } else if (is("--owner-password-file") || is("--user-password-file")) {
            if (!args.Value(arg, strName, strValue) || strValue.empty()) {
                strError = "option " + strName + " needs a file name";
                return CommandLine::UsageError;
            }
            (is("--owner-password-file") ? options.strOwnerPasswordFile : options.strUserPasswordFile) = strValue;
        } else if (IsPasswordOption(strName)) {
            strError = "passwords are not taken from the command line, where other users and the shell "
                       "history would see them; use --owner-password-file FILE / --user-password-file FILE "
                       "or VELLPDF_OWNER_PASSWORD / VELLPDF_USER_PASSWORD";
            return CommandLine::UsageError;
        } else {
            strError = "unknown option " + strName;
            if (!bRender && (is("-o") || is("--output")))
                strError = "check writes no PDF file and takes no " + strName;
            return CommandLine::UsageError;
        }
    }

    if (options.inputs.empty()) {
        strError = "no INPUT given";
        return CommandLine::UsageError;
    }
    int nStdinUses = (options.strOwnerPasswordFile == "-") + (options.strUserPasswordFile == "-");
    for (const std::string& strInput : options.inputs)
        nStdinUses += strInput == "-";
    if (nStdinUses > 1) {
        strError = "standard input (-) can be read only once";
        return CommandLine::UsageError;
    }
    return CommandLine::Run;
}

}  // namespace vellcli
