/*
 * Turns the command line into a CliOptions, or into a message that tells what is wrong with it.
 * One table holds the names, the help text and the handler of each option, and the parser, the
 * list of names and the help all draw on it. ParseCommandLine takes the command first, then cuts
 * the name off each option argument, finds its row, fetches the value through CArgReader and lets
 * the row's handler store it. Rules that span several options wait until the arguments are used
 * up. The parsers of dates, sizes and permissions work on their text alone.
 */
#include "Options.h"

#include <strings.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

namespace vellcli {

namespace {

const int kMaxJobs = 1024;
// The range of --max-image-bytes: the library holds larger values to 1 GiB.
const unsigned long long kLargestImageBytes = 1ull << 30;

// "-x" rather than "--name".
bool IsShortName(std::string_view name)
{
    // The test of the second byte keeps "--", which also has two bytes, from passing as a short
    // name.
    return name.size() == 2 && name[0] == '-' && name[1] != '-';
}

// An option's name for a message: the argument up to any '=', so that its
// value is never repeated.
std::string OptionName(std::string_view arg)
{
    // A short name ends after two bytes whatever follows: "-j8" gives "-j", and so does "-j=8",
    // whose value is then "=8".
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-')
        return std::string(arg.substr(0, 2));
    return std::string(arg.substr(0, arg.find('=')));
}

// True for the options people try for passwords on the command line.
bool IsPasswordOption(std::string_view name)
{
    // Compared with what OptionName returns, so "-pWORD" is caught as "-p" and "--password=WORD"
    // as "--password".
    for (const char* psz : {"--password", "--owner-password", "--user-password", "--owner", "--user", "-p"}) {
        if (name == psz)
            return true;
    }
    return false;
}

// Reads the whole text as a number or fails: from_chars takes no leading blank, no "+" and no
// "0x", but it does take a "-", so callers check the range. "12x" fails because the reading stops
// before the end, yet nValue is 12 by then; a caller must not use it after false.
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
        // Any other last character leaves the unit at 1 and stays in the text, where the number
        // parser judges it.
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
    // Catches an empty text and a unit without a number: "K" has nothing left here.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    const char* pEnd = text.data() + text.size();
    unsigned long long n = 0;
    std::from_chars_result r = std::from_chars(text.data(), pEnd, n);
    // Dividing the limit instead of multiplying n avoids an overflow. "64M" passes, 64 being at
    // most 1024, and gives 67108864; "2G" fails, as the limit divided by its unit is 1.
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
    // Must not be called at the end; callers ask AtEnd first.
    std::string_view Next() { return m_argv[m_nNext++]; }

