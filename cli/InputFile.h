// Reading a print-data file into the lines the library takes.
#ifndef VELLPDF_CLI_INPUTFILE_H
#define VELLPDF_CLI_INPUTFILE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "InputLines.h"
#include "Options.h"

namespace vellcli {

// The name of an input in messages: "<stdin>" for "-".
std::string DisplayName(const std::string& strInput);

// A warning about an input: of a place in it ("3:14", line and column), or
// when strPlace is empty of the whole input.
struct InputWarning {
    std::string strPlace;
    std::string strText;
};

// Makes bytes the lines (see CInputLines::Assign). In UTF-8 a byte-order
// mark at the start is skipped and every line becomes CP932, in place.
// False with strError ("3:14: character 'é' (U+00E9) has no CP932 form")
// when a line cannot be converted; with Unmappable::Geta a character that
// CP932 lacks becomes 〓 instead, with a warning (the first few each with
// their place, the rest counted in one). warnings also tell of an input
// that looks like UTF-8 read as CP932.
bool DecodeLines(std::string&& bytes, Encoding encoding, Unmappable unmappable, CInputLines& lines,
                 std::string& strError, std::vector<InputWarning>& warnings);

// Reads the file strInput ("-" for standard input) and decodes its lines.
// strError is a whole message without the "vellpdf: " prefix; bUnreadable
// tells a file that could not be read from one that could not be decoded.
bool ReadInput(const std::string& strInput, Encoding encoding, Unmappable unmappable, CInputLines& lines,
               std::string& strError, std::vector<InputWarning>& warnings, bool& bUnreadable);

// Reads a whole file ("-" for standard input); false with errno set
// (ECANCELED when a stop was requested meanwhile, EBADF for a standard
// input that was closed at the start). A FIFO or a pipe is
// waited for only until a stop is requested.
bool ReadAll(const std::string& strPath, std::string& strBytes);

// The longest name a list of inputs may hold, in bytes: the longest path
// that open takes.
const std::size_t kMostNameBytes = 4095;

// Reads the names in the list strPath ("-" for standard input), one a line,
// as ReadAll reads, and appends them to names: blank lines are skipped, a
// CR at the end of a line is dropped. False with strError (a whole message
// without the "vellpdf: " prefix) when the list cannot be read, when a name
// holds a NUL byte or more than kMostNameBytes bytes, or when names would
// hold more than nMostNames. Reading stops there: an endless list is never
// held whole.
bool ReadNameList(const std::string& strPath, std::size_t nMostNames, std::vector<std::string>& names,
                  std::string& strError);

// Reads as ReadAll does, but at most nMax bytes into pBuffer, and closes the
// file then: nRead is how many it got.
bool ReadAtMost(const std::string& strPath, char* pBuffer, std::size_t nMax, std::size_t& nRead);

}  // namespace vellcli

#endif
