// The vellpdf command, driven as a user drives it: the built binary is run
// with arguments, environment and standard input, and its exit status,
// output and PDF files are checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <vellpdf/VellPDF.h>

#include "ImageFiles.h"
#include "Options.h"
#include "PdfFile.h"
#include "TestUtil.h"
#include "fonts/CFontLocator.h"

// Starts the built command as a child process and compares what it leaves behind with expected
// text, exit statuses and PDF contents. A test usually writes input records into its own temporary
// folder, calls Vellpdf, and checks the returned Result and then the files. Vellpdf wraps Process,
// which spawns the child, moves bytes through its pipes under one deadline and reaps it; tests
// that send signals drive Process directly, signalling before Finish. Small helpers build inputs,
// hold FIFOs open, or parse the JSON report strictly. The last tests render the bundled examples
// and compare the command's option names with its man page and README.
extern char** environ;

namespace {

using vtest::PdfFile;

// Every command run here, and every test folder, lives in one folder of
// this program's own: `check` makes its trial files in $TMPDIR.
class OwnTmpdir : public ::testing::Environment {
public:
    // The member dir_ is constructed before this body runs, so its path exists when TMPDIR is set.
    // The object is created while the namespace-scope variable below is initialised, which is
    // before a test fixture makes its own folder.
    OwnTmpdir() { setenv("TMPDIR", dir_.path().c_str(), 1); }

private:
    // Lives as long as the environment object. GoogleTest takes ownership of that object on
    // registration and deletes it at the end, so the folder outlasts the tests that use it.
    vtest::TempDir dir_;
};
::testing::Environment* const g_pOwnTmpdir = ::testing::AddGlobalTestEnvironment(new OwnTmpdir);

// Filled by Process::Finish. status and signal together tell two endings apart: a command that
// catches SIGTERM and exits by itself with 143 gives status 143 and signal 0, while one killed by
// SIGTERM gives status 143 and signal 15.
struct Result {
    // Stays -1 until Finish has reaped the command.
    int status = -1;  // the exit status, or 128 + the signal that ended it
    int signal = 0;   // the signal that ended it, 0 when it exited
    // Set when Finish had to kill the command at the deadline; status is then normally 137 (128 +
    // SIGKILL) and says nothing about how the command would have ended.
    bool timedOut = false;
    // Collected by Pump as it arrives. It stays empty when the command's stdout is closed or goes
    // to a descriptor given in Stdio.
    std::string out;
    std::string err;
};

// How the command starts: by default each standard descriptor is a pipe to
// this process, every signal has its default action and none is blocked.
struct Stdio {
    // Takes precedence over out: a descriptor listed here gets a close action even when out is
    // set.
    std::vector<int> closed;    // of 0, 1 and 2: closed in the command
    // The descriptor is borrowed. The command gets a duplicate, and the caller still has to close
    // its own copy.
    int out = -1;               // when >= 0: the command's stdout instead of a pipe
    // Works by inheritance: SIGINT is ignored in this process around the spawn and is left out of
    // the set of signals reset to their default action.
    bool ignoreSigint = false;  // SIGINT ignored, as for a shell's background command
};

// Long enough for any run here; a command that hangs fails its test.
const std::chrono::seconds kPatience(120);

// The command, running. Its environment is this process's without any
// VELLPDF_ variable, plus env.
class Process {
public:
    // Spawns the command at once. The deadline starts here and is shared by later Feed and Finish
    // calls, so time a test spends between them counts too. On return this process holds the write
    // end of the command's stdin and the read ends of its outputs, as far as pipes were made for
    // them.
    Process(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
            const Stdio& stdio = {})
        : deadline_(std::chrono::steady_clock::now() + kPatience)
    {
        // The path serves twice: as argv[0] of the command and as the file that posix_spawn
        // executes.
        std::vector<std::string> argStrings = {VELLPDF_CLI_PATH};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<std::string> envStrings;
        // Copies the environment without variables that could change the outcome. An owner
        // password set in the developer's shell, for example, would otherwise encrypt PDFs that a
        // test expects to be plain.
        for (char** p = environ; *p; ++p) {
            std::string entry = *p;
            std::string name = entry.substr(0, entry.find('='));
            // The 8 is the length of "VELLPDF_". Names that env sets are skipped as well, because
            // a variable present twice would leave it open which value the command sees.
            if (name.compare(0, 8, "VELLPDF_") != 0 && env.count(name) == 0)
                envStrings.push_back(entry);
        }
        // Added after the filter, so a test can pass VELLPDF_ variables of its own.
        for (const auto& [name, value] : env)
            envStrings.push_back(name + "=" + value);
        // These arrays point into the strings above. They are filled after both string vectors are
        // complete, since a later push_back could move the strings and leave the pointers
        // dangling.
        std::vector<char*> argv, envp;
        for (std::string& s : argStrings)
            argv.push_back(s.data());
        // posix_spawn finds the end of the arguments by this null pointer, and likewise the end of
        // the environment below.
        argv.push_back(nullptr);
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);

        // Linear search is enough here: the list holds at most the three standard descriptors.
        auto closed = [&](int fd) {
            return std::find(stdio.closed.begin(), stdio.closed.end(), fd) != stdio.closed.end();
        };
        // -1 marks a descriptor without a pipe, either because it is closed in the command or
        // because stdout goes elsewhere. The loop after the spawn relies on that mark.
        int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
        for (int fd = 0; fd < 3; ++fd) {
            // O_CLOEXEC keeps the original pipe ends out of the command. If it inherited the write
            // end of its own stdin, closing ours would not give it an end of input. The duplicates
            // made by the dup2 actions do not carry the flag, so they survive the exec.
            if (!closed(fd) && !(fd == 1 && stdio.out >= 0) && pipe2(pipes[fd], O_CLOEXEC) != 0)
                throw std::runtime_error("pipe failed");
        }
        // File actions are carried out in the child between its creation and the exec, so the
        // descriptors of this process are left as they are.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd = 0; fd < 3; ++fd) {
            // For stdin the command gets the read end, pipes[0][0]; for the outputs it gets the
            // write end, for example pipes[2][1] as its stderr.
            if (closed(fd))
                posix_spawn_file_actions_addclose(&actions, fd);
            else if (fd == 1 && stdio.out >= 0)
                posix_spawn_file_actions_adddup2(&actions, stdio.out, 1);
            else
                posix_spawn_file_actions_adddup2(&actions, pipes[fd][fd == 0 ? 0 : 1], fd);
        }
        // The command may exit before it reads its input: writing to it must
        // then fail with EPIPE here instead of killing the test. The command
        // itself starts with the default actions and no signal blocked.
        signal(SIGPIPE, SIG_IGN);
        // The attributes carry a signal mask and a set of signals to reset. Both take effect only
        // through the flags set below.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t signals;
        sigemptyset(&signals);
        // The set is still empty here, which means that no signal is blocked in the command. The
        // attribute takes a copy, so the same variable can be filled for the next call.
        posix_spawnattr_setsigmask(&attr, &signals);
        // SIGPIPE has to be listed because it was just set to ignored in this process, and an
        // ignored signal would stay ignored across the exec. SIGINT is left out when the test
        // wants exactly that inheritance.
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
            if (sig != SIGINT || !stdio.ignoreSigint)
                sigaddset(&signals, sig);
        }
        posix_spawnattr_setsigdefault(&attr, &signals);
        // Without these flags posix_spawn disregards the mask and the set given above.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // An ignored signal stays ignored in the command: ignored here for
        // the spawn only.
        struct sigaction ignore {
        }, old{};
        // Zero-initialised apart from the handler, so no flags are set and no further signal is
        // blocked.
        ignore.sa_handler = SIG_IGN;
        if (stdio.ignoreSigint)
            sigaction(SIGINT, &ignore, &old);
        // Returns an error number instead of setting errno; the result is kept until the
        // attributes are destroyed and the command's pipe ends are closed.
        int rc = posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), envp.data());
        // Restores the previous action straight after the spawn, so that an interrupt from the
        // terminal still ends the test program.
        if (stdio.ignoreSigint)
            sigaction(SIGINT, &old, nullptr);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        // Closes the ends that belong to the command. If this process kept a write end of stdout
        // or stderr, reading would not come to an end after the command exits, and Finish would
        // wait until its deadline.
        for (int fd = 0; fd < 3; ++fd) {
            if (pipes[fd][0] >= 0) {
                close(pipes[fd][fd == 0 ? 0 : 1]);
                // Keeps the opposite end: index 1 for stdin, to write to it, and index 0 for the
                // outputs, to read from them.
                fds_[fd] = pipes[fd][fd == 0 ? 1 : 0];
            }
        }
        if (rc != 0) {
            pid_ = -1;
            throw std::runtime_error("posix_spawn failed");
        }
    }

    // Matters when a failed ASSERT leaves the test before Finish. The command is then killed and
    // reaped here, so it neither runs on nor remains as a zombie.
    ~Process()
    {
        for (int& fd : fds_) {
            if (fd >= 0)
                close(fd);
        }
        // After Finish pid_ is -1 and nothing is signalled.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // A copy would own the same descriptors and child, and both destructors would close and kill
    // them.
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Usable until Finish, which sets it to -1. Passing -1 to kill would address every process the
    // user may signal, so tests send their signals before they call Finish.
    pid_t pid() const { return pid_; }
    // The write end of its stdin, -1 once closed.
    int stdinFd() const { return fds_[0]; }

    // Writes all of text to its stdin, draining its outputs meanwhile so that
    // no pipe fills up; false when that took too long.
    bool Feed(const std::string& text)
    {
        // Progress is kept across rounds because one write may take a part of the text only.
        std::size_t nWritten = 0;
        // The loop also ends when Pump has closed stdin because the command stopped reading. That
        // counts as success, since commands that fail early need not read their input.
        while (fds_[0] >= 0 && nWritten < text.size()) {
            if (!Pump(&text, nWritten))
                return false;
        }
        return true;
    }

    // Can be called repeatedly: Finish calls it although Pump or the test may have closed the
    // descriptor already.
    void CloseStdin()
    {
        if (fds_[0] >= 0)
            close(fds_[0]);
        fds_[0] = -1;
    }

    // Feeds stdinText, closes stdin, reads both outputs to their end and
    // waits for the exit. A command still running after kPatience is killed.
    Result Finish(const std::string& stdinText = "")
    {
        // The order matters. The input goes in first, then its end is signalled, then the outputs
        // are read to their end, and only then is the exit awaited. Waiting earlier could hang on
        // a command that is blocked on a full output pipe.
        bool bInTime = Feed(stdinText);
        CloseStdin();
        // Pump needs a position to advance; without text to write it stays 0.
        std::size_t nNone = 0;
        // A descriptor becomes -1 once its end is reached, so the loop runs until both outputs are
        // closed or time is up.
        while (bInTime && (fds_[1] >= 0 || fds_[2] >= 0))
            bInTime = Pump(nullptr, nNone);
        int status = 0;
        // The command may close its outputs and go on working, so the wait polls with WNOHANG and
        // checks the deadline between attempts. A blocking waitpid could not be given a time
        // limit.
        while (bInTime && waitpid(pid_, &status, WNOHANG) == 0) {
            bInTime = std::chrono::steady_clock::now() < deadline_;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Covers a timeout in any of the steps above. SIGKILL cannot be caught, so the blocking
        // waitpid that follows returns.
        if (!bInTime) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            result_.timedOut = true;
        }
        // The child has been reaped and its number may be given to another process. Clearing it
        // keeps the destructor from killing a stranger.
        pid_ = -1;
        if (WIFSIGNALED(status))
            result_.signal = WTERMSIG(status);
        // Follows the shell's convention: an exit with 2 gives 2, a death by SIGKILL gives 128 + 9
        // = 137.
        result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result_;
    }

private:
    // One round of moving bytes: into stdin from text at nWritten, out of
    // stdout and stderr. False once the deadline has passed.
    bool Pump(const std::string* text, std::size_t& nWritten)
    {
        // The remaining time becomes the timeout of poll, so one round cannot outlast the deadline
        // by waiting for a silent command.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // At most three entries. The outputs come first, so they are drained before more input is
        // written in the same round.
        pollfd pfd[3];
        int n = 0;
        for (int fd = 1; fd < 3; ++fd) {
            if (fds_[fd] >= 0)
                pfd[n++] = {fds_[fd], POLLIN, 0};
        }
        // Stdin is watched only while there is text to write. An idle pipe is nearly always
        // writable and would turn the poll into a busy loop.
        if (text && fds_[0] >= 0)
            pfd[n++] = {fds_[0], POLLOUT, 0};
        // Zero means the timeout ran out and -1 an error such as an interruption by a signal. In
        // both cases no entry is valid, so the round ends without moving bytes.
        if (poll(pfd, static_cast<nfds_t>(n), static_cast<int>(left.count())) <= 0)
            return true;  // the deadline is checked on the next round
        for (int k = 0; k < n; ++k) {
            // Also set for a hang-up or an error, which poll reports without being asked. The read
            // or write below then finds the end of file or EPIPE.
            if (!pfd[k].revents)
                continue;
            if (pfd[k].fd == fds_[0]) {
                ssize_t w = write(fds_[0], text->data() + nWritten, text->size() - nWritten);
                if (w > 0)
                    nWritten += static_cast<std::size_t>(w);
                // With SIGPIPE ignored, a write to a command that has exited fails with EPIPE.
                // Closing stdin makes fds_[0] -1, and that ends the loop in Feed.
                if (w < 0)
                    CloseStdin();  // the command no longer reads
                continue;
            }
            // Finds which output the entry belongs to, because its place in pfd shifts when one of
            // them is already closed.
            for (int fd = 1; fd < 3; ++fd) {
                if (pfd[k].fd != fds_[fd])
                    continue;
                char buffer[65536];
                ssize_t r = read(fds_[fd], buffer, sizeof buffer);
                // A positive count is appended, 0 is the end of the stream and closes it, and an
                // interrupted read leaves it open for the next round. Bytes are kept as they are,
                // including NULs in a PDF sent to stdout.
                if (r > 0) {
                    (fd == 1 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(r));
                } else if (r == 0 || errno != EINTR) {
                    close(fds_[fd]);
                    fds_[fd] = -1;
                }
            }
        }
        return true;
    }

    // -1 when there is no child to signal or reap.
    pid_t pid_ = -1;
    int fds_[3] = {-1, -1, -1};  // stdin's write end, stdout's and stderr's read ends
    // Fixed in the constructor and not extended, so a test with several Feed calls has the same
    // total time as one that calls Finish at once.
    std::chrono::steady_clock::time_point deadline_;
    // Outputs are collected here during Feed as well, so what Finish returns includes text printed
    // before it was called.
    Result result_;
};

// Runs the command to its end with stdinText as its standard input.
Result Vellpdf(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
               const std::string& stdinText = "", const Stdio& stdio = {})
{
    Process process(args, env, stdio);
    return process.Finish(stdinText);
}

// A final line end adds no empty last entry, while an empty line in the middle is kept: "a\n\nb"
// gives "a", "" and "b". Empty text gives no lines, which lets a test express empty stderr as an
// empty vector. A CR before the line end stays in the line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line end; start then moves past the end of the text and the
        // loop stops.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Puts end after the last line as well, so Join followed by SplitLines gives back lines that hold
// no line end. With " " as end it is used to label a failed case by its arguments.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// A PDF that qpdf opens without a warning.
PdfFile OpenPdf(const std::string& path, const std::string& password = "")
{
    PdfFile pdf(path, password);
    // The streamed message is evaluated only when the check fails, that is when there is a
    // warning. front() is therefore not called on an empty vector.
    EXPECT_TRUE(pdf.warnings().empty()) << path << ": " << pdf.warnings().front();
    return pdf;
}

// The names in a folder.
std::set<std::string> Names(const std::string& path)
{
    // Lists files and folders of one level, without descending. Tests take it before and after a
    // run to show that no temporary or partial file was left.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.insert(entry.path().filename().string());
    return names;
}

// The text that follows EVP010 in the expected messages. The tests compare stderr as UTF-8.
const std::string kFileOpen = "ファイルオープンに失敗しました。";
// The text that follows EVP020 in the expected messages.
const std::string kFatal = "致命的なエラーが発生しました。";
// Shared by the tests that provoke a bad page size. The two units agree: a point is 25.4 / 72 mm
// or about 3.53 tenths, so 3 points are 10.6 tenths and 14400 points are 50800.
const std::string kPageSizeValue =
    "a page height or width outside 3 to 14400 points (10.6 to 50800 tenths of a millimetre)";

// GoogleTest builds a new object for every test, so tests have separate folders and can reuse
// names such as in.tsv.
class CliTest : public ::testing::Test {
protected:
    // Writes UTF-8 lines into name, converted to CP932 unless utf8.
    std::string Input(const std::string& name, const std::vector<std::string>& lines, bool utf8 = false,
                      const std::string& end = "\n")
    {
        // Returns the full path, which the command then repeats in its messages. Writing the same
        // name again replaces the file, as the tests that loop over cases do.
        std::string text = Join(lines, end);
        vtest::WriteFile(dir.file(name), utf8 ? text : vtest::Cp932(text));
        return dir.file(name);
    }

    vtest::TempDir dir;
};

// Three lines with two pages, hence the "3 lines, 2 pages" that check reports. Both pages have a
// title in the last field, which gives two outline entries, and the OUTLINE keyword shows up as
// the page mode /UseOutlines.
const std::vector<std::string> kTwoPages = {"■Document\tOUTLINE", "■Page\tA4Y\t2970\t2100\t請求書",
                                            "■Page\tA4X\t2100\t2970\t明細 (横)"};

// Without -o the PDF takes the input's folder and name with the extension replaced, and that path
// is what stdout prints.
TEST_F(CliTest, RendersNextToTheInputAndPrintsThePdfName)
{
    std::string input = Input("invoice.tsv", kTwoPages);
    Result r = Vellpdf({"render", input});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("invoice.pdf") + "\n");
    EXPECT_EQ(r.err, "");  // no progress or anything else when stderr is no terminal
    PdfFile pdf = OpenPdf(dir.file("invoice.pdf"));
    EXPECT_EQ(pdf.page_count(), 2);
    ASSERT_EQ(pdf.outlines().size(), 2u);
    EXPECT_EQ(pdf.outlines()[1].title_utf8, "明細 (横)");
    EXPECT_FALSE(pdf.encryption().encrypted);
}