    // The value of the option in arg, whose name is strName; false when the
    // option has none.
    bool Value(std::string_view arg, const std::string& strName, std::string& strValue)
    {
        // An argument longer than its name carries its value with it. "--output=" therefore has a
        // value, the empty one, and it is left to the option's handler to refuse it.
        if (arg.size() > strName.size()) {
            std::string_view rest = arg.substr(strName.size());
            if (IsShortName(strName))
                strValue = std::string(rest);  // -jN, -oFILE
            else
                strValue = std::string(rest.substr(1));  // --name=VALUE
            return true;
        }
        if (AtEnd())
            return false;
        // The next argument is taken whatever it looks like. That lets "-o -" work, and it also
        // means that "-o --update" names a file "--update".
        strValue = std::string(Next());
        return true;
    }

private:
    int m_argc;
    char** m_argv;
    // Starts after argv[0], the name of the program.
    int m_nNext = 1;
};

// The first and the last second of the years 0 to 9999, UTC, which the
// library can write as a date.
const long long kFirstSecond = -62167219200LL;
const long long kLastSecond = 253402300799LL;

// Days from 1970-01-01 to the given day of the proleptic Gregorian
// calendar.
long long DaysFromCivil(long long nYear, unsigned nMonth, unsigned nDay)
{
    // Years are counted from March, so that a leap day comes last and shifts no other month;
    // January and February belong to the year before. For 1970-01-01 that makes nYear 1969, the
    // era 4, the year of the era 369, the day of the year 306 and the day of the era 135080, and
    // the result 4 * 146097 + 135080 - 719468 = 0.
    nYear -= nMonth <= 2 ? 1 : 0;
    // Division in C++ rounds towards zero, so a negative year is moved down first: January of year
    // 0 has become year -1 and must land in era -1, as year 399 of it.
    const long long nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    const long long nYearOfEra = nYear - nEra * 400;
    // The fraction yields the days before a month counted from March as 0: April, 1, gives 155 / 5
    // = 31 and May, 2, gives 308 / 5 = 61.
    const long long nDayOfYear = (153 * (nMonth > 2 ? nMonth - 3 : nMonth + 9) + 2) / 5 + nDay - 1;
    const long long nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    // An era of 400 years has 146097 days; the last number moves day 0 from 0000-03-01 to
    // 1970-01-01.
    return nEra * 146097 + nDayOfEra - 719468;
}

// Reads exactly nDigits decimal digits at text[nAt] into nValue.
bool ReadDigits(std::string_view text, std::size_t nAt, std::size_t nDigits, unsigned& nValue)
{
    // A text that is too short fails here, so callers need not check the length before they ask
    // for digits.
    if (nAt + nDigits > text.size())
        return false;
    nValue = 0;
    for (std::size_t i = nAt; i < nAt + nDigits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        nValue = nValue * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

}  // namespace

bool ParseCreationDate(const std::string& strText, long long& nSeconds)
{
    // YYYY-MM-DD, then optionally Thh:mm:ss and Z or +hh:mm / -hh:mm.
    const std::string_view text(strText);
    // A date without a time means midnight UTC.
    unsigned nYear, nMonth, nDay, nHour = 0, nMinute = 0, nSecond = 0;
    // The length is tested before text[4] and text[7] are read; ReadDigits guards its own reads.
    if (!ReadDigits(text, 0, 4, nYear) || text.size() < 10 || text[4] != '-' || !ReadDigits(text, 5, 2, nMonth) ||
        text[7] != '-' || !ReadDigits(text, 8, 2, nDay))
        return false;
    long long nOffset = 0;
    if (text.size() > 10) {
        // Past the ten bytes of the date, the whole "Thh:mm:ss" must be there: a time without
        // seconds is refused.
        if (text.size() < 19 || text[10] != 'T' || !ReadDigits(text, 11, 2, nHour) || text[13] != ':' ||
            !ReadDigits(text, 14, 2, nMinute) || text[16] != ':' || !ReadDigits(text, 17, 2, nSecond))
            return false;
        const std::string_view zone = text.substr(19);
        unsigned nZoneHours, nZoneMinutes;
        // A time with no zone is UTC, the same as with Z.
        if (zone == "Z" || zone.empty()) {
            nOffset = 0;
        } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && ReadDigits(zone, 1, 2, nZoneHours) &&
                   zone[3] == ':' && ReadDigits(zone, 4, 2, nZoneMinutes) && nZoneHours <= 23 && nZoneMinutes <= 59) {
            // Positive east of Greenwich and subtracted below: 09:30:00+09:00 has the offset 32400
            // and is 00:30:00 UTC.
            nOffset = (zone[0] == '-' ? -1 : 1) * static_cast<long long>(nZoneHours * 3600 + nZoneMinutes * 60);
        } else {
            return false;
        }
    }
    // February has 29 here; the leap year is tested apart.
    static const unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, being divisible by 400, and 1900 is not.
    const bool bLeap = nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0);
    // The month is checked before it serves as an index. A leap second, written as 60, is refused.
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > kMonthDays[nMonth - 1] ||
        (nMonth == 2 && nDay == 29 && !bLeap) || nHour > 23 || nMinute > 59 || nSecond > 59)
        return false;
    const long long nTime =
        DaysFromCivil(nYear, nMonth, nDay) * 86400 + nHour * 3600 + nMinute * 60 + nSecond - nOffset;
    // The four digits of the year do not settle this, because the offset can push a time over the
    // edge: 0000-01-01T00:00:00+01:00 lies an hour before the first second.
    if (nTime < kFirstSecond || nTime > kLastSecond)
        return false;
    // Set on success alone, so a refused text leaves the caller's value as it was.
    nSeconds = nTime;
    return true;
}

bool ParseEpochSeconds(const std::string& strText, long long& nSeconds)
{
    // The largest value allowed has 12 digits. Refusing longer texts, leading zeros included,
    // keeps the sum below far from overflowing.
    if (strText.empty() || strText.size() > 12)
        return false;
    long long n = 0;
    for (char c : strText) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n > kLastSecond)
        return false;
    nSeconds = n;
    return true;
}

