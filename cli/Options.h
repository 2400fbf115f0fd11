// The command line of vellpdf: commands, options and exit statuses.
#ifndef VELLPDF_CLI_OPTIONS_H
#define VELLPDF_CLI_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

namespace vellcli {

// Exit statuses of the command.
enum {
    kExitOk = 0,      // every file written (render) or found clean (check)
    kExitFailed = 1,  // a write failed, an input could not be read, or check found problems
    kExitUsage = 2    // the command line was wrong; nothing was done
};
// Stopped by SIGHUP, SIGINT or SIGTERM the command exits with 128 + the
// signal's number: 129, 130 or 143.

enum class Encoding { Cp932, Utf8 };

// What a UTF-8 character that CP932 lacks does: fail the input, or become
// the geta mark 〓 (CP932 0x81AC) with a warning.
enum class Unmappable { Error, Geta };

struct CliOptions {
    std::string strCommand;           // "render" or "check"
    std::vector<std::string> inputs;  // "-" is standard input
    // --inputs-from: files that name more inputs, one a line; "-" is
    // standard input. Their names join inputs (see CheckInputs).
    std::vector<std::string> inputLists;
    std::string strOutput;     // -o; empty: each input's name with .pdf; "-" is standard output
    std::string strOutputDir;  // --output-dir: the folder of every PDF; empty: each next to its input
    bool bJsonReport = false;  // --report json: one JSON object per input on stdout
    bool bUpdate = false;      // --update: only the inputs whose PDF is missing or older
    bool bColor = false;
    Encoding encoding = Encoding::Cp932;
    Unmappable unmappable = Unmappable::Error;  // --unmappable, with --encoding utf-8 only
    int nPermission = -1;                       // a VELLPDF_PERMISSION; -1 when not given
    std::string strOwnerPasswordFile;
    std::string strUserPasswordFile;
    int nJobs = 1;
    bool bCompress = false;                 // --compress
    bool bAes256 = true;                    // --encryption aes-256 (the default) or rc4-128
    unsigned long long nMaxImageBytes = 0;  // --max-image-bytes; 0: the library's default
    bool bEmbedFonts = true;                // unless --no-embed-fonts
    bool bEmbedFontsOption = false;         // --embed-fonts given
    std::string strGothicFontFile;          // --font gothic=FILE; empty: fontconfig's IPAGothic
    std::string strMinchoFontFile;          // --font mincho=FILE; empty: fontconfig's IPAMincho
    // --title, --author, --subject, --keywords: in the encoding of the input
    // as given, CP932 once PrepareDocumentInfo has run; empty: none.
    std::string strTitle;
    std::string strAuthor;
    std::string strSubject;
    std::string strKeywords;
    bool bCreationDate = false;   // --creation-date, or SOURCE_DATE_EPOCH
    long long nCreationTime = 0;  // seconds since 1970-01-01T00:00:00Z
    bool bStrict = false;         // --strict
};

enum class CommandLine { Run, Help, Version, UsageError };

// Reads argv into options. On UsageError strError says what is wrong; it
// never repeats the value of an option, so that a password typed on the
// command line by mistake is not shown.
CommandLine ParseCommandLine(int argc, char** argv, CliOptions& options, std::string& strError);

// The most inputs one command takes, from the command line and the lists
// together.
const std::size_t kMostInputs = 1000000;

// strError for inputs that the options cannot take: standard input read
// more than once, or read with --update. ParseCommandLine checks the inputs
// of the command line; once the names of the lists are among them, check
// them again.
bool CheckInputs(const CliOptions& options, std::string& strError);

// The permission value of a --permission argument: a comma-separated list
// of print, copy, edit, edit-all and read, or a number (decimal or 0x hex).
// False when the text is neither.
bool ParsePermission(const std::string& strText, int& nPermission);

// The time of a --creation-date argument in seconds since
// 1970-01-01T00:00:00Z: an ISO 8601 date (2024-10-31, its midnight) or date
// and time (2024-10-31T09:30:00), the time optionally followed by a zone (Z,
// +09:00, -05:00; without one the time is UTC), in the years 0 to 9999 as
// UTC. False for any other text, and for a day or time that does not exist.
bool ParseCreationDate(const std::string& strText, long long& nSeconds);

// The time of a SOURCE_DATE_EPOCH value: decimal seconds since
// 1970-01-01T00:00:00Z, from 0 to the end of the year 9999. False for any
// other text.
bool ParseEpochSeconds(const std::string& strText, long long& nSeconds);

// Every spelling of every option the command takes, from its table of
// options.
std::vector<std::string> OptionNames();

// The options part of --help, from the table of options: each option's
// names and value, and what it does.
std::string OptionsHelp();

// The text of --help.
const char* HelpText();

// Prints "vellpdf: MESSAGE" and a pointer to --help on stderr; returns
// kExitUsage.
int UsageError(const std::string& strMessage);

}  // namespace vellcli

#endif
