/*
 * Gives tests text conversion between UTF-8 and CP932, scratch directories, whole-file reading and
 * writing, and a way to run a program and capture its output. Both conversions go through one
 * iconv routine, and the line builders pass on CP932 or raw file bytes, not UTF-8. Setup failures
 * such as a bad conversion, an unwritable path or a failed spawn throw std::runtime_error, while a
 * program's own failure comes back as a status.
 */
#include "TestUtil.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vtest {

namespace {

std::string Convert(const std::string& text, const char* from, const char* to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open failed");
    // Four output bytes per input byte let one iconv call finish: a one-byte half-width katakana
    // grows to three bytes in UTF-8. The extra 4 keeps the buffer non-empty for empty text.
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        throw std::runtime_error("iconv: text has no form in the target encoding");
    // outLeft counts the bytes iconv left unused, so this trims the padding zeros.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string Cp932(const std::string& utf8)
{
    return Convert(utf8, "UTF-8", "CP932");
}

std::string Utf8(const std::string& cp932)
{
    return Convert(cp932, "CP932", "UTF-8");
}

CStringArray Lines(const std::vector<std::string>& utf8Lines)
{
    CStringArray lines;
    for (const std::string& line : utf8Lines) {
        std::string b = Cp932(line);
        lines.Add(CString(b.data(), static_cast<int>(b.size())));
    }
    return lines;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vellpdf-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the XXXXXX in place, so pattern now holds the real directory name.
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Undo read-only modes a test may have set, so removal works.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened yields an empty string, just like an empty file; FileExists
    // tells them apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

CStringArray ReadLines(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    CStringArray lines;
    std::string::size_type nStart = 0;
    // "a\r\nb\n" gives "a" and "b": after the last newline nStart equals the size, so no empty
    // line follows. Blank lines in between are kept. CP932 trail bytes start at 0x40, so a newline
    // byte never splits a character.
    while (nStart < bytes.size()) {
        std::string::size_type nEnd = bytes.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = bytes.size();
        std::string line = bytes.substr(nStart, nEnd - nStart);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Add(CString(line.data(), static_cast<int>(line.size())));
        nStart = nEnd + 1;
    }
    return lines;
}

// Runs a program with arguments and returns its standard output; the exit
// status goes to *pStatus. Its standard error goes to errPath when one is
// given (a file of the test's own folder).
std::string RunTool(const std::vector<std::string>& argv, int* pStatus, const std::string& errPath)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    if (!errPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    // The pointers borrow from argv's strings, which outlive the spawn call.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    // posix_spawn does not search PATH, so argv[0] must be a path, and argv must not be empty.
    int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop below would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot run " + argv[0]);
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    // Draining comes before waitpid, since a child that fills the pipe would block and never exit.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    // A child ended by a signal reports -1. pStatus is written unconditionally, so it must not be
    // null.
    int status = 0;
    waitpid(pid, &status, 0);
    *pStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

}  // namespace vtest