bool ParsePermission(const std::string& strText, int& nPermission)
{
    if (strText.empty())
        return false;
    // A leading digit decides for the number form; anything else is read as a list of names, so
    // the two cannot be mixed.
    if (strText[0] >= '0' && strText[0] <= '9') {
        std::string_view text(strText);
        int nBase = 10;
        // Needs a digit after the prefix: a bare "0x" stays decimal and fails at the x. "0x14"
        // gives 20, the same as "print,copy".
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            nBase = 16;
        }
        // The sign has to be checked because a "-" can still follow the prefix, as in "0x-5".
        return ParseInt(text, nPermission, nBase) && nPermission >= 0;
    }
    struct Name {
        const char* pszName;
        int nValue;  // libharu's permission flag
    };
    // "read" sets no bit but is a known word, so "read" alone gives 0 rather than an error.
    const Name kNames[] = {{"read", 0}, {"print", 4}, {"edit-all", 8}, {"copy", 16}, {"edit", 32}};
    int nValue = 0;
    std::string_view rest(strText);
    while (true) {
        // Without a comma find returns npos, and substr then takes all that is left.
        std::string_view word = rest.substr(0, rest.find(','));
        bool bKnown = false;
        for (const Name& name : kNames) {
            if (word == name.pszName) {
                // Combined with OR, so a name given twice changes nothing.
                nValue |= name.nValue;
                bKnown = true;
            }
        }
        // An empty word is unknown too, which refuses "print,", ",print" and "print,,copy".
        if (!bKnown)
            return false;
        // A word as long as the rest was the last one; otherwise the word and its comma are cut
        // off, so the loop ends.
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

namespace {

// The commands an option belongs to.
enum : unsigned { kRender = 1, kCheck = 2, kBothCommands = kRender | kCheck };

enum class ValueKind {
    Flag,    // no value: "--name=VALUE" is an error
    Needed,  // "--name VALUE", "--name=VALUE" or, for a short name, "-xVALUE"
    Unread,  // whatever follows the name is not looked at
};

// What an option does with its value, strName being the spelling given.
// Run goes on with the next argument; Help and Version end the reading.
// On UsageError an empty strError means "option NAME needs WHAT".
using Handler = CommandLine (*)(const std::string& strName, const std::string& strValue, CliOptions& options,
                                std::string& strError);

// One option, or several that share a value, a help text and a handler. The handler is a plain
// function pointer, so the lambdas in the table can capture nothing and get all they need as
// arguments.
struct OptionRow {
    std::vector<const char*> names;    // as --help shows them, a short name first
    std::vector<const char*> aliases;  // accepted too, but not shown
    ValueKind value;
    const char* pszValueName;  // in --help, after each long name: "FILE"
    std::string strNeeds;      // what a missing or wrong value lacks: "a file name"
    unsigned nCommands;
    // For a command that does not take the option, why not: "writes no PDF
    // file"; null: the option is unknown there.
    const char* pszWhyNot;
    // The lines of --help; null for an option the usage lines show.
    const char* pszHelp;
    Handler pfnHandle;
};

// The table is built at the first call and lives until the program ends, so pointers to its rows
// stay valid. The order of the rows is the order in the help.
const std::vector<OptionRow>& OptionTable()
{
    static const std::vector<OptionRow> kTable = {
        {{"-h", "--help"},
         {},
         ValueKind::Unread,
         nullptr,
         "",
         kBothCommands,
         nullptr,
         nullptr,
         [](const std::string&, const std::string&, CliOptions&, std::string&) { return CommandLine::Help; }},
        {{"--version"},
         {},
         ValueKind::Unread,
         nullptr,
         "",
         kBothCommands,
         nullptr,
         nullptr,
         [](const std::string&, const std::string&, CliOptions&, std::string&) { return CommandLine::Version; }},
        {{"-o", "--output"},
         {},
         ValueKind::Needed,
         "FILE",
         "a file name",
         kRender,
         "writes no PDF file",
         "the PDF file, for a single INPUT (needed for -);\n"
         "-o - writes the PDF to standard output",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string&) {
             // With strError left empty, ReadOption words the message from strNeeds: "option -o
             // needs a file name".
             if (strValue.empty())
                 return CommandLine::UsageError;
             // Given twice, the last one counts; the same goes for the other options that store a
             // single value.
             options.strOutput = strValue;
             return CommandLine::Run;
         }},
        {{"-j", "--jobs"},
         {},
         ValueKind::Needed,
         "N",
         "a number of jobs from 1 to " + std::to_string(kMaxJobs),
         kBothCommands,
         nullptr,
         "render N inputs at a time (default 1)",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string&) {
             // ParseInt lets 0 and negative numbers through, hence the range. nJobs may hold the
             // refused number afterwards, but then the parse as a whole has failed.
             if (!ParseInt(strValue, options.nJobs) || options.nJobs < 1 || options.nJobs > kMaxJobs)
                 return CommandLine::UsageError;
             return CommandLine::Run;
         }},
        {{"--inputs-from"},
         {},
         ValueKind::Needed,
         "FILE",
         "a file name",
         kBothCommands,
         nullptr,
         "more INPUTs: the names in FILE, one a line (-\n"
         "reads them from standard input); blank lines are\n"
         "skipped",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string&) {
             if (strValue.empty())
                 return CommandLine::UsageError;
             // Lists add up when the option is repeated. Only the name is kept here; the list is
             // not opened.
             options.inputLists.push_back(strValue);
             return CommandLine::Run;
         }},
        {{"--output-dir"},
         {},
         ValueKind::Needed,
         "DIR",
         "a folder name",
         kRender,
         "writes no PDF file",
         "write each PDF into the folder DIR, which must\n"
         "exist, named as next to its INPUT",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string&) {
             if (strValue.empty())
                 return CommandLine::UsageError;
             options.strOutputDir = strValue;
             return CommandLine::Run;
         }},
        {{"--update"},
         {},
         ValueKind::Flag,
         nullptr,
         "",
         kRender,
         "writes no PDF file",
         "render only the INPUTs whose PDF is missing or\n"
         "older than the INPUT; skip the others",
         [](const std::string&, const std::string&, CliOptions& options, std::string&) {
             options.bUpdate = true;
             return CommandLine::Run;
         }},
        {{"--report"},
         {},
         ValueKind::Needed,
         "json",
         "json",
         kRender,
         "writes no PDF file",
         "print a line of JSON for each INPUT as it ends,\n"
         "instead of the names of the PDFs (see man vellpdf)",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string& strError) {
             // Upper and lower case are the same here, as they are for the other options with
             // fixed words.
             if (strcasecmp(strValue.c_str(), "json") != 0) {
                 strError = "unknown report '" + strValue + "' (use json)";
                 return CommandLine::UsageError;
             }
             options.bJsonReport = true;
             return CommandLine::Run;
         }},
        {{"--color"},
         {"--colour"},
         ValueKind::Flag,
         nullptr,
         "",
         kBothCommands,
         nullptr,
         "draw in colour (default: black, white and grey)",
         [](const std::string&, const std::string&, CliOptions& options, std::string&) {
             options.bColor = true;
             return CommandLine::Run;
         }},
        {{"--encoding"},
         {},
         ValueKind::Needed,
         "cp932|utf-8",
         "cp932 or utf-8",
         kBothCommands,
         nullptr,
         "the encoding of INPUT (default cp932); UTF-8 is\n"
         "converted to CP932, and a character that CP932\n"
         "lacks is an error naming its line and column\n"
         "(see --unmappable)",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string& strError) {
             if (strcasecmp(strValue.c_str(), "cp932") == 0) {
                 options.encoding = Encoding::Cp932;
             } else if (strcasecmp(strValue.c_str(), "utf-8") == 0 || strcasecmp(strValue.c_str(), "utf8") == 0) {
                 options.encoding = Encoding::Utf8;
             } else {
                 strError = "unknown encoding '" + strValue + "' (use cp932 or utf-8)";
                 return CommandLine::UsageError;
             }
             return CommandLine::Run;
         }},
        {{"--unmappable"},
         {},
         ValueKind::Needed,
         "error|geta",
         "error or geta",
         kBothCommands,
         nullptr,
         "with --encoding utf-8, what a character that CP932\n"
         "lacks does: error (the default) refuses INPUT;\n"
         "geta writes the geta mark 〓 instead and warns,\n"
         "naming its line and column",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string& strError) {
             if (strcasecmp(strValue.c_str(), "error") == 0) {
                 options.unmappable = Unmappable::Error;
             } else if (strcasecmp(strValue.c_str(), "geta") == 0) {
                 options.unmappable = Unmappable::Geta;
             } else {
                 strError = "unknown --unmappable '" + strValue + "' (use error or geta)";
                 return CommandLine::UsageError;
             }
             return CommandLine::Run;
         }},
        {{"--compress"},
         {},
         ValueKind::Flag,
         nullptr,
         "",
         kBothCommands,
         nullptr,
         "compress the PDF's streams (Flate)",
         [](const std::string&, const std::string&, CliOptions& options, std::string&) {
             options.bCompress = true;
             return CommandLine::Run;
         }},
        {{"--embed-fonts"},
         {},
         ValueKind::Flag,
         nullptr,
         "",
         kBothCommands,
         nullptr,
         "embed subsets of TrueType fonts for the Gothic and\n"
         "Mincho faces, so that every viewer draws the same\n"
         "glyphs and extracts the text (the default): those\n"
         "of --font, or IPAGothic and IPAMincho, found\n"
         "through fontconfig",
         [](const std::string&, const std::string&, CliOptions& options, std::string&) {
             // Notes just that the option was given and leaves bEmbedFonts alone, so that
             // ParseCommandLine can tell a contradiction from the default, in whichever order the
             // two options came.
             options.bEmbedFontsOption = true;
             return CommandLine::Run;
         }},
        {{"--no-embed-fonts"},
         {},
         ValueKind::Flag,
         nullptr,
         "",
         kBothCommands,
         nullptr,
         "name libharu's fonts without embedding them: the\n"
         "library's file writer's PDF, byte for byte; each\n"
         "viewer then draws fonts of its own, or none",
         [](const std::string&, const std::string&, CliOptions& options, std::string&) {
             options.bEmbedFonts = false;
             return CommandLine::Run;
         }},
        {{"--font"},
         {},
         ValueKind::Needed,
         "FACE=FILE",
         "gothic=FILE or mincho=FILE",
         kBothCommands,
         nullptr,
         "the TrueType font file of a face (gothic or\n"
         "mincho) to embed",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string& strError) {
             // Split at the first "=", so the file name may hold others. For "--font=gothic=a.ttf"
             // the option's name has already been cut off, and "gothic=a.ttf" arrives here.
             const std::size_t nEqual = strValue.find('=');
             const std::string strFace = strValue.substr(0, nEqual);
             // Refuses a value without "=", one with nothing after it, such as "gothic=", and an
             // unknown face.
             if (nEqual == std::string::npos || nEqual + 1 == strValue.size() ||
                 (strcasecmp(strFace.c_str(), "gothic") != 0 && strcasecmp(strFace.c_str(), "mincho") != 0)) {
                 strError = "--font takes gothic=FILE or mincho=FILE";
                 return CommandLine::UsageError;
             }
             (strcasecmp(strFace.c_str(), "gothic") == 0 ? options.strGothicFontFile : options.strMinchoFontFile) =
                 strValue.substr(nEqual + 1);
             return CommandLine::Run;
         }},
        {{"--encryption"},
         {},
         ValueKind::Needed,
         "aes-256|rc4-128",
         "aes-256 or rc4-128",
         kBothCommands,
         nullptr,
         "how a password encrypts the PDF (default aes-256,\n"
         "through libqpdf; rc4-128 as the file writer does)",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string& strError) {
             if (strcasecmp(strValue.c_str(), "aes-256") == 0) {
                 options.bAes256 = true;
             } else if (strcasecmp(strValue.c_str(), "rc4-128") == 0) {
                 options.bAes256 = false;
             } else {
                 strError = "unknown encryption '" + strValue + "' (use aes-256 or rc4-128)";
                 return CommandLine::UsageError;
             }
             return CommandLine::Run;
         }},
        {{"--permission"},
         {},
         ValueKind::Needed,
         "LIST",
         "print, copy, edit, edit-all (comma-separated) or a number",
         kBothCommands,
         nullptr,
         "what an encrypted PDF allows: print, copy, edit,\n"
         "edit-all, comma-separated, or libharu's number;\n"
         "without it the library's default applies",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string&) {
             // An empty list is refused by ParsePermission, so it never silently means "no
             // permissions".
             return ParsePermission(strValue, options.nPermission) ? CommandLine::Run : CommandLine::UsageError;
         }},
        {{"--max-image-bytes"},
         {},
         ValueKind::Needed,
         "N",
         "a size from 1 to 1G bytes (a number, or with K, M or G)",
         kBothCommands,
         nullptr,
         "the largest image file, and the most its decoded\n"
         "pixels may take (default 64M; K, M, G allowed,\n"
         "up to 1G); a larger image fails the write, as do\n"
         "the images of a document past 4 times N in all",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string&) {
             // ParseByteCount holds the upper limit but accepts 0, so 0 is refused here.
             if (!ParseByteCount(strValue, options.nMaxImageBytes) || options.nMaxImageBytes == 0)
                 return CommandLine::UsageError;
             return CommandLine::Run;
         }},
        {{"--title", "--author", "--subject", "--keywords"},
         {},
         ValueKind::Needed,
         "TEXT",
         "a text",
         kBothCommands,
         nullptr,
         "the PDF's title, author, subject or keywords, in\n"
         "the encoding of INPUT; each at most 65535 bytes\n"
         "in UTF-8",
         [](const std::string& strName, const std::string& strValue, CliOptions& options, std::string&) {
             (strName == "--title"     ? options.strTitle
              : strName == "--author"  ? options.strAuthor
              : strName == "--subject" ? options.strSubject
                                       : options.strKeywords) = strValue;
             return CommandLine::Run;
         }},
        {{"--creation-date"},
         {},
         ValueKind::Needed,
         "DATE",
         "a date: 2024-10-31, 2024-10-31T09:30:00, with Z or +hh:mm after the time",
         kBothCommands,
         nullptr,
         "the PDF's creation and modification date, as\n"
         "2024-10-31 or 2024-10-31T09:30:00 with Z or\n"
         "+hh:mm (UTC without); by default that of\n"
         "SOURCE_DATE_EPOCH, else none: the same input\n"
         "gives the same PDF",
         [](const std::string&, const std::string& strValue, CliOptions& options, std::string&) {
             if (!ParseCreationDate(strValue, options.nCreationTime))
                 return CommandLine::UsageError;
             // Set after the date has been read, and it makes PrepareDocumentInfo pass over
             // SOURCE_DATE_EPOCH.
             options.bCreationDate = true;
             return CommandLine::Run;
         }},
        {{"--strict"},
         {},
         ValueKind::Flag,
         nullptr,
         "",
         kBothCommands,
         nullptr,
         "fail, writing nothing, when a line would be dropped\n"
         "or not read as written (a keyword taken for a\n"
         "default, a number with more after it), naming each\n"
         "as INPUT:LINE: REASON, or when no page is written",
         [](const std::string&, const std::string&, CliOptions& options, std::string&) {
             options.bStrict = true;
             return CommandLine::Run;
         }},
        {{"--owner-password-file", "--user-password-file"},
         {},
         ValueKind::Needed,
         "FILE",
         "a file name",
         kBothCommands,
         nullptr,
         "encrypt the PDF (see --encryption) with the first\n"
         "line of FILE as the owner or user password; or set\n"
         "VELLPDF_OWNER_PASSWORD / VELLPDF_USER_PASSWORD.\n"
         "Passwords are never taken from the command line.\n"
         "A user password needs a different owner password.\n"
         "The first line must not be empty or hold a NUL\n"
         "byte, FILE holds at most 4 KiB, and the PDF may not\n"
         "be written over it.",
         [](const std::string& strName, const std::string& strValue, CliOptions& options, std::string&) {
             // An empty name must not get through: in options an empty string stands for an option
             // that was not given.
             if (strValue.empty())
                 return CommandLine::UsageError;
             (strName == "--owner-password-file" ? options.strOwnerPasswordFile : options.strUserPasswordFile) =
                 strValue;
             return CommandLine::Run;
         }},
    };
    return kTable;
}