// The encoding name is accepted in several spellings, with its value in the next argument or after
// '='. A byte-order mark left in place would spoil the first record, and a CR left in place would
// end up in a title; the checks below look for both.
TEST_F(CliTest, Utf8AndCrlfInputGiveTheSamePdfAsCp932WithLf)
{
    std::string withoutFinalLf = vtest::Cp932(Join(kTwoPages));
    // Removes the LF after the last record, so the last line ends with the file.
    withoutFinalLf.pop_back();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string bytes;
    } cases[] = {
        {"utf8.tsv", {"--encoding", "utf-8"}, Join(kTwoPages)},
        {"utf8-crlf.tsv", {"--encoding=UTF-8"}, Join(kTwoPages, "\r\n")},
        {"utf8-bom.tsv", {"--encoding", "utf8"}, "\xEF\xBB\xBF" + Join(kTwoPages)},
        {"cp932-crlf.tsv", {}, vtest::Cp932(Join(kTwoPages, "\r\n"))},
        {"cp932-no-final-lf.tsv", {"--encoding", "cp932"}, withoutFinalLf},
    };
    // The cases share one output file, so a run also replaces the PDF of the case before it.
    for (const Case& c : cases) {
        vtest::WriteFile(dir.file(c.name), c.bytes);
        std::vector<std::string> args = {"render", dir.file(c.name), "-o", dir.file("out.pdf")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Vellpdf(args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        PdfFile pdf = OpenPdf(dir.file("out.pdf"));
        EXPECT_EQ(pdf.page_mode(), "/UseOutlines") << c.name;  // the first line was read intact
        ASSERT_EQ(pdf.outlines().size(), 2u) << c.name;
        // Titles are the last field of their lines: no CR may cling to them.
        EXPECT_EQ(pdf.outlines()[0].title_utf8, "請求書") << c.name;
        EXPECT_EQ(pdf.outlines()[1].title_utf8, "明細 (横)") << c.name;
    }
}

// In the first case the columns add up as follows: ■Page takes 1 to 5, a tab 6, A4Y 7 to 9, a tab
// 10, 2970 11 to 14, a tab 15, 2100 16 to 19, a tab 20, and Caf 21 to 23, which puts é in column
// 24. An incomplete sequence is reported at its first byte.
TEST_F(CliTest, Utf8ThatCp932CannotHoldIsAnErrorNamingLineAndColumn)
{
    struct Case {
        std::string line2;
        std::string message;
    } cases[] = {
        {"■Page\tA4Y\t2970\t2100\tCafé", "2:24: character 'é' (U+00E9) has no CP932 form"},
        // Columns count characters, not bytes.
        {"■Page\tA4Y\t2970\t2100\t表紙🙂", "2:23: character '🙂' (U+1F642) has no CP932 form"},
        {"■Page\tA4Y\t\xFF", "2:11: invalid UTF-8 byte 0xFF"},
        {"■Page\tA4Y\t\xE8\xA1", "2:11: invalid UTF-8 byte 0xE8"},
    };
    for (const Case& c : cases) {
        // The faulty record stands between two good lines, so the reported line number 2 has to be
        // counted. The text is written as raw bytes, since it could not be converted to CP932.
        std::string input = Input("in.tsv", {"■Document\tNONE", c.line2, "■Page\tA4Y\t2970\t2100"}, true);
        for (const char* command : {"render", "check"}) {
            Result r = Vellpdf({command, "--encoding", "utf-8", input});
            EXPECT_EQ(r.status, 1) << command << " " << c.message;
            EXPECT_EQ(r.err, "vellpdf: " + input + ":" + c.message + "\n") << command;
            EXPECT_EQ(r.out, "") << command;
        }
        // Conversion fails before an output is created, for render as well as for check.
        EXPECT_FALSE(vtest::FileExists(dir.file("in.pdf"))) << c.message;
    }
}

TEST_F(CliTest, StandardInputNeedsAnOutputName)
{
    // CRLF input through a pipe has to be read like a file with LF.
    std::string bytes = vtest::Cp932(Join(kTwoPages, "\r\n"));
    Result r = Vellpdf({"render", "-", "-o", dir.file("stdin.pdf")}, {}, bytes);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(OpenPdf(dir.file("stdin.pdf")).page_count(), 2);

    r = Vellpdf({"check", "-"}, {}, bytes);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "<stdin>: ok (3 lines, 2 pages)\n");

    // Without -o there is no name to derive the PDF from; the other two cases ask for standard
    // input twice, which can be read only once. The first list spells out its type because the
    // type of the braced lists after it is taken from it.
    for (std::vector<std::string> args : {std::vector<std::string>{"render", "-"},
                                          {"render", "-", "-", "-o", dir.file("x.pdf")},
                                          {"check", "--owner-password-file", "-", "-"}}) {
        r = Vellpdf(args, {}, bytes);
        EXPECT_EQ(r.status, 2) << Join(args, " ");
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Try 'vellpdf --help'"), std::string::npos) << r.err;
    }
}

// The two lines of a usage error.
std::vector<std::string> Usage(const std::string& message)
{
    // Returns lines rather than text, to be compared with SplitLines of stderr. Tests use it
    // together with exit status 2.
    return {"vellpdf: " + message, "Try 'vellpdf --help' for more information."};
}

// Status 0 means done, 1 that an input or its PDF failed, and 2 that the command line was refused.
// For most failed writes, stderr has the library's code and message first and then a line saying
// which input or output is to blame.
TEST_F(CliTest, ExitStatusAndMessageOfEachOutcome)
{
    std::string good = Input("good.tsv", {"■Page\tA4Y\t2970\t2100"});
    std::string badSize = Input("bad-size.tsv", {"■Page\tA4Y\t2970\t2100", "■Page\tA4Y\t0\t2100"});
    // The parent folders do not exist, which makes opening the output fail although the input is
    // good.
    std::string missingDir = dir.file("no/such/dir/out.pdf");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> err;  // empty: stderr must be empty
    } cases[] = {
        {{"render", good, "-o", dir.file("good.pdf")}, 0, {}},
        {{"render", good, "-o", missingDir},
         1,
         {"vellpdf: EVP010: " + kFileOpen + " (" + missingDir + ")",
          // The output is to blame, not the input.
          "vellpdf: " + good + ": writing " + missingDir +
              " fails: libharu error 0x1017 HPDF_FILE_OPEN_ERROR (No such file or directory)"}},
        {{"render", good, "-o", dir.path()}, 1, {"vellpdf: EVP010: " + kFileOpen + " (" + dir.path() + ")"}},
        {{"render", badSize},
         1,
         {"vellpdf: EVP020: " + kFatal + " (" + dir.file("bad-size.pdf") + ")",
          "vellpdf: " + badSize +
              ":2: the write fails on this line: libharu error 0x1054 HPDF_PAGE_INVALID_SIZE: " + kPageSizeValue}},
        {{"render", dir.file("missing.tsv")},
         1,
         {"vellpdf: cannot read " + dir.file("missing.tsv") + ": No such file or directory"}},
        {{}, 2, Usage("no command given")},
        {{"draw", good}, 2, Usage("unknown command 'draw' (use render or check)")},
        {{"render"}, 2, Usage("no INPUT given")},
        {{"render", "--frobnicate=1", good}, 2, Usage("unknown option --frobnicate")},
        {{"render", "-j", "0", good}, 2, Usage("option -j needs a number of jobs from 1 to 1024")},
        {{"render", "--encoding", "latin1", good}, 2, Usage("unknown encoding 'latin1' (use cp932 or utf-8)")},
        {{"render", "--encryption", "aes-128", good},
         2,
         Usage("unknown encryption 'aes-128' (use aes-256 or rc4-128)")},
        {{"render", "--compress=yes", good}, 2, Usage("option --compress takes no value")},
        {{"render", "--permission", "print,fly", good},
         2,
         Usage("option --permission needs print, copy, edit, edit-all (comma-separated) or a number")},
        {{"check", "-o", "x.pdf", good}, 2, Usage("check writes no PDF file and takes no -o")},
        {{"check", "--update", good}, 2, Usage("check writes no PDF file and takes no --update")},
        {{"render", "--report", "xml", good}, 2, Usage("unknown report 'xml' (use json)")},
        {{"render", "--report=json", good, "-o", "-"},
         2,
         Usage("--report json goes to standard output, where -o - writes the PDF")},
        {{"render", good, badSize, "--output", "-"},
         2,
         Usage("-o names the PDF of a single INPUT; without it each INPUT gets its own")},
        {{"render", good, badSize, "-o", dir.file("one.pdf")},
         2,
         Usage("-o names the PDF of a single INPUT; without it each INPUT gets its own")},
    };
    for (const Case& c : cases) {
        Result r = Vellpdf(c.args);
        EXPECT_EQ(r.status, c.status) << Join(c.args, " ") << "\n" << r.err;
        // Compares the whole of stderr, so an additional line is a failure as much as a lacking
        // one.
        EXPECT_EQ(SplitLines(r.err), c.err) << Join(c.args, " ");
    }
    // Written by the first case. The later cases that use the same input must not have damaged it.
    EXPECT_EQ(OpenPdf(dir.file("good.pdf")).page_count(), 1);
    // A write that fails halfway must not leave a file that looks like a result.
    EXPECT_FALSE(vtest::FileExists(dir.file("bad-size.pdf")));
}

// A text record in the Mincho face. Its last field is Japanese text, so the PDF needs a Japanese
// font.
const std::string kMinchoText =
    "◆String\tＭＳ 明朝\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t"
    "2000\t日本語";

// The IPA font file of a family, as fontconfig finds it.
std::string IpaFontFile(const char* family)
{
    std::string file;
    // Find wants a place for the index of the face within its file; callers here need only the
    // path.
    unsigned index = 0;
    CFontLocator().Find(family, file, index);
    return file;
}

// The command embeds the faces' fonts unless --no-embed-fonts is given;
// --font names a face's file.
TEST_F(CliTest, FontsAreEmbeddedUnlessNoEmbedFontsIsGiven)
{
    // One text record gives the page exactly one font, which the checks below inspect.
    std::string input = Input("text.tsv", {"■Page\tA4Y\t2970\t2100", kMinchoText});
    const std::string out = dir.file("out.pdf");
    struct Case {
        std::vector<std::string> args;
        bool embedded;
    } cases[] = {
        {{}, true},
        {{"--embed-fonts"}, true},
        {{"--font", "mincho=" + IpaFontFile("IPAMincho")}, true},
        {{"--no-embed-fonts"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", input, "-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Vellpdf(args);
        ASSERT_EQ(r.status, 0) << Join(c.args, " ") << ": " << r.err;
        EXPECT_EQ(r.err, "") << Join(c.args, " ");
        std::vector<vtest::PdfFont> fonts = OpenPdf(out).fonts(0);
        ASSERT_EQ(fonts.size(), 1u);
        if (c.embedded) {
            // An embedded subset has a name such as /ABCDEF+IPAMincho: a slash and a tag of six
            // letters make seven characters. The tag can vary, so the comparison starts at
            // position 7 with the plus sign.
            EXPECT_EQ(fonts[0].base_font.substr(7), "+IPAMincho") << Join(c.args, " ");
            EXPECT_EQ(fonts[0].encoding, "/Identity-H") << Join(c.args, " ");
            EXPECT_NE(fonts[0].font_file2, "") << Join(c.args, " ");
        } else {
            // Without embedding the PDF names the font and relies on the reader to supply it, so
            // there is neither a subset tag nor a font file.
            EXPECT_EQ(fonts[0].base_font, "/MS-Mincho");
            EXPECT_EQ(fonts[0].font_file2, "");
        }
    }

    // A font file that cannot be opened is found out while rendering, so the status is 1. The
    // first message names the font file, the second the PDF that could not be written.
    const std::string missing = dir.file("missing.ttf");
    const std::string never = dir.file("never.pdf");
    Result r = Vellpdf({"render", "--font", "mincho=" + missing, input, "-o", never});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(r.err), (std::vector<std::string>{"vellpdf: EVP010: " + kFileOpen + " (" + missing + ")",
                                                           "vellpdf: " + input + ": writing " + never +
                                                               " fails: font file cannot be opened: " + missing +
                                                               ": No such file or directory"}));
    EXPECT_FALSE(vtest::FileExists(never));

    // Covers an unknown face, an empty file name, a lacking '=' and an empty face. The form of the
    // value is wrong in these cases, hence status 2.
    for (const char* bad : {"bold=x.ttf", "gothic=", "gothic", "=x.ttf"}) {
        r = Vellpdf({"render", "--font", bad, input});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(SplitLines(r.err), Usage("--font takes gothic=FILE or mincho=FILE")) << bad;
    }
    // The contradiction must be found whichever option comes first, and check must refuse it as
    // render does.
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"--no-embed-fonts", "--font", "mincho=x.ttf"}, "--font embeds its font and cannot go with --no-embed-fonts"},
        {{"--font=gothic=x.ttf", "--no-embed-fonts"}, "--font embeds its font and cannot go with --no-embed-fonts"},
        {{"--embed-fonts", "--no-embed-fonts"}, "--embed-fonts and --no-embed-fonts exclude each other"},
    };
    for (const Refused& c : refused) {
        for (const char* command : {"render", "check"}) {
            std::vector<std::string> args = {command, input};
            args.insert(args.end(), c.args.begin(), c.args.end());
            r = Vellpdf(args);
            EXPECT_EQ(r.status, 2) << Join(args, " ");
            EXPECT_EQ(SplitLines(r.err), Usage(c.message)) << Join(args, " ");
        }
    }
    // This is the name the refused render commands would have derived from text.tsv.
    EXPECT_FALSE(vtest::FileExists(dir.file("text.pdf")));
}

// With --no-embed-fonts the command writes what the library's file writer
// writes from the same lines and options, byte for byte.
TEST_F(CliTest, NoEmbedFontsWritesTheFileWritersPdf)
{
    const std::string owner = "Owner-Kx9q-73", user = "User-Zt4w-18";
    // The line end after the password is not part of it; the library call below gets the password
    // without it.
    vtest::WriteFile(dir.file("user.txt"), user + "\n");
    struct Case {
        // A case describes the same output twice: args for the command, and the remaining fields
        // for the direct call of the library. Both descriptions have to be changed together.
        const char* example;
        std::vector<std::string> args;
        int colorMode;
        VELLPDF_PERMISSION permission;
        std::string owner, user;
    } cases[] = {
        {"invoice", {}, 0, VELLPDF_PERMISSION_DEFAULT, "", ""},
        {"ledger", {"--color"}, 1, VELLPDF_PERMISSION_DEFAULT, "", ""},
        {"vertical",
         {"--encryption", "rc4-128", "--permission", "print,copy", "--user-password-file", dir.file("user.txt")},
         0,
         VELLPDF_PERMISSION_PRINT | VELLPDF_PERMISSION_COPY,
         owner,
         user},
    };
    for (const Case& c : cases) {
        const std::string input = std::string(VELLPDF_EXAMPLES_DIR) + "/" + c.example + ".tsv";
        std::vector<std::string> args = {"render", "--no-embed-fonts", input, "-o", dir.file("command.pdf")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::map<std::string, std::string> env;
        // An unencrypted case gets no password variable at all, so it also covers a run without
        // one.
        if (!c.owner.empty())
            env["VELLPDF_OWNER_PASSWORD"] = c.owner;
        Result r = Vellpdf(args, env);
        ASSERT_EQ(r.status, 0) << c.example << ": " << r.err;

        // The identifier passed here decides the concrete class, and the cast below relies on the
        // two matching. A result of 1 means success for both this call and Write.
        CVellBaseClass* p = nullptr;
        ASSERT_EQ(VellPDFCreateInstance(CIDPDF_FILEWRITER, &p), 1);
        auto* writer = static_cast<CVellPDFFileWriter1*>(p);
        const int nWritten = writer->Write(c.colorMode, dir.file("writer.pdf").c_str(), vtest::ReadLines(input),
                                           c.permission, c.owner.c_str(), c.user.c_str());
        // Released before the result is checked, because ASSERT_EQ leaves the test and would skip
        // it.
        writer->Release();
        ASSERT_EQ(nWritten, 1) << c.example;
        // Compares inside EXPECT_TRUE so that a failure prints the short message; EXPECT_EQ would
        // print both PDFs.
        EXPECT_TRUE(vtest::ReadFile(dir.file("command.pdf")) == vtest::ReadFile(dir.file("writer.pdf")))
            << c.example << ": the PDFs differ";
    }
}

// A fontconfig configuration without any font, in the test's folder.
std::map<std::string, std::string> WithoutFonts(const vtest::TempDir& dir)
{
    // Creates the cache folder and the configuration in the test's folder. A test that compares
    // folder listings has to call this before it takes the first one.
    std::filesystem::create_directories(dir.file("fc-cache"));
    // The configuration names a font folder that does not exist, and a cache folder of its own, so
    // neither installed fonts nor cached data of the user come into play.
    vtest::WriteFile(dir.file("no-fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.file("none") +
                                                    "</dir><cachedir>" + dir.file("fc-cache") +
                                                    "</cachedir></fontconfig>\n");
    return {{"FONTCONFIG_FILE", dir.file("no-fonts.conf")}};
}

// Without the IPA fonts the command fails before any output is touched, and
// says once what it looked for and the ways out.
TEST_F(CliTest, MissingFontsFailTheCommandAndNameTheWaysOut)
{
    const std::map<std::string, std::string> noFonts = WithoutFonts(dir);
    std::string a = Input("a.tsv", {"■Page\tA4Y\t2970\t2100", kMinchoText});
    std::string b = Input("b.tsv", {"■Page\tA4Y\t2970\t2100"});
    // A recognisable content: if the command opened or replaced this output before it looked for
    // fonts, the text would be gone.
    vtest::WriteFile(dir.file("a.pdf"), "old");
    std::filesystem::create_directory(dir.file("tmp"));
    // Looked up in this process, which still has the normal fontconfig configuration, so it is
    // found although the command is given one without fonts.
    const std::string ipam = IpaFontFile("IPAMincho");
    // When both fonts are lacking, one message names IPAGothic and the packages of both. When one
    // face is given with --font, the message is about the other face and its package alone.
    const std::string noIpaGothic = "vellpdf: font not installed: IPAGothic (install fonts-ipafont-gothic and "
                                    "fonts-ipafont-mincho, or use --no-embed-fonts)";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> err;
    } cases[] = {
        {{"render", "-j", "2", a, b}, 1, {noIpaGothic}},
        {{"check", a, b}, 1, {noIpaGothic}},
        {{"render", "--font", "mincho=" + ipam, a, b},
         1,
         {"vellpdf: font not installed: IPAGothic (install fonts-ipafont-gothic, or use --font gothic=FILE)"}},
        {{"render", "--font", "gothic=" + ipam, a},
         1,
         {"vellpdf: font not installed: IPAMincho (install fonts-ipafont-mincho, or use --font mincho=FILE)"}},
    };
    // Taken after the setup is complete, so that a difference later on can come only from the
    // command.
    const std::set<std::string> before = Names(dir.path());
    for (const Case& c : cases) {
        std::map<std::string, std::string> env = noFonts;
        // Separate from the test's folder, so leftovers of check's trial write would be noticed
        // there.
        env["TMPDIR"] = dir.file("tmp");
        Result r = Vellpdf(c.args, env);
        EXPECT_EQ(r.status, c.status) << Join(c.args, " ");
        EXPECT_EQ(SplitLines(r.err), c.err) << Join(c.args, " ");
        EXPECT_EQ(r.out, "") << Join(c.args, " ");
        EXPECT_EQ(Names(dir.path()), before) << Join(c.args, " ");
        EXPECT_EQ(vtest::ReadFile(dir.file("a.pdf")), "old");
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
    }
    // Named files, or no embedding, need no installed font.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--font", "gothic=" + ipam, "--font", "mincho=" + ipam}, {"--no-embed-fonts"}}) {
        // Puts the command and inputs first, which also shows that options may follow the inputs.
        args.insert(args.begin(), {"render", a, b});
        Result r = Vellpdf(args, noFonts);
        EXPECT_EQ(r.status, 0) << Join(args, " ") << ": " << r.err;
        EXPECT_EQ(r.err, "") << Join(args, " ");
    }
}

