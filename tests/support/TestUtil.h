// Small helpers shared by the tests.
#pragma once

#include <string>
#include <vector>

#include <vellpdf/CStringArray.h>

namespace vtest {

// The CP932 bytes of a UTF-8 text (through iconv); throws when a character
// has no CP932 form.
std::string Cp932(const std::string& utf8);
// The UTF-8 text of CP932 bytes.
std::string Utf8(const std::string& cp932);

// Print-data lines written in UTF-8, converted to CP932.
CStringArray Lines(const std::vector<std::string>& utf8Lines);

// A fresh, empty directory for one test, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes bytes to a file (throws on failure); reads a whole file.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Runs a program with arguments and returns its standard output; the exit
// status goes to *pStatus. Its standard error goes to errPath when one is
// given (a file of the test's own folder).
std::string RunTool(const std::vector<std::string>& argv, int* pStatus, const std::string& errPath = "");

// The lines of a print-data file (LF or CRLF), bytes unchanged.
CStringArray ReadLines(const std::string& path);

}  // namespace vtest