// The option of the table that strName spells, or null.
const OptionRow* FindOption(const std::string& strName)
{
    for (const OptionRow& option : OptionTable()) {
        for (const std::vector<const char*>* pNames : {&option.names, &option.aliases}) {
            for (const char* pszName : *pNames) {
                // Names match in full and in their exact case; a shortened "--out" finds nothing.
                if (strName == pszName)
                    return &option;
            }
        }
    }
    return nullptr;
}

// Reads the option arg, whose name strName is an option of the table.
CommandLine ReadOption(const OptionRow& option, std::string_view arg, const std::string& strName, CArgReader& args,
                       CliOptions& options, std::string& strError)
{
    // strError must be empty on entry, since a text already in it would keep the general message
    // below from being set.
    std::string strValue;
    switch (option.value) {
    case ValueKind::Flag:
        // Anything after the name counts as a value, even an empty one: "--update=" is refused as
        // "--update=yes" is.
        if (arg.size() != strName.size()) {
            strError = "option " + strName + " takes no value";
            return CommandLine::UsageError;
        }
        break;
    case ValueKind::Needed:
        // Fails just when the option is the last argument and has no value attached. Otherwise it
        // may use up the argument that follows.
        if (!args.Value(arg, strName, strValue)) {
            strError = "option " + strName + " needs " + option.strNeeds;
            return CommandLine::UsageError;
        }
        break;
    // "--help=x" is thus the same as "--help".
    case ValueKind::Unread:
        break;
    }
    CommandLine result = option.pfnHandle(strName, strValue, options, strError);
    // A handler that has set its own message, such as one naming an unknown encoding, keeps it.
    if (result == CommandLine::UsageError && strError.empty())
        strError = "option " + strName + " needs " + option.strNeeds;
    return result;
}

}  // namespace