// The warning is counted per input and does not change the status, which stays 0. An input whose
// lines are all drawn gets no warning.
TEST_F(CliTest, RenderTellsHowManyLinesOfEachInputItDidNotDraw)
{
    std::string clean = Input("clean.tsv", {"■Page\tA4Y\t2970\t2100"});
    std::string one = Input("one.tsv", {"■Page\tA4Y\t2970\t2100", "junk"});
    // Four lines of which one is drawn: the ◆Line stands before the first page, the second ■Page
    // has too few fields, and the last line is blank. That makes the 3 lines of the warning.
    std::string three = Input(
        "three.tsv", {"◆Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0", "■Page\tA4Y\t2970\t2100", "■Page\tA4Y", ""});
    // The é is in column 18: ◆String takes 1 to 7, a tab 8, the font name 9 to 13, a tab 14, and
    // Caf 15 to 17. The blank line and the record with too few fields are the 2 lines not drawn.
    std::string utf8 = Input("utf8.tsv", {"■Page\tA4Y\t2970\t2100", "", "◆String\tＭＳ 明朝\tCafé"}, true);
    // The apostrophe needs more than a pair of quotes. The suggested command closes the quotes,
    // adds an escaped apostrophe and opens them again, which a shell reads back as the original
    // name.
    std::string quoted = Input("it's mine.tsv", {"■Page\tA4Y\t2970\t2100", "junk"});
    struct Case {
        std::vector<std::string> args;
        std::string stdinText;
        std::vector<std::string> err;
    } cases[] = {
        {{"-j", "2", clean, one, three},
         "",
         {"vellpdf: warning: " + one + ": 1 line not drawn (vellpdf check " + one + " lists them)",
          "vellpdf: warning: " + three + ": 3 lines not drawn (vellpdf check " + three + " lists them)"}},
        // The check that lists them reads the input as render did.
        {{"--encoding", "utf-8", "--unmappable", "geta", utf8},
         "",
         {"vellpdf: warning: " + utf8 + ":3:18: character 'é' (U+00E9) has no CP932 form; written as 〓",
          "vellpdf: warning: " + utf8 + ": 2 lines not drawn (vellpdf check --encoding utf-8 --unmappable geta " +
              utf8 + " lists them)"}},
        {{"-", "-o", dir.file("stdin.pdf")},
         vtest::Cp932("■Page\tA4Y\t2970\t2100\njunk\n"),
         {"vellpdf: warning: <stdin>: 1 line not drawn (vellpdf check - lists them)"}},
        // A name that the shell would split is quoted for it.
        {{quoted},
         "",
         {"vellpdf: warning: " + quoted + ": 1 line not drawn (vellpdf check '" + dir.file("it'\\''s mine.tsv") +
          "' lists them)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", "--no-embed-fonts"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Vellpdf(args, {}, c.stdinText);
        EXPECT_EQ(r.status, 0) << Join(args, " ") << ": " << r.err;
        EXPECT_EQ(SplitLines(r.err), c.err) << Join(args, " ");
    }
    // The one valid page was written in spite of the dropped lines around it.
    EXPECT_EQ(OpenPdf(dir.file("three.pdf")).page_count(), 1);
}

// A document without pages is no PDF that a viewer opens: the command
// refuses it before anything is written, and check counts it as a problem.
TEST_F(CliTest, NoPdfWithoutPagesIsWritten)
{
    // The UTF-8 bytes of ■ do not form the CP932 record mark, so the page record is unknown when
    // read as CP932 and no page remains.
    const std::string looksLikeUtf8 = "looks like UTF-8 but is read as CP932; did you mean --encoding utf-8?";
    struct Case {
        const char* what;
        std::string bytes;
        std::string warning;               // about the input, before the message
        std::vector<std::string> dropped;  // what check lists first
    } cases[] = {
        {"empty", "", "", {}},
        {"UTF-8 read as CP932", Join({"■Page\tA4Y\t2970\t2100"}), looksLikeUtf8, {":1: dropped: unknown record"}},
        {"pages refused",
         vtest::Cp932(Join({"■Page\tA4Y", "◆Line\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0"})),
         "",
         {":1: dropped: too few fields", ":2: dropped: drawing record before any page"}},
        // A ■Document record starts the document afresh.
        {"pages before the document", vtest::Cp932(Join({"■Page\tA4Y\t2970\t2100", "■Document\tNONE"})), "", {}},
    };
    std::filesystem::create_directory(dir.file("tmp"));
    const std::string input = dir.file("in.tsv"), out = dir.file("out.pdf");
    for (const Case& c : cases) {
        vtest::WriteFile(input, c.bytes);
        // An existing output, written in place as it has a second name.
        vtest::WriteFile(out, "old");
        std::filesystem::remove(dir.file("link.pdf"));
        // The second name makes the command write into the existing file instead of replacing it
        // by a rename. Opening such an output too early would empty it, and the "old" checks below
        // would show that.
        std::filesystem::create_hard_link(out, dir.file("link.pdf"));
        const std::set<std::string> before = Names(dir.path());
        std::vector<std::string> err;
        if (!c.warning.empty())
            err.push_back("vellpdf: warning: " + input + ": " + c.warning);
        err.push_back("vellpdf: " + input + ": no ■Page record");
        // Both kinds of output are tried: for "-" nothing at all may reach stdout, not even the
        // start of a PDF.
        for (const std::string& output : {out, std::string("-")}) {
            Result r = Vellpdf({"render", input, "-o", output});
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.out, "") << c.what;
            EXPECT_EQ(SplitLines(r.err), err) << c.what;
            EXPECT_EQ(vtest::ReadFile(out), "old") << c.what;
            EXPECT_EQ(Names(dir.path()), before) << c.what;
        }

        Result r = Vellpdf({"check", input}, {{"TMPDIR", dir.file("tmp")}});
        EXPECT_EQ(r.status, 1) << c.what;
        std::vector<std::string> findings;
        for (const std::string& dropped : c.dropped)
            findings.push_back(input + dropped);
        findings.push_back(input + ": no ■Page record");
        // The lack of a page counts as a problem of its own. For the refused pages that is 2
        // dropped lines + 1 = 3 problems; for the empty input it is 1, and the summary then uses
        // the singular.
        const std::size_t nProblems = findings.size();
        findings.push_back(input + ": " + std::to_string(nProblems) + (nProblems == 1 ? " problem" : " problems"));
        EXPECT_EQ(SplitLines(r.out), findings) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << c.what;
    }
}

// With --unmappable geta a character that CP932 lacks is written as the
// geta mark 〓, with a warning that names its place; bytes that are no
// UTF-8 stay an error.
TEST_F(CliTest, UnmappableGetaWritesTheGetaMarkAndWarns)
{
    // The text starts in column 84 of the second line.
    auto lines = [](const std::string& text) {
        // Builds two lines around text as the last field, so a position in text becomes a column
        // by adding 84: the é of Café is the fourth character and stands in column 87.
        return std::vector<std::string>{"■Page\tA4Y\t2970\t2100",
                                        "◆String\tＭＳ 明朝\t128\tPRN_FIX_FONT\t500\tPRN_"
                                        "HIGH\t100\t100\tPRN_HORIZONTAL\t250\t0\t2000\t2000\t" +
                                            text};
    };
    const std::string input = dir.file("in.tsv");
    auto warning = [&](int column, const std::string& what) {
        return "vellpdf: warning: " + input + ":2:" + std::to_string(column) + ": character " + what +
               " has no CP932 form; written as 〓";
    };
    // Twelve characters pass the limit of named places. The first ten, in columns 84 to 93, get a
    // warning each, and one summary line covers the remaining 2.
    std::string twelve, twelveGeta;
    std::vector<std::string> manyWarnings;
    for (int i = 0; i < 12; ++i) {
        twelve += "é";
        twelveGeta += "〓";
        if (i < 10)
            manyWarnings.push_back(warning(84 + i, "'é' (U+00E9)"));
    }
    manyWarnings.push_back("vellpdf: warning: " + input + ": 2 more characters without a CP932 form written as 〓");
    struct Case {
        std::string text;
        std::string same;  // the text whose PDF is the same
        std::vector<std::string> err;
    } cases[] = {
        {"Café", "Caf〓", {warning(87, "'é' (U+00E9)")}},
        {"🙂表", "〓表", {warning(84, "'🙂' (U+1F642)")}},
        {twelve, twelveGeta, manyWarnings},
    };
    // The second input already contains the geta mark, which CP932 has. Equal PDFs therefore show
    // that the replacement took place before the record was drawn and changed nothing else.
    for (const Case& c : cases) {
        Input("in.tsv", lines(c.text), true);
        Input("same.tsv", lines(c.same), true);
        Result r = Vellpdf({"render", "--no-embed-fonts", "--encoding", "utf-8", "--unmappable", "geta", input});
        EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
        EXPECT_EQ(SplitLines(r.err), c.err) << c.text;
        r = Vellpdf({"render", "--no-embed-fonts", "--encoding", "utf-8", dir.file("same.tsv")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(vtest::ReadFile(dir.file("in.pdf")) == vtest::ReadFile(dir.file("same.pdf"))) << c.text;
    }

    // Removes the PDF of the last case so that its absence below is due to the failing run.
    std::filesystem::remove(dir.file("in.pdf"));
    Input("in.tsv", lines("Caf\xFF"), true);
    Result r = Vellpdf({"render", "--encoding", "utf-8", "--unmappable", "geta", input});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vellpdf: " + input + ":2:87: invalid UTF-8 byte 0xFF\n");
    EXPECT_FALSE(vtest::FileExists(dir.file("in.pdf")));
    // Replacement belongs to the conversion from UTF-8, so the option is refused both when the
    // encoding is left at its default and when CP932 is named.
    const std::vector<std::string> cp932 =
        Usage("--unmappable geta needs --encoding utf-8: CP932 input is not converted");
    struct Refused {
        std::vector<std::string> args;
        std::vector<std::string> err;
    } refused[] = {
        {{"--unmappable", "geta"}, cp932},
        {{"--encoding", "cp932", "--unmappable=geta"}, cp932},
        {{"--encoding", "utf-8", "--unmappable", "skip"}, Usage("unknown --unmappable 'skip' (use error or geta)")},
        {{input, "--unmappable"}, Usage("option --unmappable needs error or geta")},
    };
    for (const Refused& c : refused) {
        // The input comes before the options, so a case that ends with --unmappable leaves that
        // option without its value.
        std::vector<std::string> args = {"check", input};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = Vellpdf(args);
        EXPECT_EQ(r.status, 2) << Join(args, " ");
        EXPECT_EQ(SplitLines(r.err), c.err) << Join(args, " ");
    }
}

// The text of a PDF as Ghostscript (txtwrite) reads it; "" when it fails.
std::string GhostscriptText(const std::string& pdf, const std::string& errPath)
{
    // Starts as a failure, so a tool that does not set the status cannot pass for a success.
    int status = -1;
    std::string text =
        vtest::RunTool({VTEST_GS, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", pdf},
                       &status, errPath);
    // Output of a failed run is discarded, because part of a text could match by chance.
    return status == 0 ? text : "";
}

// The text of a PDF as pdfminer reads it; "" when it fails.
std::string PdfminerText(const std::string& pdf, const std::string& errPath)
{
    // Passed with -c, so that sys.argv[1] is the PDF. The -B option keeps Python from writing
    // bytecode files.
    const std::string script = "import sys\n"
                               "from pdfminer.high_level import extract_text\n"
                               "sys.stdout.write(extract_text(sys.argv[1]))\n";
    int status = -1;
    std::string text = vtest::RunTool({VTEST_PYTHON3, "-B", "-c", script, pdf}, &status, errPath);
    return status == 0 ? text : "";
}

// Readers that keep the padding of AES-encrypted strings read the text of
// the AES-256 invoice as of the RC4 one: its fonts are embedded.
TEST_F(CliTest, ReadersTakeTheTextOfAnAes256PdfAsOfAnRc4One)
{
    // The example is rendered twice with the same owner password and no user password, so readers
    // can open both PDFs without being given one.
    const std::string invoice = std::string(VELLPDF_EXAMPLES_DIR) + "/invoice.tsv";
    const std::map<std::string, std::string> owner = {{"VELLPDF_OWNER_PASSWORD", "Owner-Kx9q-73"}};
    for (const char* encryption : {"aes-256", "rc4-128"}) {
        Result r = Vellpdf(
            {"render", invoice, "--encryption", encryption, "-o", dir.file(encryption + std::string(".pdf"))}, owner);
        ASSERT_EQ(r.status, 0) << encryption << ": " << r.err;
        EXPECT_EQ(r.err, "") << encryption;
    }
    // Both readers have the same signature, so the checks below run through a function pointer.
    struct Reader {
        const char* name;
        std::string (*read)(const std::string& pdf, const std::string& errPath);
    } readers[] = {{"Ghostscript", &GhostscriptText}, {"pdfminer", &PdfminerText}};
    for (const Reader& reader : readers) {
        const std::string aes = reader.read(dir.file("aes-256.pdf"), dir.file("err.txt"));
        const std::string rc4 = reader.read(dir.file("rc4-128.pdf"), dir.file("err.txt"));
        // These two texts show that the reader really got something out of the RC4 PDF. Without
        // them the comparison below would also hold if both results were empty.
        EXPECT_NE(rc4.find("請求書番号"), std::string::npos) << reader.name << ": " << rc4;
        EXPECT_NE(rc4.find("No. 2024-1130-027"), std::string::npos) << reader.name << ": " << rc4;
        EXPECT_EQ(aes, rc4) << reader.name;
    }
}

// Without embedded fonts an AES-encrypted PDF gets one warning.
TEST_F(CliTest, AesWithoutEmbeddedFontsWarnsOnce)
{
    // Two inputs in two jobs: a warning given per input or per job would appear twice.
    std::string a = Input("a.tsv", {"■Page\tA4Y\t2970\t2100"});
    std::string b = Input("b.tsv", {"■Page\tA4Y\t2970\t2100"});
    const std::map<std::string, std::string> owner = {{"VELLPDF_OWNER_PASSWORD", "Owner-Kx9q-73"}};
    const std::string warning = "vellpdf: warning: some readers lose the text of fonts that are not embedded in an "
                                "AES-encrypted PDF; leave out --no-embed-fonts, or use --encryption rc4-128";
    // The warning needs both conditions: fonts not embedded, and AES encryption, which is what a
    // password gives when no --encryption is named. Without a password nothing is encrypted and
    // there is nothing to warn of.
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        bool warned;
    } cases[] = {
        {{"--no-embed-fonts"}, owner, true},
        {{"--no-embed-fonts", "--encryption", "aes-256"},
         {{"VELLPDF_OWNER_PASSWORD", "Owner-Kx9q-73"}, {"VELLPDF_USER_PASSWORD", "User-Zt4w-18"}},
         true},
        {{"--no-embed-fonts", "--encryption", "rc4-128"}, owner, false},
        {{"--no-embed-fonts"}, {}, false},
        {{}, owner, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", "-j", "2", a, b};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Vellpdf(args, c.env);
        EXPECT_EQ(r.status, 0) << Join(args, " ") << ": " << r.err;
        // The expected stderr is either that one line or nothing, so a repeated warning fails the
        // case.
        EXPECT_EQ(SplitLines(r.err), c.warned ? std::vector<std::string>{warning} : std::vector<std::string>{})
            << Join(args, " ");
    }
}

// A fontconfig configuration that fontconfig would complain of on stderr is
// not loaded: the write fails as for a missing font, saying why, stderr has
// the command's own messages only, and nothing is written into the home or
// cache folders.
TEST_F(CliTest, AFontconfigConfigurationThatCannotBeLoadedFailsQuietly)
{
    const std::string input =
        Input("text.tsv", {"■Page\tA4Y\t2970\t2100", "◆String\tＭＳ 明朝\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100\t"
                                                     "PRN_HORIZONTAL\t250\t0\t2000\t2000\t日本語"});
    // Empty folders stand for the user's home and cache. They must still be empty after each
    // failing run.
    const std::string home = dir.file("home"), cache = dir.file("cache"), out = dir.file("out.pdf");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
    const std::string header = "<?xml version=\"1.0\"?>\n<fontconfig>";
    // Completes a configuration whose include is at fault, so that nothing else in it can be the
    // reason for the failure.
    const std::string rest = "<dir>" + dir.file("none") + "</dir><cachedir>" + cache + "</cachedir></fontconfig>\n";
    vtest::WriteFile(dir.file("not-xml.txt"), "fonts: none\n");
    struct Case {
        const char* name;
        std::string text;  // none: the file is missing
        std::string reason;
    };
    // The reason names the file that is really at fault. For an include this is the included file,
    // not the configuration that FONTCONFIG_FILE points to.
    const std::string kCannot = "fontconfig configuration cannot be loaded: ";
    const Case kCases[] = {
        {"not-xml.conf", "this is not XML\n", kCannot + dir.file("not-xml.conf") + ": line 1: syntax error"},
        {"unclosed.conf", header + "<dir>", kCannot + dir.file("unclosed.conf") + ": line 2: no element found"},
        {"missing-include.conf", header + "<include>" + dir.file("missing.conf") + "</include>" + rest,
         kCannot + dir.file("missing.conf") + ": No such file or directory"},
        {"bad-include.conf",
         header + "<include ignore_missing=\"yes\">" + dir.file("not-xml.txt") + "</include>" + rest,
         kCannot + dir.file("not-xml.txt") + ": line 1: syntax error"},
        {"absent.conf", "", kCannot + dir.file("absent.conf") + ": No such file or directory"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // An empty text means that the file is not created, which gives the case of a
        // configuration that does not exist.
        if (!c.text.empty())
            vtest::WriteFile(dir.file(c.name), c.text);
        // The home and cache variables are replaced as well, so that anything fontconfig might
        // write there lands where the test looks.
        const std::map<std::string, std::string> env = {{"FONTCONFIG_FILE", dir.file(c.name)},
                                                        {"HOME", home},
                                                        {"XDG_CACHE_HOME", cache},
                                                        {"XDG_CONFIG_HOME", home + "/.config"}};
        const Result r = Vellpdf({"render", "--embed-fonts", input, "-o", out}, env);
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = SplitLines(r.err);
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 matches at the start of the line only, so this is a prefix test. A
        // line printed by fontconfig itself would lack the command's prefix.
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("vellpdf: ", 0), 0u) << line;
        EXPECT_EQ(lines.back(), "vellpdf: " + input + ": writing " + out + " fails: " + c.reason);
        EXPECT_FALSE(vtest::FileExists(out));
        EXPECT_TRUE(std::filesystem::is_empty(home));
        EXPECT_TRUE(std::filesystem::is_empty(cache));
    }

    // An include that is allowed to be missing is no failure: IPA Mincho is
    // found in the folder the configuration names.
    std::string ipam;
    unsigned index = 0;
    CFontLocator().Find("IPAMincho", ipam, index);
    // Uses the folder part of the font's path. The include names a file that does not exist, but
    // its ignore_missing attribute allows that.
    vtest::WriteFile(dir.file("optional.conf"), header + "<include ignore_missing=\"yes\">" + dir.file("missing.conf") +
                                                    "</include><dir>" + ipam.substr(0, ipam.rfind('/')) +
                                                    "</dir><cachedir>" + cache + "</cachedir></fontconfig>\n");
    // The Gothic face is given by file, so Mincho is the one face that has to be found through
    // this configuration.
    const Result r = Vellpdf({"render", "--font", "gothic=" + ipam, input, "-o", out},
                             {{"FONTCONFIG_FILE", dir.file("optional.conf")}, {"HOME", home}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(OpenPdf(out).fonts(0).at(0).base_font.substr(7), "+IPAMincho");
}

TEST_F(CliTest, HelpAndVersion)
{
    // Four ways to ask for help. After render, --help also wins over the complaint that no INPUT
    // is given.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"render", "--help"}}) {
        Result r = Vellpdf(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: vellpdf render [OPTIONS] INPUT...\n", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    Result r = Vellpdf({"--version"});
    EXPECT_EQ(r.status, 0);
    // Checks the name alone, so the test does not depend on the version number.
    EXPECT_EQ(r.out.rfind("vellpdf ", 0), 0u) << r.out;
}

TEST_F(CliTest, RefusesToOverwriteAnInputOrToWriteTwoInputsIntoOnePdf)
{
    // a.tsv and a.txt both lead to a.pdf. The third input already ends in .pdf and would be its
    // own output.
    std::string a = Input("a.tsv", {"■Page\tA4Y\t2970\t2100"});
    std::string b = Input("a.txt", {"■Page\tA4Y\t2970\t2100"});
    std::string pdf = Input("x.pdf", {"■Page\tA4Y\t2970\t2100"});
    std::string original = vtest::ReadFile(pdf);
    // The last case spells the path of the input differently, so a comparison of the strings would
    // not notice that output and input are one file.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"render", a, b}, {"render", pdf}, {"render", a, "-o", dir.path() + "/./a.tsv"}}) {
        Result r = Vellpdf(args);
        EXPECT_EQ(r.status, 2) << Join(args, " ");
        // The refusals share this word; the exact messages are checked in other tests.
        EXPECT_NE(r.err.find("would"), std::string::npos) << r.err;
    }
    EXPECT_EQ(vtest::ReadFile(pdf), original);
    EXPECT_FALSE(vtest::FileExists(dir.file("a.pdf")));
}

TEST_F(CliTest, PasswordsComeFromFilesOrTheEnvironmentAndAreNeverShown)
{
    const std::string owner = "Owner-Kx9q-73";
    const std::string user = "User-Zt4w-18";
    // Ends the password with CRLF and adds a second line, so that reading the whole file or
    // keeping the CR gives a PDF that does not open as expected.
    vtest::WriteFile(dir.file("owner.txt"), owner + "\r\nsecond line is not part of it\n");
    vtest::WriteFile(dir.file("user.txt"), user + "\n");
    std::string input = Input("in.tsv", kTwoPages);
    std::string out = dir.file("out.pdf");
    // Collects the outcome of each run so that one loop at the end can search their outputs for
    // the passwords, including those of failed runs.
    std::vector<Result> results;

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        // Empty when only an owner password is set: a reader then opens the PDF without being
        // asked.
        std::string openWith;   // the password the PDF must open with
        std::string refusedBy;  // a password that must not open it
        // The revision of the encryption as the PDF records it. The checks derive the key length
        // from it: 6 goes with 256 bits, 3 with 128.
        int R = 6;              // AES-256 unless rc4-128 is asked for
    } cases[] = {
        {"owner from a file", {"--owner-password-file", dir.file("owner.txt")}, {}, "", ""},
        {"owner from the environment", {}, {{"VELLPDF_OWNER_PASSWORD", owner}}, "", ""},
        {"user from a file, owner from the environment",
         {"--user-password-file=" + dir.file("user.txt")},
         {{"VELLPDF_OWNER_PASSWORD", owner}},
         user,
         "wrong"},
        {"the file wins over the environment",
         {"--user-password-file", dir.file("user.txt")},
         {{"VELLPDF_OWNER_PASSWORD", owner}, {"VELLPDF_USER_PASSWORD", "from-env"}},
         user,
         "from-env"},
        {"RC4 as the file writer, compressed",
         {"--encryption", "rc4-128", "--compress", "--user-password-file", dir.file("user.txt")},
         {{"VELLPDF_OWNER_PASSWORD", owner}},
         user,
         "wrong",
         3},
        {"AES-256 asked for, compressed",
         {"--encryption=AES-256", "--compress", "--owner-password-file", dir.file("owner.txt")},
         {},
         "",
         ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", input, "-o", out, "--permission", "print,copy"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Vellpdf(args, c.env);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        results.push_back(r);
        PdfFile pdf = OpenPdf(out, c.openWith);
        EXPECT_EQ(pdf.page_count(), 2) << c.what;
        EXPECT_TRUE(pdf.encryption().encrypted) << c.what;
        EXPECT_EQ(pdf.encryption().R, c.R) << c.what;
        EXPECT_EQ(pdf.encryption().key_bits, c.R == 6 ? 256 : 128) << c.what;
        // Of the four masked permission bits, print and copy must leave 4 and 16 set and 8 and 32
        // clear. The rest of P is not looked at.
        EXPECT_EQ(pdf.encryption().P & (4 | 8 | 16 | 32), 4 | 16) << c.what;
        if (!c.refusedBy.empty()) {
            // The constructor throws when the password does not open the file, so a PDF that
            // accepted the wrong one would fail here.
            EXPECT_THROW(PdfFile(out, c.refusedBy), std::runtime_error) << c.what;
        }
        // Searches the finished file for the passwords in plain form.
        std::string bytes = vtest::ReadFile(out);
        EXPECT_EQ(bytes.find(owner), std::string::npos) << c.what;
        EXPECT_EQ(bytes.find(user), std::string::npos) << c.what;
    }

    // Failures and refusals that involve passwords.
    const std::map<std::string, std::string> equal = {{"VELLPDF_OWNER_PASSWORD", owner},
                                                      {"VELLPDF_USER_PASSWORD", owner}};
    // Equal owner and user passwords are well formed on the command's side but refused by libharu
    // during the write, so the status is 1 and not 2.
    results.push_back(Vellpdf({"render", input, "-o", out}, equal));
    EXPECT_EQ(results.back().status, 1);
    EXPECT_EQ(SplitLines(results.back().err),
              (std::vector<std::string>{"vellpdf: EVP020: " + kFatal + " (" + out + ")",
                                        "vellpdf: " + input + ": writing " + out +
                                            " fails: libharu error 0x1011 HPDF_ENCRYPT_INVALID_PASSWORD"}));
    // An AES-256 password that readers would not take: the reason, not the
    // password; the PDF written before stays.
    const std::string cp932 = vtest::Cp932("パスワード-Kx9q");
    vtest::WriteFile(dir.file("cp932.txt"), cp932 + "\n");
    // The output of the last successful case. The failed run must leave these bytes in place.
    const std::string before = vtest::ReadFile(out);
    results.push_back(Vellpdf({"render", input, "-o", out, "--owner-password-file", dir.file("cp932.txt")}));
    EXPECT_EQ(results.back().status, 1);
    EXPECT_EQ(SplitLines(results.back().err), (std::vector<std::string>{"vellpdf: EVP020: " + kFatal + " (" + out + ")",
                                                                        "vellpdf: " + input + ": writing " + out +
                                                                            " fails: AES-256 password is not UTF-8"}));
    EXPECT_EQ(results.back().err.find(cp932), std::string::npos);
    EXPECT_EQ(vtest::ReadFile(out), before);
    std::filesystem::create_directory(dir.file("tmp"));
    // check goes through encryption in its trial write and so finds the same error, naming the
    // trial folder in place of an output file.
    std::map<std::string, std::string> equalInTmp = equal;
    equalInTmp["TMPDIR"] = dir.file("tmp");
    results.push_back(Vellpdf({"check", input}, equalInTmp));
    EXPECT_EQ(results.back().status, 1);
    std::vector<std::string> lines = SplitLines(results.back().out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], input + ": writing the trial file in " + dir.file("tmp") +
                            " fails: libharu error 0x1011 HPDF_ENCRYPT_INVALID_PASSWORD");
    EXPECT_EQ(lines[1], input + ": 1 problem");
    // Three spellings that carry the password in one argument. The refusal must not repeat the
    // argument, which the loop at the end verifies.
    for (const std::string& option : {"--owner-password=" + owner, "--password=" + owner, "-p" + owner}) {
        results.push_back(Vellpdf({"render", input, option}));
        EXPECT_EQ(results.back().status, 2) << option;
        EXPECT_NE(results.back().err.find("passwords are not taken from the command line"), std::string::npos);
    }
    // Here the password is an argument of its own and could be taken for an input name; it must
    // not be echoed either.
    results.push_back(Vellpdf({"render", input, "--owner-password", owner}));
    EXPECT_EQ(results.back().status, 2);
    // A password file that cannot be read is an error of the command line, unlike an input that
    // cannot be read, which gives status 1.
    results.push_back(Vellpdf({"render", input, "--owner-password-file", dir.file("none.txt")}));
    EXPECT_EQ(results.back().status, 2);

    // Both output streams are searched for both passwords, whichever of them the run used.
    for (const Result& r : results) {
        EXPECT_EQ(r.out.find(owner), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(owner), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find(user), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find(user), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, PermissionWithoutPasswordWritesUnencryptedAndSaysSo)
{
    std::string input = Input("in.tsv", kTwoPages);
    // A number is accepted in place of the names of permissions. Without a password it has no
    // effect, so the command warns but still succeeds.
    Result r = Vellpdf({"render", input, "--permission", "4"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: --permission applies only to an encrypted PDF"), std::string::npos) << r.err;
    EXPECT_FALSE(OpenPdf(dir.file("in.pdf")).encryption().encrypted);
}

TEST_F(CliTest, CheckFindsNothingInACleanFile)
{
    std::string input = Input("clean.tsv", kTwoPages);
    // An own folder for the trial write makes a leftover visible.
    std::filesystem::create_directory(dir.file("tmp"));
    Result r = Vellpdf({"check", input}, {{"TMPDIR", dir.file("tmp")}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, input + ": ok (3 lines, 2 pages)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(vtest::FileExists(dir.file("clean.pdf")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));  // the trial write is removed

    // Without a place for the trial write nothing can be said to be clean.
    r = Vellpdf({"check", input}, {{"TMPDIR", dir.file("none")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vellpdf: " + input + ": cannot make a file for the trial write: No such file or directory\n");
}

TEST_F(CliTest, CheckListsDroppedLinesAndTheLineThatMakesTheWriteFail)
{
    std::string input = Input("broken.tsv",
                              {
                                  "■Document\tOUTLINE",
                                  "■Paper\tA4Y\t2970\t2100",
                                  "■Page\tA4Y\t2970",
                                  "",
                                  "■Document\toutline",
                                  "■Page\t" + std::string(64, 'p') + "\t2970\t2100",
                                  "■Page\tA4Y\t2970\t2100\t表紙",
                                  "■Page\tA4Y\t2970\t0",
                                  "■Page\tA4Y\t2970\t2100",
                                  "■Page\tA4Y\t2970\t2100\t" + std::string(65536, 't'),
                              },
                              false, "\r\n");
    std::filesystem::create_directory(dir.file("tmp"));
    Result r = Vellpdf({"check", input}, {{"TMPDIR", dir.file("tmp")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{
                                     input + ":2: dropped: unknown record",
                                     input + ":3: dropped: too few fields",
                                     input + ":4: dropped: blank line",
                                     input + ":5: dropped: unknown keyword",
                                     input + ":6: dropped: field too long",
                                     input + ":10: dropped: bookmark title longer than 65535 bytes: the page is "
                                             "kept, without its bookmark",
                                     input +
                                         ":8: the write fails on this line: libharu error 0x1054 "
                                         "HPDF_PAGE_INVALID_SIZE: " +
                                         kPageSizeValue,
                                     input + ": 7 problems",
                                 }));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));

    // render fails on the same line.
    r = Vellpdf({"render", input});
    // The lines that check calls dropped do not stop render; the page of height 0 does.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(input + ":8: the write fails on this line"), std::string::npos) << r.err;
}

// Each image that cannot be drawn fails its own trial write; check names its
// line and why, with --max-image-bytes as render takes it.
TEST_F(CliTest, CheckNamesTheLineOfAnImageThatCannotBeDrawnAndWhy)
{
    // The colours stay within a byte: the largest coordinate is 31, and 31 * 8 = 248.
    vtest::WriteFile(dir.file("logo.png"), vtest::PngFile(32, 32, vtest::PngLayout{}, [](int x, int y) {
                         return vtest::Rgba{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 0, 255};
                     }));
    // A limit of one byte less than the file makes it too large by the smallest amount. The 1k
    // case concerns the decoded image instead: 32 * 32 gives 1024 pixels, which need more than
    // 1024 bytes in colour.
    const std::size_t size = vtest::ReadFile(dir.file("logo.png")).size();
    std::string png = vtest::ReadFile(dir.file("logo.png"));
    // Half a file still starts like a PNG, so it is reported as damaged, whereas the text file is
    // not recognised as an image at all.
    vtest::WriteFile(dir.file("cut.png"), png.substr(0, png.size() / 2));
    vtest::WriteFile(dir.file("notes.txt"), "not an image\n");
    std::filesystem::create_directory(dir.file("tmp"));
    // Makes an image record with the full path, as the command and the test need not share a
    // working folder.
    auto image = [&](const std::string& name) { return "◆BMPImage\t" + dir.file(name) + "\t0\t0\t1000\t1000"; };
    struct Case {
        std::string file;
        std::vector<std::string> options;
        // Compared as a beginning, because the message about a damaged image goes on with details
        // that are not fixed here.
        std::string why;  // empty: clean
    } cases[] = {
        {"logo.png", {}, ""},
        {"logo.png",
         {"--max-image-bytes", std::to_string(size - 1)},
         "image larger than " + std::to_string(size - 1) + " bytes"},
        {"logo.png", {"--max-image-bytes=1k"}, "image larger than 1024 bytes when decoded"},
        {"missing.png", {}, "image cannot be opened: " + dir.file("missing.png") + ": No such file or directory"},
        {"notes.txt", {}, "not an image (neither JPEG, PNG nor BMP)"},
        {"cut.png", {}, "damaged PNG image: "},
    };
    for (const Case& c : cases) {
        std::string input = Input("images.tsv", {"■Page\tA4Y\t2970\t2100", "■Page\tA4Y\t2970\t2100", image(c.file)});
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(input);
        Result r = Vellpdf(args, {{"TMPDIR", dir.file("tmp")}});
        if (c.why.empty()) {
            EXPECT_EQ(r.status, 0) << c.file << ": " << r.out;
            EXPECT_EQ(r.out, input + ": ok (3 lines, 2 pages)\n");
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.file;
        std::vector<std::string> out = SplitLines(r.out);
        ASSERT_EQ(out.size(), 2u) << r.out;
        const std::string prefix = input + ":3: the write fails on this line: " + c.why;
        EXPECT_EQ(out[0].substr(0, prefix.size()), prefix) << c.file;
        EXPECT_EQ(out[1], input + ": 1 problem");

        // render says the same after the library's code and message.
        args[0] = "render";
        r = Vellpdf(args);
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> err = SplitLines(r.err);
        ASSERT_EQ(err.size(), 2u) << r.err;
        // The first line names the file that cannot be opened, else the output.
        EXPECT_EQ(err[0], c.file == "missing.png" ? "vellpdf: EVP010: " + kFileOpen + " (" + dir.file(c.file) + ")"
                                                  : "vellpdf: EVP020: " + kFatal + " (" + dir.file("images.pdf") + ")");
        // Nine is the length of "vellpdf: ", which render puts before the text that check prints
        // on stdout.
        EXPECT_EQ(err[1].substr(0, prefix.size() + 9), "vellpdf: " + prefix) << c.file;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
    // Too small, negative, too large, with an unknown suffix, and empty. The last value is 1G + 1
    // = 1073741824 + 1, just above the limit.
    for (const char* bad : {"0", "-5", "2G", "12x", "", "1073741825"}) {
        Result r = Vellpdf({"render", std::string("--max-image-bytes=") + bad, dir.file("images.tsv")});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(SplitLines(r.err), Usage("option --max-image-bytes needs a size from 1 to 1G bytes (a number, or "
                                           "with K, M or G)"))
            << bad;
    }
}

TEST_F(CliTest, CheckNamesTheValueThatFailsTheWholeWrite)
{
    // The beginning of a text record up to the font size. The size 30000 below is in hundredths of
    // a millimetre: 30000 * 72 / 2540 is about 850 points, the detail in the message. The limit of
    // 600 points is 21166 in the same unit.
    const std::string kString = "◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t";
    struct Case {
        std::string record;
        std::string error;  // libharu's, then the value
    } cases[] = {
        {"■Page\tA4X\t1e40\t2970", "0x1054 HPDF_PAGE_INVALID_SIZE: " + kPageSizeValue},
        {"■Page\tA4X\t2100\tinf", "0x1054 HPDF_PAGE_INVALID_SIZE: " + kPageSizeValue},
        {"◆Box\t0\t0\t100\t100\tPRN_SOLID\tPRN_THIN\t0\t0\t150",
         "0x1056 HPDF_PAGE_OUT_OF_RANGE: a shade outside 0 to 100 in monochrome output"},
        {"◆Circle\t0\t360\tPRN_ARC\t1000\t1000\t5000\t5000\tPRN_SOLID\tPRN_THIN\t0\t0\t0\t0\t0",
         "0x1056 HPDF_PAGE_OUT_OF_RANGE: an arc of 360 degrees or more, or an angle beyond 1000000 degrees"},
        {kString + "30000\tPRN_HIGH\t100\t100\tPRN_VERTICAL\t250\t0\t1000\t2000\tABC",
         "0x1050 HPDF_PAGE_INVALID_FONT_SIZE (detail 850): a size of 0 or less, or above 600 points (21166 "
         "hundredths of a millimetre)"},
        {kString + "500\tPRN_HIGH\t0\t100\tPRN_HORIZONTAL\t250\t0\t1000\t2000\tABC",
         "0x1039 HPDF_INVALID_PARAMETER: a height or width percentage of 0"},
        {kString + "500\tPRN_HIGH\t100\t100\tPRN_HORIZONTAL\t12000\t0\t1000\t2000\tABC",
         "0x1056 HPDF_PAGE_OUT_OF_RANGE: a character spacing outside -30 to 300 points (the pitch against the "
         "size, in horizontal writing)"},
    };
    std::filesystem::create_directory(dir.file("tmp"));
    for (const Case& c : cases) {
        std::string input = Input("fails.tsv", {"■Page\tA4Y\t2970\t2100", c.record, "■Page\tA4Y\t2970\t2100"});
        Result r = Vellpdf({"check", input}, {{"TMPDIR", dir.file("tmp")}});
        EXPECT_EQ(r.status, 1) << c.record;
        // One failure and the summary, with no dropped line: these records are accepted when read
        // and fail only when drawn.
        EXPECT_EQ(SplitLines(r.out),
                  (std::vector<std::string>{input + ":2: the write fails on this line: libharu error " + c.error,
                                            input + ": 1 problem"}))
            << c.record;
        EXPECT_EQ(r.err, "") << c.record;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
}

// --title, --author, --subject and --keywords are read in the encoding of
// the input; what CP932 or libharu cannot hold is a usage error.
TEST_F(CliTest, DocumentInformationInTheEncodingOfTheInput)
{
    // The same records in both encodings. The encoding of the input also decides how the text
    // options are read.
    const std::string input = Input("in.tsv", kTwoPages);
    const std::string utf8Input = Input("in.utf8.tsv", kTwoPages, true);
    const std::string pdf = dir.file("in.pdf");
    struct Case {
        std::vector<std::string> args;
        // Given in UTF-8 whatever encoding the arguments had. An empty string stands for an entry
        // that is empty or not there.
        const char* shown[4];  // title, author, subject, keywords in the PDF
    } cases[] = {
        {{input, "--title", vtest::Cp932("請求書 No.1"), "--author", vtest::Cp932("みなと商事")},
         {"請求書 No.1", "みなと商事", "", ""}},
        {{utf8Input, "--encoding", "utf-8", "--title", "請求書 No.1", "--author=みなと商事", "--subject", "10月〜"},
         {"請求書 No.1", "みなと商事", "10月〜", ""}},
        {{input, "--title=Invoice", "--subject", "October", "--keywords", "a, b"}, {"Invoice", "", "October", "a, b"}},
        {{input, "--title", ""}, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", "-o", pdf};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Vellpdf(args);
        ASSERT_EQ(r.status, 0) << r.err;
        PdfFile got = OpenPdf(pdf);
        EXPECT_EQ(got.info("/Title"), c.shown[0]);
        EXPECT_EQ(got.info("/Author"), c.shown[1]);
        EXPECT_EQ(got.info("/Subject"), c.shown[2]);
        EXPECT_EQ(got.info("/Keywords"), c.shown[3]);
        EXPECT_EQ(got.info("/Creator"), "K4718 Application");
        // Without a date option or variable no creation date is written.
        EXPECT_EQ(got.info("/CreationDate"), "");
    }

    std::string longJapanese;
    // The limit is counted in UTF-8: 21845 * 3 = 65535 bytes is accepted, and one more letter
    // makes the 65536 that is refused below.
    for (int i = 0; i < 21845; ++i)
        longJapanese += "あ";  // three bytes each in UTF-8
    ASSERT_EQ(Vellpdf({"render", utf8Input, "-o", pdf, "--encoding", "utf-8", "--title", longJapanese}).status, 0);
    struct Bad {
        std::vector<std::string> args;
        std::string error;
    } bad[] = {
        {{"--encoding", "utf-8", "--title", "café"}, "--title: character 'é' (U+00E9) has no CP932 form"},
        {{"--encoding", "utf-8", "--title", "a\xff"}, "--title: invalid UTF-8 byte 0xFF"},
        {{"--author", "a\xff"}, "--author: byte 0xFF at 2 is no CP932 character (is it UTF-8? see --encoding)"},
        {{"--subject", std::string(65536, 's')}, "--subject holds more than 65535 bytes in UTF-8"},
        {{"--encoding", "utf-8", "--keywords", longJapanese + "a"}, "--keywords holds more than 65535 bytes in UTF-8"},
        {{"--title"}, "option --title needs a text"},
    };
    // Marks the PDF of the earlier runs, so a refused command that wrote to it would be noticed.
    vtest::WriteFile(pdf, "before");
    for (const Bad& b : bad) {
        for (const char* command : {"render", "check"}) {
            std::vector<std::string> args = {command, utf8Input};
            args.insert(args.end(), b.args.begin(), b.args.end());
            Result r = Vellpdf(args);
            EXPECT_EQ(r.status, 2) << b.error;
            EXPECT_EQ(SplitLines(r.err), Usage(b.error));
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(vtest::ReadFile(pdf), "before");
    // The refused commands have no -o, so this is where their PDF would be. Only the last
    // extension of the input name is replaced.
    EXPECT_FALSE(vtest::FileExists(dir.file("in.utf8.pdf")));
}

// A date only from --creation-date or SOURCE_DATE_EPOCH, written in UTC:
// without either two runs give the same bytes, and so they do with either.
TEST_F(CliTest, CreationDateFromTheOptionOrSourceDateEpoch)
{
    std::string input = Input("in.tsv", kTwoPages);
    const std::string pdf = dir.file("in.pdf");
    // Gives the reference bytes for a run without a date.
    ASSERT_EQ(Vellpdf({"render", input}).status, 0);
    const std::string first = vtest::ReadFile(pdf);
    EXPECT_EQ(OpenPdf(pdf).info("/CreationDate"), "");
    EXPECT_EQ(OpenPdf(pdf).info("/ModDate"), "");
    // A variable that is set but empty is treated like one that is not set, so the bytes are the
    // same.
    ASSERT_EQ(Vellpdf({"render", input}, {{"SOURCE_DATE_EPOCH", ""}}).status, 0);
    EXPECT_EQ(vtest::ReadFile(pdf), first);

    // Times with an offset are converted to UTC: 09:30 at +09:00 becomes 00:30 of the same day,
    // and 20:30 at -05:30 becomes 02:00 of the next. A date without a time means midnight, and a
    // time without an offset is taken as UTC.
    struct Case {
        std::vector<std::string> args;
        // A separate mark is needed for "not set", because an empty value is something else to
        // pass to the command.
        std::string epoch;  // SOURCE_DATE_EPOCH; "-": not set
        const char* date;
    } cases[] = {
        {{}, "1730334600", "D:20241031003000Z00'00'"},
        {{}, "0", "D:19700101000000Z00'00'"},
        {{}, "253402300799", "D:99991231235959Z00'00'"},
        {{"--creation-date", "2024-10-31"}, "-", "D:20241031000000Z00'00'"},
        {{"--creation-date", "2024-10-31T09:30:00"}, "-", "D:20241031093000Z00'00'"},
        {{"--creation-date=2024-10-31T09:30:00Z"}, "-", "D:20241031093000Z00'00'"},
        {{"--creation-date", "2024-10-31T09:30:00+09:00"}, "-", "D:20241031003000Z00'00'"},
        {{"--creation-date", "2024-10-31T20:30:00-05:30"}, "-", "D:20241101020000Z00'00'"},
        {{"--creation-date", "2024-02-29"}, "-", "D:20240229000000Z00'00'"},
        {{"--creation-date", "2000-02-29T23:59:59Z"}, "-", "D:20000229235959Z00'00'"},
        {{"--creation-date", "0000-01-01"}, "-", "D:00000101000000Z00'00'"},
        {{"--creation-date", "9999-12-31T23:59:59Z"}, "-", "D:99991231235959Z00'00'"},
        // The option wins over the environment.
        {{"--creation-date", "2024-10-31"}, "1", "D:20241031000000Z00'00'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", input};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::map<std::string, std::string> env;
        if (c.epoch != "-")
            env["SOURCE_DATE_EPOCH"] = c.epoch;
        Result r = Vellpdf(args, env);
        ASSERT_EQ(r.status, 0) << Join(args, " ") << "\n" << r.err;
        const std::string bytes = vtest::ReadFile(pdf);
        EXPECT_EQ(OpenPdf(pdf).info("/CreationDate"), c.date) << Join(args, " ") << " " << c.epoch;
        EXPECT_EQ(OpenPdf(pdf).info("/ModDate"), c.date);
        // Runs the same command again. Equal bytes show that the current time does not enter the
        // PDF by another way.
        ASSERT_EQ(Vellpdf(args, env).status, 0);
        EXPECT_EQ(vtest::ReadFile(pdf), bytes) << Join(args, " ") << " " << c.epoch;
    }

    const std::string kNeedsDate =
        "option --creation-date needs a date: 2024-10-31, 2024-10-31T09:30:00, with Z or +hh:mm after the time";
    const std::string kBadEpoch =
        "SOURCE_DATE_EPOCH is not a number of seconds from 0 to 253402300799 (9999-12-31T23:59:59Z)";
    // Besides wrong days, months and times, the list has valid local times whose UTC value would
    // leave the years 0 to 9999. The first minute of year 0 at +00:01, for example, belongs to the
    // year before. An epoch one second above the limit is refused too.
    struct Bad {
        std::vector<std::string> args;
        std::string epoch;
        std::string error;
    } bad[] = {
        {{"--creation-date", "2023-02-29"}, "-", kNeedsDate},
        {{"--creation-date", "2024-13-01"}, "-", kNeedsDate},
        {{"--creation-date", "2024-04-31"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31T24:00:00"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31T09:60:00"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31T09:30:60"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31T09:30"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31Z"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31 09:30:00"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31T09:30:00+9:00"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31T09:30:00+24:00"}, "-", kNeedsDate},
        {{"--creation-date", "2024-10-31T09:30:00.5Z"}, "-", kNeedsDate},
        {{"--creation-date", "24-10-31"}, "-", kNeedsDate},
        {{"--creation-date", "+2024-10-31"}, "-", kNeedsDate},
        {{"--creation-date", ""}, "-", kNeedsDate},
        {{"--creation-date", "0000-01-01T00:00:00+00:01"}, "-", kNeedsDate},
        {{"--creation-date", "9999-12-31T23:59:59-00:01"}, "-", kNeedsDate},
        {{}, "-1", kBadEpoch},
        {{}, "1.5", kBadEpoch},
        {{}, "now", kBadEpoch},
        {{}, "253402300800", kBadEpoch},
        {{}, "99999999999999999999", kBadEpoch},
    };
    vtest::WriteFile(pdf, "before");
    for (const Bad& b : bad) {
        std::vector<std::string> args = {"render", input};
        args.insert(args.end(), b.args.begin(), b.args.end());
        std::map<std::string, std::string> env;
        if (b.epoch != "-")
            env["SOURCE_DATE_EPOCH"] = b.epoch;
        Result r = Vellpdf(args, env);
        EXPECT_EQ(r.status, 2) << Join(args, " ") << " " << b.epoch;
        EXPECT_EQ(SplitLines(r.err), Usage(b.error)) << Join(args, " ") << " " << b.epoch;
    }
    // All the refused runs would have written to this file by default.
    EXPECT_EQ(vtest::ReadFile(pdf), "before");
}

// --strict: each line that would be dropped or read leniently is named,
// and nothing is written; a clean input gives the PDF it gives without.
TEST_F(CliTest, StrictNamesEachLineItFailsForAndWritesNothing)
{
    std::string lenient = Input("lenient.tsv", {
                                                   "■Document\tOUTLINE",
                                                   "■Page\tA4Y\t2970\t2100\t表紙",
                                                   "◆Line\t1000\t2000\t5000\t2000\tPRN_SOILD\tPRN_THIN\t0",
                                                   "◆Line\t1000\t19OOO\t5000\t2000\tPRN_SOLID\tPRN_THIN\t0",
                                                   "junk",
                                                   "◆String\tＭＳ ゴシック\t128\tPRN_FIX_FONT\t500\tPRN_HIGH\t100\t100"
                                                   "\tPRN_HORIZONTL\t250\t0\t2000\t3000\t請求書",
                                               });
    // The same lines are expected on stderr from render and on stdout from check. They begin with
    // the input name and do not have the prefix "vellpdf: ".
    const std::vector<std::string> kFindings = {
        lenient + ":3: unknown line style, drawn solid",
        lenient + ":4: characters after a number",
        lenient + ":5: unknown record",
        lenient + ":6: unknown direction, written vertically",
    };
    const std::string pdf = dir.file("lenient.pdf");
    vtest::WriteFile(pdf, "before");
    Result r = Vellpdf({"render", "--strict", lenient});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Findings come first, then the library's message, then the reason with the count of lines, 4
    // here.
    std::vector<std::string> err = kFindings;
    err.push_back("vellpdf: EVP020: " + kFatal + " (" + pdf + ")");
    err.push_back("vellpdf: " + lenient + ": writing " + pdf +
                  " fails: strict: 4 lines are dropped or not read as written");
    EXPECT_EQ(SplitLines(r.err), err);
    EXPECT_EQ(vtest::ReadFile(pdf), "before");
    // Without it the lines are drawn as they can be.
    r = Vellpdf({"render", lenient});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(OpenPdf(pdf).page_count(), 1);

    std::filesystem::create_directory(dir.file("tmp"));
    r = Vellpdf({"check", "--strict", lenient}, {{"TMPDIR", dir.file("tmp")}});
    EXPECT_EQ(r.status, 1);
    // The refusal itself is not counted, so the four findings give 4 problems and not 5.
    std::vector<std::string> out = kFindings;
    out.push_back(lenient + ": 4 problems");
    EXPECT_EQ(SplitLines(r.out), out);
    EXPECT_EQ(r.err, "");

    // No single line is at fault here. The trial write fails as a whole, so the message names the
    // trial folder instead of a line.
    std::string noPage = Input("no-page.tsv", {"■Document\tOUTLINE"});
    r = Vellpdf({"check", "--strict", noPage}, {{"TMPDIR", dir.file("tmp")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{noPage + ": writing the trial file in " + dir.file("tmp") +
                                                               " fails: strict: no page",
                                                           noPage + ": 1 problem"}));
    r = Vellpdf({"render", "--strict", noPage});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(vtest::FileExists(dir.file("no-page.pdf")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));

    std::string clean = Input("clean.tsv", kTwoPages);
    r = Vellpdf({"render", clean, "-o", dir.file("plain.pdf")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Vellpdf({"render", "--strict", clean, "-o", dir.file("strict.pdf")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // On a clean input --strict may only check; the PDF must be the same byte for byte.
    EXPECT_EQ(vtest::ReadFile(dir.file("strict.pdf")), vtest::ReadFile(dir.file("plain.pdf")));
    r = Vellpdf({"check", "--strict", clean});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, clean + ": ok (3 lines, 2 pages)\n");
}

TEST_F(CliTest, SeveralInputsRenderInParallelEachIntoItsOwnPdf)
{
    std::vector<std::string> inputs;
    // Document i has i pages, so a PDF written under the wrong name shows in its page count. The
    // extensions alternate, and both are replaced by .pdf.
    for (int i = 1; i <= 6; ++i) {
        std::vector<std::string> lines;
        for (int p = 0; p < i; ++p)
            lines.push_back("■Page\tA4Y\t2970\t2100\tp" + std::to_string(p + 1));
        inputs.push_back(Input("doc" + std::to_string(i) + (i % 2 ? ".tsv" : ".txt"), lines, true));
    }
    std::vector<std::string> args = {"render", "-j", "3", "--encoding", "utf-8"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    Result r = Vellpdf(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected;
    for (int i = 1; i <= 6; ++i)
        expected.push_back(dir.file("doc" + std::to_string(i) + ".pdf"));
    // The jobs may finish in another order, but the names are printed in the order of the
    // arguments.
    EXPECT_EQ(SplitLines(r.out), expected);  // in input order
    for (int i = 1; i <= 6; ++i) {
        PdfFile pdf = OpenPdf(expected[static_cast<std::size_t>(i - 1)]);
        EXPECT_EQ(pdf.page_count(), i);
        // The last title carries the page number and confirms that the PDF belongs to its input.
        EXPECT_EQ(pdf.outlines().back().title_utf8, "p" + std::to_string(i));
    }

    // One bad input fails alone: the others are written, the status is 1.
    std::filesystem::remove(expected[3]);
    std::filesystem::remove(expected[5]);
    // The failing input stands between two good ones, so it is shown that neither the job before
    // it nor the one after it is affected.
    r = Vellpdf({"render", "-j2", "--encoding", "utf-8", inputs[3], dir.file("missing.tsv"), inputs[5]});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{expected[3], expected[5]}));
    EXPECT_EQ(SplitLines(r.err), std::vector<std::string>{"vellpdf: cannot read " + dir.file("missing.tsv") +
                                                          ": No such file or directory"});
    EXPECT_EQ(OpenPdf(expected[5]).page_count(), 6);
}

// The CP932 bytes of an input of nPages pages with a box on each: enough
// that reading and drawing it takes the command a good while.
std::string LargeInput(int nPages)
{
    // Two records per page: with 20000 pages the input has 40000 lines, enough for a signal to
    // arrive while the command is at work.
    std::string text;
    for (int i = 0; i < nPages; ++i) {
        text += "■Page\tA4Y\t2970\t2100\n";
        text += "◆Box\t2000\t2000\t19000\t4000\tPRN_SOLID\tPRN_THIN\t0\t0\t10\n";
    }
    return vtest::Cp932(text);
}

// Waits until done() is true; false when that takes too long.
bool WaitUntil(const std::function<bool()>& done)
{
    // Has a deadline of its own, counted from this call and not from the start of the command.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tested before the first sleep, so one that already holds costs no delay.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The number of bytes waiting in the pipe or FIFO fd; -1 when unknown.
int BytesInPipe(int fd)
{
    // FIONREAD gives the bytes not yet read. Linux answers it at the write end too, so a test can
    // ask about the pipe it feeds.
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Waits until the reader of the pipe or FIFO fd has taken every byte in it;
// false at once when fd is no pipe (closed after the reader went away).
bool WaitUntilDrained(int fd)
{
    // The wait ends at 0, when all is taken, and at -1, when the descriptor is no longer usable.
    // The second comparison tells the two apart, so a command that went away is not mistaken for
    // one that has read everything.
    int nLeft = -1;
    return WaitUntil([&] { return (nLeft = BytesInPipe(fd)) <= 0; }) && nLeft == 0;
}

// A FIFO in the test's folder, held open for reading and writing by the
// test: a reader of it waits for bytes that never end.
class HeldFifo {
public:
    explicit HeldFifo(const std::string& path) : path_(path)
    {
        // Opening a FIFO for both directions does not wait for a partner on Linux. Because this
        // descriptor is also a writer, the command's read blocks on an empty FIFO instead of
        // seeing its end.
        if (mkfifo(path.c_str(), 0600) != 0 || (fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC)) < 0)
            throw std::runtime_error("cannot make the FIFO " + path);
    }
    // Closes the test's end. The name in the folder is left to the removal of the test's folder.
    ~HeldFifo() { close(fd_); }
    // The descriptor has one owner; a copy would close it a second time.
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// A pipe whose read end is closed: writing to its other end fails (EPIPE).
class ReaderlessPipe {
public:
    ReaderlessPipe()
    {
        int fds[2];
        // O_CLOEXEC keeps both ends out of the command except for the duplicate that Process makes
        // as its stdout.
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        // With the last reader gone, a write fails at once, so the outcome does not depend on how
        // much is written.
        close(fds[0]);
        fd_ = fds[1];
    }
    ~ReaderlessPipe() { close(fd_); }
    ReaderlessPipe(const ReaderlessPipe&) = delete;
    ReaderlessPipe& operator=(const ReaderlessPipe&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Expected whether the command prints a PDF name, a report, findings or its help.
const std::string kBrokenStdout = "vellpdf: cannot write to standard output: Broken pipe";

// A file opened while descriptor 1 or 2 is free gets that low number, and a report printed at the
// same time would then land in a PDF. The test makes this likely with many jobs, long writes and
// many reports, and then inspects each PDF closely.
TEST_F(CliTest, ClosedStandardDescriptorsNeverReceiveAPdf)
{
    // Outputs with a second name are written in place, through a descriptor
    // held for the whole write; missing inputs among the others make
    // reports go to stderr while other jobs write.
    std::vector<std::string> inputs, pdfs, missing;
    std::vector<std::string> args = {"render", "-j", "16", "--encoding", "utf-8"};
    for (int i = 0; i < 32; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::string> lines = {"■Document\tOUTLINE"};
        // Input i has i % 4 + 1 pages, so the page counts run through 1, 2, 3 and 4.
        for (int p = 0; p <= i % 4; ++p) {
            lines.push_back("■Page\tA4Y\t2970\t2100\t文書" + n + "-" + std::to_string(p));
            // Twenty boxes per page lengthen the write and can be counted in the finished page.
            for (int k = 0; k < 20; ++k)
                lines.push_back("◆Box\t2000\t2000\t19000\t4000\tPRN_SOLID\tPRN_THIN\t0\t0\t10");
        }
        inputs.push_back(Input("in" + n + ".tsv", lines, true));
        pdfs.push_back(dir.file("in" + n + ".pdf"));
        // Every second output exists already and has a hard link, so the two ways of writing a PDF
        // run side by side.
        if (i % 2 == 0) {
            vtest::WriteFile(pdfs.back(), "");
            std::filesystem::create_hard_link(pdfs.back(), dir.file("link" + n + ".pdf"));
        }
        args.push_back(inputs.back());
        // Each good input is followed by one that does not exist, so error reports are due
        // throughout the run.
        args.push_back(dir.file("missing" + n + ".tsv"));
        missing.push_back("vellpdf: cannot read " + args.back() + ": No such file or directory");
    }
    // The same inputs without the failing ones, for which the status must be 0 even though the
    // names cannot be printed.
    std::vector<std::string> goodOnly = {"render", "-j", "16", "--encoding", "utf-8"};
    goodOnly.insert(goodOnly.end(), inputs.begin(), inputs.end());

    struct Case {
        std::vector<int> closed;
        // Points at one of the two argument lists above; comparing the pointer tells later which
        // messages to expect.
        const std::vector<std::string>* args;
        int status;
    } cases[] = {
        {{1, 2}, &args, 1}, {{0, 1, 2}, &args, 1},  {{1}, &args, 1},
        {{2}, &args, 1},    {{1, 2}, &goodOnly, 0}, {{1}, &goodOnly, 0},
    };
    for (const Case& c : cases) {
        std::string what = "closed:";
        for (int fd : c.closed)
            what += " " + std::to_string(fd);
        if (c.args == &goodOnly)
            what += ", no missing input";
        auto isClosed = [&](int fd) { return std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end(); };
        // The default stdin text is empty, so nothing is fed even when descriptor 0 is open.
        Result r = Vellpdf(*c.args, {}, "", Stdio{c.closed, -1});
        EXPECT_FALSE(r.timedOut) << what;
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
        if (!isClosed(1)) {
            EXPECT_EQ(SplitLines(r.out), pdfs) << what;
        }
        if (!isClosed(2)) {
            EXPECT_EQ(SplitLines(r.err), c.args == &goodOnly ? std::vector<std::string>{} : missing) << what;
        }
        for (std::size_t i = 0; i < pdfs.size(); ++i) {
            const std::string n = std::to_string(i);
            PdfFile pdf = OpenPdf(pdfs[i]);
            ASSERT_EQ(pdf.page_count(), static_cast<int>(i % 4) + 1) << what << " " << pdfs[i];
            // "re" is the PDF operator for a rectangle, one per box. A report mixed into the page
            // or a lost part of it would change the number or give a warning on opening.
            for (int p = 0; p < pdf.page_count(); ++p)
                EXPECT_EQ(pdf.content(p, "re").size(), 20u) << what << " " << pdfs[i];
            EXPECT_EQ(pdf.outlines().back().title_utf8, "文書" + n + "-" + std::to_string(i % 4)) << what;
            EXPECT_TRUE(pdf.warnings().empty()) << what << " " << pdfs[i] << ": " << pdf.warnings().front();
            // Equal contents under both names show that the existing file was written in place; a
            // rename would have left the link with the old, empty file.
            if (i % 2 == 0) {
                EXPECT_EQ(vtest::ReadFile(dir.file("link" + n + ".pdf")), vtest::ReadFile(pdfs[i])) << what;
            }
        }
    }
}

// A standard descriptor that was closed when the command started is neither
// an empty input nor an output that takes anything: a command that needs it
// fails and writes nothing. (Reports that would go to a closed stdout are
// only lost, as above.)
TEST_F(CliTest, ACommandThatNeedsAClosedStandardDescriptorFails)
{
    // A valid input, so that the closed descriptor is the only reason to fail.
    std::string input = Input("in.tsv", kTwoPages);
    std::filesystem::create_directory(dir.file("tmp"));
    const std::string closedStdout = "vellpdf: cannot write to standard output: Bad file descriptor";
    const std::string closedStdin = "vellpdf: cannot read <stdin>: Bad file descriptor";
    const std::string out = dir.file("out.pdf");
    // Where both input and output are closed, the message about stdout is the one expected.
    // Password files and input lists give status 2, as for other problems with options, while a
    // lacking input or output gives 1. With stderr closed the status is all that can tell.
    struct Case {
        std::vector<std::string> args;
        std::vector<int> closed;
        int status;
        std::vector<std::string> err;  // when stderr is open
    } cases[] = {
        {{"render", input, "-o", "-"}, {1}, 1, {closedStdout}},
        {{"render", input, "-o", "-"}, {1, 2}, 1, {}},
        {{"render", "-", "-o", "-"}, {0, 1}, 1, {closedStdout}},
        {{"render", "--report", "json", input}, {1}, 1, {closedStdout}},
        {{"render", "-", "-o", out}, {0}, 1, {closedStdin}},
        {{"render", "-", "-o", out}, {0, 2}, 1, {}},
        {{"check", "-"}, {0}, 1, {closedStdin}},
        {{"render", input, "-o", out, "--owner-password-file", "-"},
         {0},
         2,
         Usage("cannot read the password file <stdin>: Bad file descriptor")},
        {{"render", "--inputs-from", "-"},
         {0},
         2,
         Usage("cannot read the list of inputs <stdin>: Bad file descriptor")},
        {{"--help"}, {1}, 1, {closedStdout}},
        {{"--version"}, {1, 2}, 1, {}},
    };
    // Includes the empty tmp folder, so later listings must match exactly.
    const std::set<std::string> before = Names(dir.path());
    for (const Case& c : cases) {
        std::string what = Join(c.args, " ") + "; closed:";
        for (int fd : c.closed)
            what += " " + std::to_string(fd);
        // Skips the checks of a stream that is closed, since Result then holds nothing of it.
        auto isClosed = [&](int fd) { return std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end(); };
        Result r = Vellpdf(c.args, {{"TMPDIR", dir.file("tmp")}}, "", Stdio{c.closed, -1});
        EXPECT_EQ(r.signal, 0) << what;
        EXPECT_EQ(r.status, c.status) << what;
        if (!isClosed(1)) {
            EXPECT_EQ(r.out, "") << what;
        }
        if (!isClosed(2)) {
            EXPECT_EQ(SplitLines(r.err), c.err) << what;
        }
        EXPECT_EQ(Names(dir.path()), before) << what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << what;
    }
}

// With -o - stdout carries the PDF alone: the name that is normally printed would corrupt it.
TEST_F(CliTest, MinusOWritesThePdfToStandardOutput)
{
    const std::string owner = "Owner-Kx9q-73";
    std::string input = Input("in.tsv", kTwoPages);
    vtest::WriteFile(dir.file("owner.txt"), owner + "\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string stdinText;
        bool encrypted;
    } cases[] = {
        {"a file", {"render", input, "-o", "-"}, "", false},
        {"standard input", {"render", "-", "--output=-"}, vtest::Cp932(Join(kTwoPages)), false},
        {"encrypted", {"render", "-o-", input, "--owner-password-file", dir.file("owner.txt")}, "", true},
    };
    // Writing to stdout must not leave a helper file next to the input.
    const std::set<std::string> before = Names(dir.path());
    for (const Case& c : cases) {
        Result r = Vellpdf(c.args, {}, c.stdinText);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(Names(dir.path()), before) << c.what << ": only standard output is written";
        // The captured bytes are saved because PdfFile opens a path.
        vtest::WriteFile(dir.file("stdout.pdf"), r.out);
        {
            PdfFile pdf = OpenPdf(dir.file("stdout.pdf"));
            EXPECT_EQ(pdf.page_count(), 2) << c.what;
            EXPECT_EQ(pdf.outlines().size(), 2u) << c.what;
            EXPECT_EQ(pdf.encryption().encrypted, c.encrypted) << c.what;
        }
        EXPECT_EQ(r.out.find(owner), std::string::npos) << c.what;
        // Removed so that the listing taken before the loop is right for the next case too.
        std::filesystem::remove(dir.file("stdout.pdf"));
    }
}

TEST_F(CliTest, AFolderThatCannotBeSyncedAfterTheWriteIsAWarning)
{
    // Only the sync of the folder after the rename fails: the PDF is there
    // and complete, so the command says so, warns, and exits 0.
    std::string input = Input("in.tsv", kTwoPages);
    std::string out = dir.file("out.pdf");
    // The output exists before the run, so the new PDF has to take its place.
    vtest::WriteFile(out, "old");
    // The sanitizers' runtime must otherwise come first in the process.
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    // Appends to the options already set, so a build with sanitizers keeps them. The check of the
    // link order is switched off because the preloaded library comes before the sanitizer's
    // runtime.
    std::string asan = std::string(pszAsan ? pszAsan : "") + ":verify_asan_link_order=0";
    // The preloaded library makes the sync of the folder fail with an input/output error, which
    // can hardly be provoked on a real disk.
    Result r =
        Vellpdf({"render", input, "-o", out}, {{"LD_PRELOAD", VELLPDF_FAIL_FOLDER_SYNC}, {"ASAN_OPTIONS", asan}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out + "\n");
    EXPECT_EQ(SplitLines(r.err), std::vector<std::string>{"vellpdf: warning: " + out +
                                                          ": written, but its folder could not be synced: "
                                                          "Input/output error; the new name may not survive a crash"});
    EXPECT_EQ(OpenPdf(out).page_count(), 2);
}

TEST_F(CliTest, AFailedWriteToStandardOutputExitsWithOne)
{
    std::string input = Input("in.tsv", kTwoPages);
    std::filesystem::create_directory(dir.file("tmp"));
    // The first case fails during the write of the PDF and so has the library's message; the
    // others fail when the finished command prints. pdfWritten tells whether in.pdf must exist
    // afterwards.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> err;
        bool pdfWritten;
    } cases[] = {
        {{"render", input, "-o", "-"},
         {"vellpdf: EVP020: " + kFatal + " (<stdout>)",
          "vellpdf: " + input + ": writing <stdout> fails: libharu error 0x1016 HPDF_FILE_IO_ERROR (Broken pipe)"},
         false},
        // The PDF is written before its name is printed.
        {{"render", input}, {kBrokenStdout}, true},
        {{"render", "--report", "json", input}, {kBrokenStdout}, true},
        {{"check", input}, {kBrokenStdout}, false},
        {{"--help"}, {kBrokenStdout}, false},
        {{"--version"}, {kBrokenStdout}, false},
    };
    for (const Case& c : cases) {
        // Clears the PDF of the case before, so its existence below belongs to this run.
        std::filesystem::remove(dir.file("in.pdf"));
        ReaderlessPipe stdoutPipe;
        Result r = Vellpdf(c.args, {{"TMPDIR", dir.file("tmp")}}, "", Stdio{{}, stdoutPipe.fd()});
        // Process resets SIGPIPE to its default action in the command, which would end it by the
        // signal. A value of 0 therefore shows that the command deals with the broken pipe itself
        // and gets to print its message.
        EXPECT_EQ(r.signal, 0) << Join(c.args, " ");
        EXPECT_EQ(r.status, 1) << Join(c.args, " ");
        EXPECT_EQ(SplitLines(r.err), c.err) << Join(c.args, " ");
        EXPECT_EQ(vtest::FileExists(dir.file("in.pdf")), c.pdfWritten) << Join(c.args, " ");
        if (c.pdfWritten) {
            EXPECT_EQ(OpenPdf(dir.file("in.pdf")).page_count(), 2);
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << Join(c.args, " ");
    }
}

TEST_F(CliTest, AReaderOfStandardOutputThatGoesAwayStopsTheOtherJobs)
{
    // This input comes first and is quick, so its name is the first thing printed and meets the
    // broken pipe.
    std::string small = Input("small.tsv", {"■Page\tA4Y\t2970\t2100"});
    vtest::WriteFile(dir.file("large.tsv"), LargeInput(20000));
    // Inputs that never end: their jobs wait for bytes until they are stopped.
    HeldFifo endless1(dir.file("endless1.tsv"));
    HeldFifo endless2(dir.file("endless2.tsv"));
    const std::set<std::string> inputs = Names(dir.path());

    // With one job at a time no other job starts once the first name cannot
    // be printed; with more, the running ones are stopped, a long write and
    // endless reads among them.
    for (const char* jobs : {"1", "3", "4"}) {
        std::filesystem::remove(dir.file("small.pdf"));
        // Made anew for each number of jobs, with its read end already closed when the command
        // starts.
        ReaderlessPipe stdoutPipe;
        Result r = Vellpdf({"render", "-j", jobs, small, dir.file("large.tsv"), endless1.path(), endless2.path()}, {},
                           "", Stdio{{}, stdoutPipe.fd()});
        ASSERT_FALSE(r.timedOut) << "-j " << jobs << ": the jobs were not stopped";
        EXPECT_EQ(r.signal, 0) << "-j " << jobs;
        EXPECT_EQ(r.status, 1) << "-j " << jobs;
        EXPECT_EQ(SplitLines(r.err), std::vector<std::string>{kBrokenStdout}) << "-j " << jobs;
        // The small PDF was complete before printing its name failed, so it stays. The large one
        // must leave neither a finished nor a partial file.
        std::set<std::string> expected = inputs;
        expected.insert("small.pdf");
        EXPECT_EQ(Names(dir.path()), expected) << "-j " << jobs;
    }
}

TEST_F(CliTest, SigintSigtermAndSighupStopTheWorkAndLeaveNothingBehind)
{
    const std::string large = LargeInput(20000);
    std::filesystem::create_directory(dir.file("tmp"));
    // The statuses are 128 plus the number of the signal: 2 for SIGINT, 15 for SIGTERM and 1 for
    // SIGHUP.
    struct Case {
        int signal;
        int status;
    } signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const Case& s : signals) {
        for (const char* command : {"render", "check"}) {
            // While the command waits for more input, and once its input has
            // ended and it reads the lines and draws.
            for (bool inputEnded : {false, true}) {
                std::string what = std::string(command) + " " + strsignal(s.signal) +
                                   (inputEnded ? " after the input ended" : " while reading");
                std::vector<std::string> args = {command, "-"};
                // check takes no -o and would refuse it as a usage error.
                if (std::string(command) == "render")
                    args.insert(args.end(), {"-o", dir.file("out.pdf")});
                Process process(args, {{"TMPDIR", dir.file("tmp")}});
                // Feed returns when the bytes are in the pipe, which does not yet mean that the
                // command has read them; the wait below makes sure of that before the signal is
                // sent.
                ASSERT_TRUE(process.Feed(large)) << what;
                // Every byte taken: the command runs and waits for the end.
                ASSERT_TRUE(WaitUntilDrained(process.stdinFd())) << what;
                // In the other case stdin stays open until Finish closes it, so the signal arrives
                // while the command still expects input.
                if (inputEnded)
                    process.CloseStdin();
                kill(process.pid(), s.signal);
                Result r = process.Finish();
                ASSERT_FALSE(r.timedOut) << what;
                // The command has to exit by itself with the status above. Being killed by the
                // signal would give the same status, so this value is what tells the difference.
                EXPECT_EQ(r.signal, 0) << what << ": ended by the signal instead of stopping";
                EXPECT_EQ(r.status, s.status) << what;
                EXPECT_EQ(r.out, "") << what;
                EXPECT_EQ(r.err, "") << what;
                // Neither out.pdf nor a temporary file of any name may remain.
                EXPECT_EQ(Names(dir.path()), std::set<std::string>{"tmp"}) << what;
                EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << what;
            }
        }
    }
}

TEST_F(CliTest, ASigintIgnoredAtTheStartStaysIgnored)
{
    const std::string firstPage = vtest::Cp932("■Page\tA4Y\t2970\t2100\n");
    // Starts the command with SIGINT ignored, as a shell does for a job in the background.
    Process process({"render", "-", "-o", dir.file("out.pdf")}, {}, Stdio{{}, -1, true});
    ASSERT_TRUE(process.Feed(firstPage));
    // Ensures that the command is up and reading when the signal is sent; a signal before that
    // could miss the code under test.
    ASSERT_TRUE(WaitUntilDrained(process.stdinFd()));
    kill(process.pid(), SIGINT);
    // Still reading: the rest of the input is taken and written.
    ASSERT_TRUE(process.Feed(firstPage));
    ASSERT_TRUE(WaitUntilDrained(process.stdinFd()));
    Result r = process.Finish();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    // One page was sent before the signal and one after it, so 2 pages show that reading went on.
    EXPECT_EQ(OpenPdf(dir.file("out.pdf")).page_count(), 2);
}

TEST_F(CliTest, ASignalStopsEveryJob)
{
    const std::string large = LargeInput(20000);
    vtest::WriteFile(dir.file("large1.tsv"), large);
    vtest::WriteFile(dir.file("large2.tsv"), large);
    // Stands between the two large inputs in the argument list. Its job can end only by being
    // stopped.
    HeldFifo endless(dir.file("endless.tsv"));
    const std::set<std::string> inputs = Names(dir.path());

    Process process({"render", "-j", "3", dir.file("large1.tsv"), endless.path(), dir.file("large2.tsv")});
    // Once the command has read from the FIFO all three jobs run: two of
    // them draw their pages.
    const std::string page = vtest::Cp932("■Page\tA4Y\t2970\t2100\n");
    // One page is enough to see the job at work: once these bytes are gone from the FIFO, the
    // command has opened and read it.
    ASSERT_EQ(write(endless.fd(), page.data(), page.size()), static_cast<ssize_t>(page.size()));
    ASSERT_TRUE(WaitUntilDrained(endless.fd()));
    kill(process.pid(), SIGTERM);
    Result r = process.Finish();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 143);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // Equal listings mean that the two large jobs left no PDF, complete or partial.
    EXPECT_EQ(Names(dir.path()), inputs);
}

TEST_F(CliTest, ASecondSignalEndsAWriteThatCannotFinish)
{
    std::string input = dir.file("large.tsv");
    vtest::WriteFile(input, LargeInput(20000));
    // Standard output is a pipe that nobody reads: the PDF, far larger than
    // the pipe, cannot be written to its end, and a stop request cannot end
    // the write.
    int fds[2];
    // Unlike ReaderlessPipe, this keeps the read end open, so the command's write blocks instead
    // of failing.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    Process process({"render", input, "-o", "-"}, {}, Stdio{{}, fds[1]});
    // The command has its own duplicate by now; the test needs only the read end.
    close(fds[1]);
    // The capacity is asked from the system because it can differ between machines.
    const int nCapacity = fcntl(fds[0], F_GETPIPE_SZ);
    // A full pipe shows that the command is inside the write and cannot go on, which is the state
    // the signals are meant to meet.
    EXPECT_TRUE(WaitUntil([&] { return BytesInPipe(fds[0]) >= nCapacity; }));
    // SIGINT is taken first (the lower number) and asks for a stop; SIGTERM
    // then ends the command.
    kill(process.pid(), SIGINT);
    kill(process.pid(), SIGTERM);
    Result r = process.Finish();
    // Closed only after the command has ended. Closing it earlier would break the pipe, and the
    // write would then end with an error before the second signal is shown to work.
    close(fds[0]);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    // 143 belongs to SIGTERM. A command stopped by the first signal alone would give 130.
    EXPECT_EQ(r.status, 143);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"large.tsv"});
}

// Whether process pid holds a file in folder open.
bool HoldsAFileIn(pid_t pid, const std::string& folder)
{
    // The overloads with an error code are used because the process may close descriptors or end
    // while its folder is read; an entry that is gone is passed over instead of throwing.
    std::error_code ec;
    const std::string fdFolder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fdFolder, ec)) {
        std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        // The folder is compared together with the slash after it, so /tmp/a does not match a file
        // in /tmp/ab. A file without a name still has a link target that begins with its folder,
        // which is how a trial file is seen.
        if (!ec && target.compare(0, folder.size() + 1, folder + "/") == 0)
            return true;
    }
    return false;
}

// The trial write of check never has a name in $TMPDIR: an end that leaves
// no time to remove it, SIGKILL or a second signal, leaves nothing there.
TEST_F(CliTest, CheckLeavesNoTrialFileWhateverEndsIt)
{
    const std::string input = dir.file("large.tsv");
    // Long enough that the trial write is still going on when the signals arrive.
    vtest::WriteFile(input, LargeInput(20000));
    struct Case {
        const char* what;
        std::vector<int> signals;
        // A set, because with two signals the outcome depends on timing. SIGKILL gives 128 + 9 =
        // 137 as computed by Finish.
        std::set<int> statuses;
    } cases[] = {
        {"SIGKILL", {SIGKILL}, {128 + SIGKILL}},
        // SIGINT asks for a stop and SIGTERM ends the command at once; 130
        // when the stop was quicker than the second signal.
        {"SIGINT, SIGTERM", {SIGINT, SIGTERM}, {143, 130}},
    };
    for (const Case& c : cases) {
        const std::string tmp = dir.file("tmp");
        // Made anew per case and removed at its end, so leftovers cannot pass from one case to the
        // next.
        std::filesystem::create_directory(tmp);
        Process process({"check", input}, {{"TMPDIR", tmp}});
        // The trial write has begun.
        ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::is_empty(tmp) || HoldsAFileIn(process.pid(), tmp); }))
            << c.what;
        for (int signal : c.signals)
            kill(process.pid(), signal);
        Result r = process.Finish();
        ASSERT_FALSE(r.timedOut) << c.what;
        // Accepts what the case allows and prints the command's output otherwise.
        EXPECT_EQ(c.statuses.count(r.status), 1u) << c.what << ": " << r.status << "\n" << r.out << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.what;
        EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"large.tsv", "tmp"})) << c.what;
        std::filesystem::remove_all(tmp);
    }
}

TEST_F(CliTest, PasswordFilesThatCannotHoldAPasswordAreUsageErrors)
{
    std::string input = Input("in.tsv", kTwoPages);
    std::filesystem::create_directory(dir.file("tmp"));
    const std::string file = dir.file("password.txt");
    // Several contents have this in common: the first line ends at once, by LF, CRLF or a CR at
    // the end of the file. An empty password taken from such a file would go unnoticed.
    const std::string blank =
        "the password file " + file + " starts with an empty line; its first line is the password";
    const std::string large = "the password file " + file + " is larger than 4 KiB (4096 bytes)";
    struct Case {
        const char* what;
        // The size of the content is what matters in two cases: 4096 letters and a line end are
        // 4097 bytes, one over the limit, and the 1 MiB file is refused although its first line is
        // short. The string with a NUL needs its length of 8 given, as it would otherwise end at
        // the NUL.
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty", "", "the password file " + file + " is empty"},
        {"LF", "\n", blank},
        {"CRLF", "\r\n", blank},
        {"CR at the end", "\r", blank},
        {"an empty first line", "\nS3cret\n", blank},
        {"a NUL byte", std::string("S3c\0ret\n", 8), "the password in " + file + " holds a NUL byte"},
        {"4097 bytes", std::string(4096, 'S') + "\n", large},
        {"1 MiB", "S3cret\n" + std::string(1 << 20, 'S'), large},
    };
    for (const Case& c : cases) {
        vtest::WriteFile(file, c.bytes);
        for (const char* command : {"render", "check"}) {
            for (const char* option : {"--owner-password-file", "--user-password-file"}) {
                Result r = Vellpdf({command, input, option, file}, {{"TMPDIR", dir.file("tmp")}});
                EXPECT_EQ(r.status, 2) << c.what << " " << command << " " << option;
                EXPECT_EQ(SplitLines(r.err), Usage(c.message)) << c.what << " " << command << " " << option;
                EXPECT_EQ(r.out, "") << c.what;
                // The message may describe the file but must not show any part of its content.
                EXPECT_EQ(r.err.find("S3c"), std::string::npos) << c.what;
            }
        }
        EXPECT_FALSE(vtest::FileExists(dir.file("in.pdf"))) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp"))) << c.what;
    }

    // 4096 bytes are allowed; what follows the first line is not read as
    // part of the password.
    vtest::WriteFile(file, "S3cret\n" + std::string(4088, '\0') + "\n");
    Result r = Vellpdf({"render", input, "--user-password-file", file}, {{"VELLPDF_OWNER_PASSWORD", "Owner-1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(OpenPdf(dir.file("in.pdf"), "S3cret").page_count(), 2);
    // The line end must not have become part of the password.
    EXPECT_THROW(PdfFile(dir.file("in.pdf"), "S3cret\n"), std::runtime_error);
}

TEST_F(CliTest, APasswordFileThatNeverEndsIsReadNoFurtherThanTheLimit)
{
    std::string input = Input("in.tsv", kTwoPages);
    const std::string fifo = dir.file("password.fifo");
    // A FIFO can supply data without end, so a command that read the whole file before checking
    // its size would not come back.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Set before the thread starts, because its write fails with EPIPE once the command closes the
    // FIFO and must not kill the test program. The thread may get there independently of what
    // Process sets.
    signal(SIGPIPE, SIG_IGN);

    // Writes until the command closes its end, or 64 MiB at most.
    const std::size_t kMost = std::size_t(64) << 20;
    std::size_t nWritten = 0;
    int nWriteErrno = 0;
    std::thread writer([&] {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        int fd;
        // With O_NONBLOCK the open fails with ENXIO as long as nobody reads, and the loop can
        // watch its deadline. A blocking open would leave the thread stuck if the command did not
        // open the file at all.
        while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // no reader yet
        if (fd < 0)
            return;
        // Clears O_NONBLOCK again: writes should wait for the reader rather than fail when the
        // pipe is full.
        fcntl(fd, F_SETFL, 0);
        const std::string chunk(65536, 'S');
        while (nWritten < kMost) {
            ssize_t w = write(fd, chunk.data(), chunk.size());
            // The expected end is EPIPE, when the command has closed the file after reading
            // enough.
            if (w < 0) {
                nWriteErrno = errno;
                break;
            }
            nWritten += static_cast<std::size_t>(w);
        }
        close(fd);
    });
    Result r = Vellpdf({"render", input, "--owner-password-file", fifo});
    // The thread writes nWritten and nWriteErrno without a lock; joining it first is what makes
    // reading them below well defined.
    writer.join();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(SplitLines(r.err), Usage("the password file " + fifo + " is larger than 4 KiB (4096 bytes)"));
    EXPECT_EQ(nWriteErrno, EPIPE) << "the command read " << nWritten << " bytes";
    // The bytes written include what fits into the pipe besides what the command read, so the
    // bound is far above 4096 and still far below the 64 MiB the thread was ready to send.
    EXPECT_LT(nWritten, std::size_t(1) << 20);
    EXPECT_FALSE(vtest::FileExists(dir.file("in.pdf")));
}

TEST_F(CliTest, RefusesToWriteThePdfOverAPasswordFile)
{
    std::string input = Input("in.tsv", kTwoPages);
    const std::string password = "Owner-Kx9q-73\n";
    const std::string file = dir.file("password.txt");
    vtest::WriteFile(file, password);
    // A hard link is the same file under a second name, and the symlink leads to it; neither can
    // be recognised by comparing paths.
    std::filesystem::create_hard_link(file, dir.file("hard-link.pdf"));
    std::filesystem::create_symlink(file, dir.file("symlink.pdf"));
    struct Case {
        std::string output;
        std::string option;
        std::string passwordFile;
    } cases[] = {
        {file, "--owner-password-file", file},
        {dir.path() + "/./password.txt", "--user-password-file", file},
        {dir.file("hard-link.pdf"), "--owner-password-file", file},
        {dir.file("symlink.pdf"), "--user-password-file", file},
        {file, "--owner-password-file", dir.file("symlink.pdf")},
        // By name, where the path does not lead to a file (yet).
        {dir.file("none/../password.txt"), "--owner-password-file", file},
        {dir.file("absent.txt"), "--owner-password-file", dir.file("absent.txt")},
    };
    for (const Case& c : cases) {
        // The environment supplies an owner password, so in the cases with a user password file
        // nothing else is lacking.
        Result r = Vellpdf({"render", input, "-o", c.output, c.option, c.passwordFile},
                           {{"VELLPDF_OWNER_PASSWORD", "Owner-1"}});
        EXPECT_EQ(r.status, 2) << c.output;
        EXPECT_EQ(SplitLines(r.err),
                  Usage("the PDF " + c.output + " would overwrite the password file " + c.passwordFile))
            << c.output;
        EXPECT_EQ(vtest::ReadFile(file), password) << c.output;
    }
    // Neither the PDF nor an empty file may appear where both names lead to a file that does not
    // exist yet.
    EXPECT_FALSE(vtest::FileExists(dir.file("absent.txt")));

    // Standard output opened on the password file or on the input (">>").
    for (const std::string& target : {file, input}) {
        const std::string before = vtest::ReadFile(target);
        // Opened for appending as a shell's ">>" does, so the file is not emptied by the test
        // itself. The command sees it only as its stdout.
        int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        Result r = Vellpdf({"render", input, "-o", "-", "--owner-password-file", file}, {}, "", Stdio{{}, fd});
        close(fd);
        EXPECT_EQ(r.status, 2) << target;
        // The message can name stdout on one side and the file on the other, so the command must
        // have recognised the file behind the descriptor.
        EXPECT_EQ(SplitLines(r.err), Usage("the PDF <stdout> would overwrite the " +
                                           std::string(target == file ? "password file " : "input ") + target));
        EXPECT_EQ(vtest::ReadFile(target), before) << target;
    }
}

// One line of --report json, read strictly: one object of strings, numbers
// and booleans, each name once, and nothing around it.
struct ReportLine {
    // Kept apart from the maps, which sort their keys, so that the order of the members can be
    // checked.
    std::vector<std::string> names;  // in their order
    std::map<std::string, std::string> strings;
    std::map<std::string, double> numbers;
    std::map<std::string, bool> bools;

    // A lacking name gives a value that no report line should hold, so the comparison fails and
    // shows it. A name with a value of another type counts as lacking.
    std::string str(const std::string& name) const { return strings.count(name) ? strings.at(name) : "(none)"; }
    double num(const std::string& name) const { return numbers.count(name) ? numbers.at(name) : -1; }
    // Has no neutral value to return: a lacking flag throws, which ends the test as a failure.
    bool flag(const std::string& name) const { return bools.at(name); }
};

// Whether text is UTF-8 without overlong forms, surrogates or anything above
// U+10FFFF.
bool IsUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The first byte tells the length: 110xxxxx starts 2 bytes, 1110xxxx 3 and 11110xxx 4. A
        // continuation byte or another value gives 0 and is refused.
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        // The mask keeps the payload bits of the first byte: 0x1F for 2 bytes, 0x0F for 3 and 0x07
        // for 4. For E8 A1 A8 this starts with 8, becomes 0x221 after the second byte and 0x8868
        // after the third.
        unsigned long code = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (c & 0x3F);
        }
        // The smallest code that needs n bytes. C0 80 decodes to 0, which is below 0x80 for two
        // bytes, and is refused as overlong.
        const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        i += n;
    }
    return true;
}

// Reads one object without nesting and skips no white space, so a report line with arrays, null or
// blanks between its tokens is refused. Object drives the other methods, which advance pos_; a
// fault is thrown with its position.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    ReportLine Object()
    {
        ReportLine line;
        Expect('{');
        if (!Take('}')) {
            // After a comma the loop expects another name, so a comma before the closing brace
            // fails in String.
            do {
                std::string name = String();
                Expect(':');
                if (std::find(line.names.begin(), line.names.end(), name) != line.names.end())
                    Fail("the name " + name + " twice");
                line.names.push_back(name);
                // The first character of the value selects its type; what is neither a string nor
                // true or false must be a number.
                if (Peek() == '"')
                    line.strings[name] = String();
                else if (Peek() == 't' || Peek() == 'f')
                    line.bools[name] = Bool();
                else
                    line.numbers[name] = Number();
            } while (Take(','));
            Expect('}');
        }
        // Nothing may follow the object, not even a blank.
        if (pos_ != text_.size())
            Fail("text after the object");
        return line;
    }

private:
    // Marked noreturn so that functions ending in a call of it, such as Bool, need no return value
    // after it.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error(what + " at " + std::to_string(pos_) + " of " + text_);
    }
    // Returns NUL at the end of the text, which matches none of the characters the callers look
    // for.
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool Take(char c)
    {
        // The second condition keeps the NUL that Peek gives at the end from being taken as a real
        // character.
        if (Peek() != c || pos_ >= text_.size())
            return false;
        ++pos_;
        return true;
    }
    void Expect(char c)
    {
        if (!Take(c))
            Fail(std::string("no '") + c + "'");
    }

    // Returns the decoded text. Escapes are turned into their UTF-8 bytes, and the result is
    // checked as a whole at the end.
    std::string String()
    {
        Expect('"');
        std::string text;
        for (;;) {
            if (pos_ >= text_.size())
                Fail("a string without its end");
            const char c = text_[pos_++];
            if (c == '"')
                break;
            // JSON requires control characters to be escaped, so a raw one is an error of the
            // report. The cast keeps bytes above 0x7F from counting as negative and therefore
            // small.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("a control character in a string");
            if (c != '\\') {
                text += c;
                continue;
            }
            const char e = Peek();
            ++pos_;
            // Two parallel strings: the position of the letter in the first gives the character in
            // the second. The n at position 5, for example, yields a line feed.
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (simple.find(e) != std::string::npos && e != '\0') {
                text += meaning[simple.find(e)];
            } else if (e == 'u') {
                if (pos_ + 4 > text_.size())
                    Fail("a short \\u");
                const std::string hex = text_.substr(pos_, 4);
                pos_ += 4;
                // Checked before the conversion because stoul would accept a sign or leading
                // blanks.
                if (!std::all_of(hex.begin(), hex.end(),
                                 [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); }))
                    Fail("a \\u that is not hexadecimal");
                const unsigned code = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
                // A pair of surrogates is refused as well, so the report must write characters
                // above U+FFFF directly in UTF-8.
                if (code >= 0xD800 && code < 0xE000)
                    Fail("a surrogate");
                // Encodes the code in 1, 2 or 3 bytes. Four hexadecimal digits end at FFFF, so a
                // form with 4 bytes is not needed.
                if (code < 0x80) {
                    text += static_cast<char>(code);
                } else if (code < 0x800) {
                    text += static_cast<char>(0xC0 | (code >> 6));
                    text += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    text += static_cast<char>(0xE0 | (code >> 12));
                    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    text += static_cast<char>(0x80 | (code & 0x3F));
                }
            } else {
                Fail("an unknown escape");
            }
        }
        if (!IsUtf8(text))
            Fail("a string that is not UTF-8");
        return text;
    }

    bool Bool()
    {
        // Tries both words at the current position and moves past the one that matches; its first
        // letter gives the value.
        for (const char* word : {"true", "false"}) {
            if (text_.compare(pos_, std::strlen(word), word) == 0) {
                pos_ += std::strlen(word);
                return word[0] == 't';
            }
        }
        Fail("neither true nor false");
    }

    double Number()
    {
        const std::size_t start = pos_;
        // Skips a run of digits and returns how many there were, so the callers can require at
        // least one.
        auto digits = [&] {
            const std::size_t from = pos_;
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                ++pos_;
            return pos_ - from;
        };
        Take('-');
        // A number that starts with 0 has no further digit before the point, as JSON demands. In
        // 012 the 1 is left unread and fails as a character after the value.
        if (Peek() == '0')
            ++pos_;
        else if (digits() == 0)
            Fail("no number");
        if (Take('.') && digits() == 0)
            Fail("no digits after the point");
        if (Take('e') || Take('E')) {
            if (!Take('+'))
                Take('-');
            if (digits() == 0)
                Fail("no exponent");
        }
        // The text has passed the grammar above, so stod converts exactly the characters that were
        // read.
        return std::stod(text_.substr(start, pos_ - start));
    }

    // A reference, not a copy: the text must outlive the reader. ParseReport uses it within one
    // statement on a line that it holds.
    const std::string& text_;
    std::size_t pos_ = 0;
};

// The lines of --report json on stdout; a test fails on a line that is no
// JSON object.
std::vector<ReportLine> ParseReport(const std::string& out)
{
    std::vector<ReportLine> lines;
    // An unfinished last line would otherwise look complete, since SplitLines accepts it.
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "the report does not end with a line end";
    for (const std::string& line : SplitLines(out)) {
        // A line that cannot be read is recorded as a failure and left out, so the later lines are
        // still read and the caller finds too few entries.
        try {
            lines.push_back(JsonReader(line).Object());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    return lines;
}

// The members of every line of the report, in their order, and of a
// failure's line.
const std::vector<std::string> kReportNames = {"input", "index",   "output", "ok",     "pages",
                                               "bytes", "dropped", "ms",     "skipped"};
// The two additional members come after those that every line has, and the order is part of what
// is checked.
std::vector<std::string> FailureNames()
{
    std::vector<std::string> names = kReportNames;
    names.insert(names.end(), {"code", "message"});
    return names;
}

long long FileSize(const std::string& path)
{
    struct stat st {};
    // -1 cannot equal a reported size, so a PDF that does not exist fails the comparison.
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// A batch of thousands of inputs read from a list, a few of them failing:
// each input gets its PDF and its line of JSON, and the messages on stderr
// come in input order.
TEST_F(CliTest, ABatchOfThousandsOfInputsReportsEachInJson)
{
    // Far more inputs than jobs, so each of the 8 workers has to take many inputs in turn.
    const int kCount = 3000;
    std::filesystem::create_directories(dir.file("in"));
    std::filesystem::create_directories(dir.file("out"));
    const std::string onePage = vtest::Cp932("■Page\tA4Y\t2970\t2100\n");
    const std::string twoPagesAndJunk = vtest::Cp932("■Page\tA4Y\t2970\t2100\njunk\n■Page\tA4X\t2100\t2970\n");
    std::vector<std::string> inputs, err;
    std::string list;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = dir.file("in/doc" + std::to_string(i) + ".tsv");
        inputs.push_back(name);
        // CRLF and LF, and now and then blank lines.
        list += name + (i % 3 ? "\n" : "\r\n") + (i % 500 == 7 ? "\n\r\n" : "");
        // In each block of 200 one input is missing, one is empty and one has a line that is not
        // drawn. That gives 3 lines on stderr per block and 45 in all for 3000 inputs, collected
        // here in input order.
        switch (i % 200) {
        case 13:
            err.push_back("vellpdf: cannot read " + name + ": No such file or directory");
            break;
        case 17:
            vtest::WriteFile(name, "");
            err.push_back("vellpdf: " + name + ": no ■Page record");
            break;
        case 19:
            vtest::WriteFile(name, twoPagesAndJunk);
            err.push_back("vellpdf: warning: " + name + ": 1 line not drawn (vellpdf check " + name + " lists them)");
            break;
        default:
            vtest::WriteFile(name, onePage);
        }
    }
    vtest::WriteFile(dir.file("list.txt"), list);
    Result r = Vellpdf({"render", "--no-embed-fonts", "-j", "8", "--report", "json", "--inputs-from",
                        dir.file("list.txt"), "--output-dir", dir.file("out")});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    // Eight jobs finish in changing order, yet stderr must follow the order of the list.
    EXPECT_EQ(SplitLines(r.err), err);

    const std::vector<ReportLine> report = ParseReport(r.out);
    ASSERT_EQ(report.size(), static_cast<std::size_t>(kCount));
    std::set<std::string> pdfs;
    // The lines of the report may come in any order, so they are identified by their index.
    // Together with the count above, refusing an index seen before proves that none is lacking.
    std::vector<bool> seen(kCount, false);
    for (const ReportLine& line : report) {
        const double index = line.num("index");
        ASSERT_TRUE(index >= 0 && index < kCount && !seen[static_cast<std::size_t>(index)]) << line.str("input");
        // Converted after the range has been checked, because the index is used to access the
        // vectors.
        const int i = static_cast<int>(index);
        seen[static_cast<std::size_t>(i)] = true;
        const std::string pdf = "doc" + std::to_string(i) + ".pdf";
        EXPECT_EQ(line.str("input"), inputs[static_cast<std::size_t>(i)]);
        EXPECT_EQ(line.str("output"), dir.file("out/" + pdf));
        EXPECT_FALSE(line.flag("skipped"));
        EXPECT_GE(line.num("ms"), 0.0);
        const bool ok = i % 200 != 13 && i % 200 != 17;
        EXPECT_EQ(line.flag("ok"), ok) << i;
        EXPECT_EQ(line.names, ok ? kReportNames : FailureNames()) << i;
        if (!ok) {
            EXPECT_EQ(line.str("code"), i % 200 == 13 ? "EVP010" : "EVP020") << i;
            // Finds the stderr line of a failure from its index. For i = 417 the block is 2, so
            // the line is 2 * 3 + 1 = 7: the second line of the third block, for an empty input.
            EXPECT_EQ("vellpdf: " + line.str("message"),
                      err[static_cast<std::size_t>(i / 200 * 3 + (i % 200 == 13 ? 0 : 1))]);
            EXPECT_EQ(line.num("pages"), 0);
            EXPECT_EQ(line.num("bytes"), 0);
            continue;
        }
        pdfs.insert(pdf);
        EXPECT_EQ(line.num("pages"), i % 200 == 19 ? 2 : 1) << i;
        EXPECT_EQ(line.num("dropped"), i % 200 == 19 ? 1 : 0) << i;
        // The size in the report must be that of the finished file on disk.
        EXPECT_EQ(line.num("bytes"), FileSize(dir.file("out/" + pdf))) << i;
        // Opening thousands of PDFs would take long, so a sample is parsed: those with a dropped
        // line and every five-hundredth.
        if (i % 200 == 19 || i % 500 == 0) {
            EXPECT_EQ(OpenPdf(dir.file("out/" + pdf)).page_count(), i % 200 == 19 ? 2 : 1);
        }
    }
    // The folder must hold the PDFs of the successful inputs and nothing else, neither one of a
    // failed input nor a temporary file.
    EXPECT_EQ(Names(dir.file("out")), pdfs);
}

// Each failure has its code and the message that stderr tells, naming the
// file that failed; a name that is no UTF-8 is still a string of JSON.
TEST_F(CliTest, ReportJsonTellsEachFailureWithItsCodeAndMessage)
{
    const std::string page = "■Page\tA4Y\t2970\t2100";
    std::string good = Input("good.tsv", {page, page});
    std::string badSize = Input("bad-size.tsv", {page, "■Page\tA4Y\t0\t2100"});
    std::string image = Input("image.tsv", {page, "◆BMPImage\t" + dir.file("missing.png") + "\t0\t0\t1000\t1000"});
    std::string bom = dir.file("bom.tsv");
    // A UTF-8 byte-order mark before CP932 text. The command refuses it with advice instead of
    // dropping the first record.
    vtest::WriteFile(bom, "\xEF\xBB\xBF" + vtest::Cp932(page + "\n"));
    std::string folder = Input("folder.tsv", {page});
    // A folder takes the place of the PDF, so the output cannot be opened.
    std::filesystem::create_directory(dir.file("folder.pdf"));
    // Bytes of CP932 and a control character in the name.
    const std::string oddName = std::string("odd\x01\x90\xBF") + ".tsv";
    std::string odd = Input(oddName, {page});
    // The two bytes after the control character are not UTF-8. Each is expected as U+FFFD, EF BF
    // BD in UTF-8, since JSON strings must be valid text. The control character comes back
    // unchanged because the reader decodes its escape.
    const std::string oddInJson = dir.file("odd\x01\xEF\xBF\xBD\xEF\xBF\xBD.tsv");
    const std::string oddPdfInJson = dir.file("odd\x01\xEF\xBF\xBD\xEF\xBF\xBD.pdf");

    struct Case {
        std::string input;
        // Also decides what else is expected: an empty code means ok, and the line then has no
        // code and message.
        std::string code;  // empty: written
        std::vector<std::string> message;
    } cases[] = {
        {good, "", {}},
        {odd, "", {}},
        {dir.file("missing.tsv"), "EVP010", {"cannot read " + dir.file("missing.tsv") + ": No such file or directory"}},
        {bom, "EVP020", {bom + ":1:1: a UTF-8 byte-order mark; read this file with --encoding utf-8"}},
        {badSize,
         "EVP020",
         {"EVP020: " + kFatal + " (" + dir.file("bad-size.pdf") + ")",
          badSize +
              ":2: the write fails on this line: libharu error 0x1054 HPDF_PAGE_INVALID_SIZE: " + kPageSizeValue}},
        {image,
         "EVP010",
         {"EVP010: " + kFileOpen + " (" + dir.file("missing.png") + ")",
          image + ":2: the write fails on this line: image cannot be opened: " + dir.file("missing.png") +
              ": No such file or directory"}},
        {folder, "EVP010", {"EVP010: " + kFileOpen + " (" + dir.file("folder.pdf") + ")"}},
    };
    std::vector<std::string> args = {"render", "--no-embed-fonts", "-j", "3", "--report", "json"};
    std::vector<std::string> err;
    for (const Case& c : cases) {
        // Builds the arguments and the expected stderr from the same table, so both are in input
        // order.
        args.push_back(c.input);
        for (const std::string& line : c.message)
            err.push_back("vellpdf: " + line);
    }
    Result r = Vellpdf(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(r.err), err);  // as without --report, in input order
    const std::vector<ReportLine> report = ParseReport(r.out);
    ASSERT_EQ(report.size(), std::size(cases));
    std::set<double> indexes;
    for (const ReportLine& line : report) {
        indexes.insert(line.num("index"));
        // The jobs run in parallel, so the index leads from a line back to its case.
        const Case& c = cases[static_cast<std::size_t>(line.num("index"))];
        const std::string what = line.str("input");
        EXPECT_EQ(line.str("input"), c.input == odd ? oddInJson : c.input);
        // Drops the four characters of ".tsv" before the new extension is added.
        EXPECT_EQ(line.str("output"), c.input == odd ? oddPdfInJson : c.input.substr(0, c.input.size() - 4) + ".pdf");
        EXPECT_EQ(line.flag("ok"), c.code.empty()) << what;
        if (c.code.empty()) {
            EXPECT_EQ(line.names, kReportNames) << what;
            EXPECT_EQ(line.num("pages"), c.input == good ? 2 : 1) << what;
            continue;
        }
        EXPECT_EQ(line.names, FailureNames()) << what;
        EXPECT_EQ(line.str("code"), c.code) << what;
        // A message of two lines is one string in the report, with a line feed between them and
        // none at the end.
        const std::string message = Join(c.message, "\n");
        EXPECT_EQ(line.str("message"), message.substr(0, message.size() - 1)) << what;  // without the last \n
    }
    // The set holds as many indexes as there are cases, so no case was reported twice in place of
    // another.
    EXPECT_EQ(indexes.size(), std::size(cases));
    // The file itself has the original bytes in its name; only the report replaces them.
    EXPECT_EQ(OpenPdf(dir.file(std::string("odd\x01\x90\xBF") + ".pdf")).page_count(), 1);

    // A font that is missing fails every input alike: stderr tells it once,
    // each line of the report has it.
    Result noFonts = Vellpdf({"render", "-j", "2", "--report", "json", good, odd}, WithoutFonts(dir));
    EXPECT_EQ(noFonts.status, 1);
    const std::string missing = "font not installed: IPAGothic (install fonts-ipafont-gothic and "
                                "fonts-ipafont-mincho, or use --no-embed-fonts)";
    EXPECT_EQ(SplitLines(noFonts.err), std::vector<std::string>{"vellpdf: " + missing});
    const std::vector<ReportLine> fontReport = ParseReport(noFonts.out);
    ASSERT_EQ(fontReport.size(), 2u);
    for (const ReportLine& line : fontReport) {
        EXPECT_EQ(line.str("code"), "EVP020");
        EXPECT_EQ(line.str("message"), missing);
    }
}

void SetModified(const std::string& path, const timespec& when)
{
    // Sets access and modification time alike, to the nanosecond. As ASSERT_EQ returns from this
    // function only, a failure is recorded and the calling test goes on.
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// --update renders an input only when its PDF is missing or older, to the
// nanosecond, as make decides; the others are skipped and said to be.
TEST_F(CliTest, UpdateRendersOnlyTheInputsWhosePdfIsMissingOrOlder)
{
    // The times below differ from this one by a single nanosecond, so a comparison in whole
    // seconds would treat the older PDF as up to date.
    const timespec when = {1700000000, 500};
    // A PDF as old as its input counts as up to date; it has to be older to be written again.
    struct Case {
        const char* name;
        bool hasPdf;
        timespec pdfTime;
        bool rendered;
    } cases[] = {
        {"older", true, {1700000000, 499}, true},
        {"missing", false, {}, true},
        {"same", true, when, false},
        {"newer", true, {1700000000, 501}, false},
        {"much-newer", true, {1800000000, 0}, false},
    };
    std::vector<std::string> inputs;
    for (const Case& c : cases)
        inputs.push_back(Input(std::string(c.name) + ".tsv", {"■Page\tA4Y\t2970\t2100"}));
    // Runs the same situation with plain output and with the report, setting up files and times
    // anew.
    for (bool json : {false, true}) {
        std::vector<std::string> args = {"render", "--no-embed-fonts", "--update", "-j", "2"};
        if (json)
            args.insert(args.end(), {"--report", "json"});
        std::vector<std::string> written;
        for (const Case& c : cases) {
            const std::string pdf = dir.file(std::string(c.name) + ".pdf");
            // Set after the input was written, as writing gave it the current time.
            SetModified(dir.file(std::string(c.name) + ".tsv"), when);
            std::filesystem::remove(pdf);
            if (c.hasPdf) {
                // No PDF at all, so that one can see later whether the file was replaced or
                // skipped.
                vtest::WriteFile(pdf, "old");
                SetModified(pdf, c.pdfTime);
            }
            if (c.rendered)
                written.push_back(pdf);
            args.push_back(dir.file(std::string(c.name) + ".tsv"));
        }
        Result r = Vellpdf(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Three of the five cases are not rendered; the notice is a single line in both forms of
        // output.
        EXPECT_EQ(SplitLines(r.err),
                  std::vector<std::string>{"vellpdf: 3 of 5 INPUTs skipped: their PDFs are up to date"});
        if (!json) {
            EXPECT_EQ(SplitLines(r.out), written);
        }
        // Without the report the text is empty, so no line is parsed and the loop below does
        // nothing.
        const std::vector<ReportLine> report = ParseReport(json ? r.out : "");
        ASSERT_EQ(report.size(), json ? std::size(cases) : 0u);
        for (const ReportLine& line : report) {
            const Case& c = cases[static_cast<std::size_t>(line.num("index"))];
            EXPECT_EQ(line.names, kReportNames) << c.name;
            EXPECT_TRUE(line.flag("ok")) << c.name;
            EXPECT_EQ(line.flag("skipped"), !c.rendered) << c.name;
            // A skipped input is ok but has 0 pages, because the command did not render it.
            EXPECT_EQ(line.num("pages"), c.rendered ? 1 : 0) << c.name;
        }
        for (const Case& c : cases) {
            const std::string pdf = dir.file(std::string(c.name) + ".pdf");
            if (c.rendered) {
                EXPECT_EQ(OpenPdf(pdf).page_count(), 1) << c.name;
            } else {
                EXPECT_EQ(vtest::ReadFile(pdf), "old") << c.name;
            }
        }
    }

    // What has no time to compare.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", "--update", "-", "-o", dir.file("out.pdf")},
          {"render", "--update", inputs[0], "-o", "-"}}) {
        // Standard input has no modification time and neither has a PDF sent to stdout, so the
        // combination is refused instead of rendering regardless.
        Result r = Vellpdf(args);
        EXPECT_EQ(r.status, 2) << Join(args, " ");
        EXPECT_EQ(r.err.rfind("vellpdf: --update compares the times of files and cannot ", 0), 0u) << r.err;
    }
}

// --output-dir puts every PDF into one folder, named as next to its input;
// two inputs of one name are refused before anything is written.
TEST_F(CliTest, OutputDirWritesEveryPdfThereAndRefusesTwoOfOneName)
{
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("b"));
    std::filesystem::create_directories(dir.file("out"));
    // A second path to the same folder, used to check that names are compared by where they lead.
    std::filesystem::create_directory_symlink(dir.file("out"), dir.file("link"));
    std::string ax = Input("a/x.tsv", {"■Page\tA4Y\t2970\t2100"});
    std::string by = Input("b/y.txt", {"■Page\tA4Y\t2970\t2100", "■Page\tA4Y\t2970\t2100"});
    // A name without an extension gets .pdf added, so it collides with a/x.tsv once both go into
    // one folder.
    std::string bx = Input("b/x", {"■Page\tA4Y\t2970\t2100"});
    std::string apdf = Input("a/z.pdf", {"■Page\tA4Y\t2970\t2100"});

    // With and without the slash at the end, the printed names must be the same and have a single
    // slash.
    for (const std::string& out : {dir.file("out"), dir.file("out/")}) {
        Result r = Vellpdf({"render", "--no-embed-fonts", "--output-dir", out, ax, by});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{dir.file("out/x.pdf"), dir.file("out/y.pdf")}));
        EXPECT_EQ(OpenPdf(dir.file("out/y.pdf")).page_count(), 2);
    }
    // Emptied so that the check after the refused runs can require an empty folder.
    std::filesystem::remove_all(dir.file("out"));
    std::filesystem::create_directories(dir.file("out"));
    const std::string axpdf = dir.file("a/x.pdf");
    // Exists so that one of the cases has its output on a file that is also given as an input.
    vtest::WriteFile(axpdf, "");

    // The two inputs of a collision are named in the order in which they were given. The cases
    // also cover a folder that does not exist and a file in its place.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--output-dir", dir.file("out"), ax, by, bx},
         ax + " and " + bx + " would both be written to " + dir.file("out/x.pdf")},
        // Also through a link to the folder, or when the PDF exists.
        {{"--output-dir", dir.file("link"), bx, by, ax},
         bx + " and " + ax + " would both be written to " + dir.file("link/x.pdf")},
        {{"--output-dir", dir.file("a"), apdf}, "the PDF " + apdf + " would overwrite the input " + apdf},
        {{"--output-dir", dir.file("a"), bx, axpdf}, "the PDF " + axpdf + " would overwrite the input " + axpdf},
        {{"--output-dir", dir.file("none"), ax}, "--output-dir " + dir.file("none") + ": No such file or directory"},
        {{"--output-dir", ax, by}, "--output-dir " + ax + ": Not a directory"},
        {{"--output-dir", dir.file("out"), "-o", dir.file("x.pdf"), ax}, "-o and --output-dir exclude each other"},
        {{"--output-dir", dir.file("out"), "-"}, "reading standard input (-) needs -o OUTPUT"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Vellpdf(args);
        EXPECT_EQ(r.status, 2) << Join(args, " ");
        EXPECT_EQ(SplitLines(r.err), Usage(c.err)) << Join(args, " ");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
    // The PDF that is also an input must not have been touched.
    EXPECT_EQ(vtest::ReadFile(axpdf), "");
    Result r = Vellpdf({"check", "--output-dir", dir.file("out"), ax});
    EXPECT_EQ(SplitLines(r.err), Usage("check writes no PDF file and takes no --output-dir"));
}

// --inputs-from adds the names of a list, one a line, to the inputs of the
// command line; a list that cannot be one is a usage error.
TEST_F(CliTest, InputsFromReadsTheNamesOfAFileOrOfStandardInput)
{
    const std::vector<std::string> page = {"■Page\tA4Y\t2970\t2100"};
    std::string a = Input("a.tsv", page);
    std::string b = Input("b c.tsv", page);
    std::string c = Input("c.tsv", page);
    // Blank lines are skipped, a CR at the end of a line is dropped, and the
    // last line needs no line end.
    const std::string list = "\n" + b + "\r\n\r\n" + c;
    vtest::WriteFile(dir.file("list.txt"), list);
    // A dash in a list means standard input as it does on the command line, so such a run needs
    // -o.
    vtest::WriteFile(dir.file("dash.txt"), "-\n");
    // Replaces the last four characters, which suits the names used here, as they end in .tsv.
    auto pdf = [](const std::string& input) { return input.substr(0, input.size() - 4) + ".pdf"; };
    // An empty list is no error: the status is 0 and nothing is printed. Names with a blank are
    // taken whole, since a list has one name per line.
    struct Case {
        std::vector<std::string> args;
        std::string stdinText;
        std::vector<std::string> out;
    } cases[] = {
        {{"--inputs-from", dir.file("list.txt")}, "", {pdf(b), pdf(c)}},
        // The command line's inputs first, then those of each list.
        {{"--inputs-from", "-", a}, list, {pdf(a), pdf(b), pdf(c)}},
        {{"--inputs-from", dir.file("list.txt"), "--inputs-from", "-"}, a + "\n", {pdf(b), pdf(c), pdf(a)}},
        {{"--inputs-from", dir.file("dash.txt"), "-o", dir.file("out.pdf")},
         vtest::Cp932(page[0]),
         {dir.file("out.pdf")}},
        // Nothing to do.
        {{"--inputs-from", "-"}, "\n\r\n", {}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args = {"render", "--no-embed-fonts"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        Result r = Vellpdf(args, {}, k.stdinText);
        EXPECT_EQ(r.status, 0) << Join(args, " ") << ": " << r.err;
        EXPECT_EQ(SplitLines(r.out), k.out) << Join(args, " ");
        EXPECT_EQ(r.err, "") << Join(args, " ");
    }
    // One line and one page are reported in the singular.
    Result r = Vellpdf({"check", "--no-embed-fonts", "--inputs-from", "-"}, {}, list);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{b + ": ok (1 line, 1 page)", c + ": ok (1 line, 1 page)"}));

    // The longest name is taken (this one names no file), and no longer one.
    const std::string longest(4095, 'n');
    r = Vellpdf({"render", "--inputs-from", "-"}, {}, longest + "\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(r.err), std::vector<std::string>{"vellpdf: cannot read " + longest + ": File name too long"});

    std::string endless;
    // The loop includes its upper bound and so makes 1000001 names, one more than allowed.
    for (int i = 0; i <= 1000000; ++i)
        endless += "x\n";
    const std::set<std::string> before = Names(dir.path());
    const struct {
        std::vector<std::string> args;
        std::string stdinText;
        std::string err;
    } errors[] = {
        {{"--inputs-from", "-"}, "-\n", "standard input (-) can be read only once"},
        {{"--inputs-from", "-", "-", "-o", dir.file("x.pdf")}, "", "standard input (-) can be read only once"},
        {{"--inputs-from", "-", "--owner-password-file", "-"}, "", "standard input (-) can be read only once"},
        {{"--update", "--inputs-from", dir.file("dash.txt"), "-o", dir.file("x.pdf")},
         "",
         "--update compares the times of files and cannot read standard input (-)"},
        {{"--inputs-from", dir.file("none.txt")},
         "",
         "cannot read the list of inputs " + dir.file("none.txt") + ": No such file or directory"},
        {{"--inputs-from", dir.path()}, "", "cannot read the list of inputs " + dir.path() + ": Is a directory"},
        {{"--inputs-from", "-"}, a + "\n" + std::string("x\0y", 3) + "\n", "<stdin>:2: a name with a NUL byte"},
        {{"--inputs-from", "-"}, a + "\n\n" + longest + "n\r\n", "<stdin>:3: a name of more than 4095 bytes"},
        {{"--inputs-from", "-"}, longest + "nn", "<stdin>:1: a name of more than 4095 bytes"},
        {{"--inputs-from", "-"}, endless, "<stdin>: more than 1000000 inputs"},
        {{"--inputs-from"}, "", "option --inputs-from needs a file name"},
    };
    // The struct has no name, so auto is needed here.
    for (const auto& e : errors) {
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), e.args.begin(), e.args.end());
        r = Vellpdf(args, {}, e.stdinText);
        EXPECT_EQ(r.status, 2) << Join(args, " ");
        EXPECT_EQ(SplitLines(r.err), Usage(e.err)) << Join(args, " ");
        EXPECT_EQ(r.out, "") << Join(args, " ");
    }
    EXPECT_EQ(Names(dir.path()), before);
}

// SIGHUP ends a batch as SIGTERM does: no further job starts, the PDFs
// written so far stay, and nothing else is left behind.
TEST_F(CliTest, SighupEndsABatchAndKeepsThePdfsWritten)
{
    const std::vector<std::string> page = {"■Page\tA4Y\t2970\t2100"};
    std::vector<std::string> args = {"render", "--no-embed-fonts", "--report", "json"};
    std::vector<std::string> first, later;
    // These are small and come before the input that never ends, so they can be finished by the
    // time the signal is sent.
    for (int i = 0; i < 10; ++i)
        first.push_back(Input("first" + std::to_string(i) + ".tsv", page));
    // Its job waits for bytes until it is stopped.
    HeldFifo endless(dir.file("endless.tsv"));
    for (int i = 0; i < 10; ++i)
        later.push_back(Input("later" + std::to_string(i) + ".tsv", page));
    args.insert(args.end(), first.begin(), first.end());
    args.push_back(endless.path());
    args.insert(args.end(), later.begin(), later.end());
    // What should be there at the end: all inputs and the PDFs of the first ten.
    std::set<std::string> expected = Names(dir.path());
    for (int i = 0; i < 10; ++i)
        expected.insert("first" + std::to_string(i) + ".pdf");

    Process process(args);
    // The last of the first ten PDFs exists, so the batch has reached the endless input or is
    // about to.
    ASSERT_TRUE(WaitUntil([&] { return vtest::FileExists(dir.file("first9.pdf")); }));
    kill(process.pid(), SIGHUP);
    Result r = process.Finish();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0) << "ended by the signal instead of stopping";
    EXPECT_EQ(r.status, 129);
    EXPECT_EQ(r.err, "");
    const std::vector<ReportLine> report = ParseReport(r.out);
    // The report covers the finished inputs; the one that was stopped and those that did not start
    // have no line.
    EXPECT_EQ(report.size(), first.size());
    for (const ReportLine& line : report) {
        EXPECT_TRUE(line.flag("ok"));
        EXPECT_LT(line.num("index"), 10);
    }
    // None of the later inputs has a PDF, and the stopped job left no file.
    EXPECT_EQ(Names(dir.path()), expected);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(OpenPdf(dir.file("first" + std::to_string(i) + ".pdf")).page_count(), 1);
}

}  // namespace

namespace {

// The examples the build converts to CP932 render into clean PDFs, and check
// finds nothing wrong with their records.
TEST(Examples, RenderAndPassTheCheck)
{
    // A plain TEST without the fixture, so it makes its own folder.
    vtest::TempDir dir;
    struct Case {
        const char* name;
        int pages;
        std::vector<std::string> bookmarks;
    } cases[] = {
        {"invoice", 1, {}},
        {"ledger", 2, {"2024年10月　1ページ", "2024年10月　2ページ"}},
        {"vertical", 1, {}},
        {"catalog", 4, {"表紙", "製品一覧", "売上構成", "会社概要"}},
        {"pages", 4, {"表紙", "明細 (横)", "集計"}},
    };
    for (const Case& c : cases) {
#ifndef VELLPDF_EXAMPLES_WITH_IMAGES
        if (std::string(c.name) == "catalog")
            continue;  // built only with libjpeg, which draws its logo
#endif
        // The examples are read where the build put them, and the PDFs go to the test's folder so
        // that the build tree stays unchanged.
        std::string input = std::string(VELLPDF_EXAMPLES_DIR) + "/" + c.name + ".tsv";
        std::string output = dir.file(std::string(c.name) + ".pdf");
        Result r = Vellpdf({"render", input, "-o", output});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        PdfFile pdf = OpenPdf(output);
        EXPECT_EQ(pdf.page_count(), c.pages) << c.name;
        std::vector<std::string> titles;
        for (const vtest::PdfOutline& outline : pdf.outlines())
            titles.push_back(outline.title_utf8);
        EXPECT_EQ(titles, c.bookmarks) << c.name;

        // Every example is clean, also read strictly.
        for (const char* strict : {"--color", "--strict"}) {
            // Run once with --color and once with --strict, so colour output and strict reading
            // are each covered.
            r = Vellpdf({"check", strict, input});
            EXPECT_EQ(r.status, 0) << c.name << " " << strict << ": " << r.out;
            const std::vector<std::string> out = SplitLines(r.out);
            ASSERT_EQ(out.size(), 1u) << r.out;
            EXPECT_EQ(out[0].rfind(input + ": ok (", 0), 0u) << out[0];
            EXPECT_EQ(r.err, "") << c.name;
        }
    }
}

}  // namespace

namespace {

// The part of text from the line that starts with heading up to the next
// line that starts as a heading of its level does.
std::string Section(const std::string& text, const std::string& heading, const std::string& nextHeading)
{
    // The heading must fill its line and follow a line end, so one on the very first line of the
    // text is not found. The result begins with that line end.
    std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return "";
    // Starts behind the heading's own line end, so the section does not end at itself. With "## "
    // a subheading "### " does not match, because its third character is another '#'. Without a
    // further heading the section goes to the end.
    std::size_t end = text.find("\n" + nextHeading, start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool IsNameChar(char c)
{
    // The cast matters for bytes above 0x7F, which may be negative as char and are then outside
    // what isalnum accepts.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether text names the option name as a whole, with each '-' written as
// dash: "-o" is not named by "--output", "-owner" or "-o2".
bool NamesOption(const std::string& text, const std::string& name, const std::string& dash)
{
    // In a man page "--output" is written as \-\-output, so the name is rewritten with the given
    // dash before the search.
    std::string written;
    for (char c : name)
        written += c == '-' ? dash : std::string(1, c);
    // A place that is only part of a longer name is passed over and the search goes on one
    // character later.
    for (std::size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) {
        std::size_t end = at + written.size();
        // For "-o" this refuses the second dash of "--output", and the test of the character
        // before refuses the end of a word such as "foo-o".
        bool bDashBefore = at >= dash.size() && text.compare(at - dash.size(), dash.size(), dash) == 0;
        bool bNameBefore = at > 0 && IsNameChar(text[at - 1]);
        // What follows must not continue the name: "--output" is not named by "--output-dir",
        // because a dash comes after it, nor "-o" by "-o2".
        bool bMoreAfter = end < text.size() && (IsNameChar(text[end]) || text.compare(end, dash.size(), dash) == 0);
        if (!bDashBefore && !bNameBefore && !bMoreAfter)
            return true;
    }
    return false;
}

// Every option the command takes is described in the OPTIONS section of the
// man page and named in the README's section on the command; and every
// option the man page describes is one the command takes.
TEST(CliDocs, EveryOptionIsInTheManPageAndTheReadme)
{
    const std::string manOptions = Section(vtest::ReadFile(VELLPDF_MAN_PAGE), ".SH OPTIONS", ".SH ");
    const std::string readme = Section(vtest::ReadFile(VELLPDF_README), "## The vellpdf command", "## ");
    // If a heading is renamed the section is empty. Stopping here gives a clear reason instead of
    // a failure for every option.
    ASSERT_NE(manOptions, "");
    ASSERT_NE(readme, "");
    // Comes from the command's own code, so a new option is checked without changing this test.
    const std::vector<std::string> names = vellcli::OptionNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        EXPECT_TRUE(NamesOption(manOptions, name, "\\-")) << name << " is missing from cli/vellpdf.1";
        EXPECT_TRUE(NamesOption(readme, name, "-")) << name << " is missing from README.md";
    }

    // The headings of the options: the line after each .TP or .TQ.
    std::vector<std::string> lines = SplitLines(manOptions);
    // Starts at 1 because each line is judged by the one before it. In a man page .TP and .TQ make
    // the next line the tag of an item.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i - 1] != ".TP" && lines[i - 1] != ".TQ")
            continue;
        std::string heading = lines[i];
        // Quotes and commas become blanks, so that a heading with two spellings of an option
        // splits into words.
        for (char& c : heading) {
            if (c == '"' || c == ',')
                c = ' ';
        }
        std::istringstream words(heading);
        for (std::string word; words >> word;) {
            // Skips macros and names of values; options are the words that begin with an escaped
            // dash.
            if (word.rfind("\\-", 0) != 0)
                continue;
            std::string name;
            // Turns \-\-output back into --output: at each \- the backslash is skipped and the
            // dash is kept, while other characters are copied.
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (word.compare(k, 2, "\\-") == 0)
                    ++k;  // the '-' of "\-"
                name += word[k];
            }
            // The reverse direction of the check above: an option removed from the command must
            // also leave the man page.
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
                << "cli/vellpdf.1 describes " << name << ", which the command does not take";
        }
    }
}

}  // namespace