// Fills options as it goes, so after a UsageError they are half filled and not to be used. The
// command must be the first argument; options and inputs may then come in any order.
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
        // Passed through OptionName because an option put before the command lands here, and its
        // value must not be shown: "--password=WORD" is reported as "--password".
        strError = "unknown command '" + OptionName(command) + "' (use render or check)";
        return CommandLine::UsageError;
    }
    options.strCommand = std::string(command);
    // The bit to be compared with the nCommands of a row.
    const unsigned nCommand = command == "render" ? kRender : kCheck;

    bool bOptionsEnded = false;
    while (!args.AtEnd()) {
        std::string_view arg = args.Next();
        // A lone "-" is an input, standard input, and not an option. An empty argument is kept as
        // an input too, and testing for it first is what allows arg[0] to be read.
        if (bOptionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            // From here on, names that begin with "-" are inputs; a second "--" is one as well.
            bOptionsEnded = true;
            continue;
        }
        const std::string strName = OptionName(arg);
        const OptionRow* pOption = FindOption(strName);
        // An option of the other command does not match and falls through to the messages below,
        // where its row may give the reason.
        if (pOption && (pOption->nCommands & nCommand)) {
            CommandLine result = ReadOption(*pOption, arg, strName, args, options, strError);
            // Help and Version leave at once, so "render --help" works without an INPUT and skips
            // the checks after the loop.
            if (result != CommandLine::Run)
                return result;
            continue;
        }
        // Asked before the general answers, so that these names get the explanation and the
        // alternatives instead of "unknown option".
        if (IsPasswordOption(strName)) {
            strError = "passwords are not taken from the command line, where other users and the shell "
                       "history would see them; use --owner-password-file FILE / --user-password-file FILE "
                       "or VELLPDF_OWNER_PASSWORD / VELLPDF_USER_PASSWORD";
        } else if (pOption && pOption->pszWhyNot) {
            // For "check -o x.pdf" this reads "check writes no PDF file and takes no -o".
            strError = options.strCommand + " " + pOption->pszWhyNot + " and takes no " + strName;
        } else {
            strError = "unknown option " + strName;
        }
        return CommandLine::UsageError;
    }

    // The remaining checks need all the options, since their order is free. A list counts as input
    // even though its names are not known yet and it may prove empty.
    if (options.inputs.empty() && options.inputLists.empty()) {
        strError = "no INPUT given";
        return CommandLine::UsageError;
    }
    // An empty string means not given; the handlers of both options refuse an empty value.
    if (!options.strOutput.empty() && !options.strOutputDir.empty()) {
        strError = "-o and --output-dir exclude each other";
        return CommandLine::UsageError;
    }
    // The PDF and the JSON lines would mix on standard output, and --update needs a file whose
    // time it can compare.
    if (options.strOutput == "-" && (options.bJsonReport || options.bUpdate)) {
        strError = options.bJsonReport ? "--report json goes to standard output, where -o - writes the PDF"
                                       : "--update compares the times of files and cannot write to standard output";
        return CommandLine::UsageError;
    }
    // --font conflicts as well, since its one use is embedding. The message names --embed-fonts
    // first if both were given.
    if (!options.bEmbedFonts &&
        (options.bEmbedFontsOption || !options.strGothicFontFile.empty() || !options.strMinchoFontFile.empty())) {
        strError = options.bEmbedFontsOption ? "--embed-fonts and --no-embed-fonts exclude each other"
                                             : "--font embeds its font and cannot go with --no-embed-fonts";
        return CommandLine::UsageError;
    }
    if (options.unmappable == Unmappable::Geta && options.encoding != Encoding::Utf8) {
        strError = "--unmappable geta needs --encoding utf-8: CP932 input is not converted";
        return CommandLine::UsageError;
    }
    return CheckInputs(options, strError) ? CommandLine::Run : CommandLine::UsageError;
}

// Looks at the inputs as they stand and changes nothing, so it can be called again after names
// have been added to options.inputs.
bool CheckInputs(const CliOptions& options, std::string& strError)
{
    // Each comparison adds 0 or 1. The two password files, the lists and the inputs all compete
    // for one standard input.
    std::size_t nStdinUses = (options.strOwnerPasswordFile == "-") + (options.strUserPasswordFile == "-");
    for (const std::string& strList : options.inputLists)
        nStdinUses += strList == "-";
    std::size_t nStdinInputs = 0;
    for (const std::string& strInput : options.inputs)
        nStdinInputs += strInput == "-";
    // "--inputs-from - -" makes one use and one input, 2 in all, and is refused; "-" named twice
    // as an input is refused too.
    if (nStdinUses + nStdinInputs > 1) {
        strError = "standard input (-) can be read only once";
        return false;
    }
    // Tests the inputs and not the other uses: a list or a password may still come from standard
    // input with --update.
    if (options.bUpdate && nStdinInputs > 0) {
        strError = "--update compares the times of files and cannot read standard input (-)";
        return false;
    }
    // Exactly kMostInputs inputs are still allowed.
    if (options.inputs.size() > kMostInputs) {
        strError = "more than " + std::to_string(kMostInputs) + " inputs";
        return false;
    }
    return true;
}

// Includes what the help leaves out: the aliases, and the options without a help text.
std::vector<std::string> OptionNames()
{
    std::vector<std::string> names;
    for (const OptionRow& option : OptionTable()) {
        names.insert(names.end(), option.names.begin(), option.names.end());
        names.insert(names.end(), option.aliases.begin(), option.aliases.end());
    }
    return names;
}

std::string OptionsHelp()
{
    // The text of each option starts in this column, or on a line of its
    // own under a heading too long for it.
    const std::size_t kTextColumn = 26;
    std::string strHelp;
    for (const OptionRow& option : OptionTable()) {
        // Passes over --help and --version, whose rows have no text.
        if (!option.pszHelp)
            continue;
        std::string strHeading = "  ";
        for (const char* pszName : option.names) {
            // More than the two leading blanks means that a name is already there.
            if (strHeading.size() > 2)
                strHeading += ", ";
            strHeading += pszName;
            // The value follows long names alone: "-o, --output FILE".
            if (option.pszValueName && !IsShortName(pszName))
                strHeading += std::string(" ") + option.pszValueName;
        }
        const std::string strIndent(kTextColumn, ' ');
        // At least two blanks must part the heading from the text. "  --encoding cp932|utf-8" has
        // 24 characters and just fits; "  --unmappable error|geta" has 25, so its text starts on
        // the next line.
        if (strHeading.size() + 2 <= kTextColumn)
            strHelp.append(strHeading).append(kTextColumn - strHeading.size(), ' ');
        else
            strHelp.append(strHeading).append("\n").append(strIndent);
        for (const char* p = option.pszHelp; *p; ++p) {
            strHelp += *p;
            // The indent follows each newline inside the text, and the last newline is added after
            // the loop. A help text must therefore not end in one, or a line of blanks would
            // follow it.
            if (*p == '\n')
                strHelp += strIndent;
        }
        strHelp += '\n';
    }
    return strHelp;
}

}  // namespace vellcli
