// The vellpdf command, driven as a user drives it: the built binary is run
// with arguments, environment and standard input, and its exit status,
// output and PDF files are checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "PdfFile.h"
#include "TestUtil.h"

extern char** environ;

namespace {

using vtest::PdfFile;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command with args, its environment being this process's without
// any VELLPDF_ variable, plus env; stdinText is its standard input.
Result Vellpdf(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
           const std::string& stdinText = "")
{
    std::vector<std::string> argStrings = {VELLPDF_CLI_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings;
    for (char** p = environ; *p; ++p) {
        if (std::strncmp(*p, "VELLPDF_", 8) != 0)
            envStrings.emplace_back(*p);
    }
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The command may exit before it reads its input: writing to it must
    // then fail with EPIPE here instead of killing the test. The command
    // itself starts with the default SIGPIPE action.
    signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (rc != 0)
        throw std::runtime_error("posix_spawn failed");

    // Feed stdin and drain both outputs together, so that no pipe fills up.
    Result result;
    std::size_t nWritten = 0;
    int inFd = in[1];
    if (stdinText.empty()) {
        close(inFd);
        inFd = -1;
    }
    std::string* sinks[] = {&result.out, &result.err};
    int fds[] = {out[0], err[0]};
    int open = 2;
    while (open > 0 || inFd >= 0) {
        pollfd pfd[3];
        int n = 0;
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0)
                pfd[n++] = {fds[i], POLLIN, 0};
        }
        if (inFd >= 0)
            pfd[n++] = {inFd, POLLOUT, 0};
        if (poll(pfd, n, -1) < 0)
            continue;
        for (int k = 0; k < n; ++k) {
            if (!pfd[k].revents)
                continue;
            if (pfd[k].fd == inFd) {
                ssize_t w = write(inFd, stdinText.data() + nWritten, stdinText.size() - nWritten);
                if (w > 0)
                    nWritten += static_cast<std::size_t>(w);
                if (w < 0 || nWritten == stdinText.size()) {
                    close(inFd);
                    inFd = -1;
                }
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if (pfd[k].fd != fds[i])
                    continue;
                char buffer[4096];
                ssize_t r = read(fds[i], buffer, sizeof buffer);
                if (r > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(r));
                } else {
                    close(fds[i]);
                    fds[i] = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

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
    EXPECT_TRUE(pdf.warnings().empty()) << path << ": " << pdf.warnings().front();
    return pdf;
}

const std::string kFileOpen = "ファイルオープンに失敗しました。";
const std::string kFatal = "致命的なエラーが発生しました。";
const std::string kPageSizeValue =
    "a page height or width outside 3 to 14400 points (10.6 to 50800 tenths of a millimetre)";

class CliTest : public ::testing::Test {
protected:
    // Writes UTF-8 lines into name, converted to CP932 unless utf8.
    std::string Input(const std::string& name, const std::vector<std::string>& lines, bool utf8 = false,
                      const std::string& end = "\n")
    {
        std::string text = Join(lines, end);
        vtest::WriteFile(dir.file(name), utf8 ? text : vtest::Cp932(text));
        return dir.file(name);
    }

    vtest::TempDir dir;
};

const std::vector<std::string> kTwoPages = {"■Document\tOUTLINE", "■Page\tA4Y\t2970\t2100\t請求書",
                                            "■Page\tA4X\t2100\t2970\t明細 (横)"};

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

TEST_F(CliTest, Utf8AndCrlfInputGiveTheSamePdfAsCp932WithLf)
{
    std::string withoutFinalLf = vtest::Cp932(Join(kTwoPages));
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
        std::string input = Input("in.tsv", {"■Document\tNONE", c.line2, "■Page\tA4Y\t2970\t2100"}, true);
        for (const char* command : {"render", "check"}) {
            Result r = Vellpdf({command, "--encoding", "utf-8", input});
            EXPECT_EQ(r.status, 1) << command << " " << c.message;
            EXPECT_EQ(r.err, "vellpdf: " + input + ":" + c.message + "\n") << command;
            EXPECT_EQ(r.out, "") << command;
        }
        EXPECT_FALSE(vtest::FileExists(dir.file("in.pdf"))) << c.message;
    }
}

TEST_F(CliTest, StandardInputNeedsAnOutputName)
{
    std::string bytes = vtest::Cp932(Join(kTwoPages, "\r\n"));
    Result r = Vellpdf({"render", "-", "-o", dir.file("stdin.pdf")}, {}, bytes);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(OpenPdf(dir.file("stdin.pdf")).page_count(), 2);

    r = Vellpdf({"check", "-"}, {}, bytes);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "<stdin>: ok (3 lines, 2 pages)\n");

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
    return {"vellpdf: " + message, "Try 'vellpdf --help' for more information."};
}

TEST_F(CliTest, ExitStatusAndMessageOfEachOutcome)
{
    std::string good = Input("good.tsv", {"■Page\tA4Y\t2970\t2100"});
    std::string badSize = Input("bad-size.tsv", {"■Page\tA4Y\t2970\t2100", "■Page\tA4Y\t0\t2100"});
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
          "vellpdf: " + badSize + ":2: the write fails on this line: libharu error 0x1054 HPDF_PAGE_INVALID_SIZE: " +
              kPageSizeValue}},
        {{"render", dir.file("missing.tsv")},
         1,
         {"vellpdf: cannot read " + dir.file("missing.tsv") + ": No such file or directory"}},
        {{}, 2, Usage("no command given")},
        {{"draw", good}, 2, Usage("unknown command 'draw' (use render or check)")},
        {{"render"}, 2, Usage("no INPUT given")},
        {{"render", "--frobnicate=1", good}, 2, Usage("unknown option --frobnicate")},
        {{"render", "-j", "0", good}, 2, Usage("option -j needs a number of jobs from 1 to 1024")},
        {{"render", "--encoding", "latin1", good}, 2, Usage("unknown encoding 'latin1' (use cp932 or utf-8)")},
        {{"render", "--permission", "print,fly", good},
         2,
         Usage("option --permission needs print, copy, edit, edit-all (comma-separated) or a number")},
        {{"check", "-o", "x.pdf", good}, 2, Usage("check writes no PDF file and takes no -o")},
        {{"render", good, "--output", "-"}, 2, Usage("the PDF cannot go to standard output; name a file with --output")},
        {{"render", good, badSize, "-o", dir.file("one.pdf")},
         2,
         Usage("-o names the PDF of a single INPUT; without it each INPUT gets its own")},
    };
    for (const Case& c : cases) {
        Result r = Vellpdf(c.args);
        EXPECT_EQ(r.status, c.status) << Join(c.args, " ") << "\n" << r.err;
        EXPECT_EQ(SplitLines(r.err), c.err) << Join(c.args, " ");
    }
    EXPECT_EQ(OpenPdf(dir.file("good.pdf")).page_count(), 1);
    EXPECT_FALSE(vtest::FileExists(dir.file("bad-size.pdf")));
}

TEST_F(CliTest, HelpAndVersion)
{
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"render", "--help"}}) {
        Result r = Vellpdf(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: vellpdf render [OPTIONS] INPUT...\n", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    Result r = Vellpdf({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("vellpdf ", 0), 0u) << r.out;
}

TEST_F(CliTest, RefusesToOverwriteAnInputOrToWriteTwoInputsIntoOnePdf)
{
    std::string a = Input("a.tsv", {"■Page\tA4Y\t2970\t2100"});
    std::string b = Input("a.txt", {"■Page\tA4Y\t2970\t2100"});
    std::string pdf = Input("x.pdf", {"■Page\tA4Y\t2970\t2100"});
    std::string original = vtest::ReadFile(pdf);
    for (std::vector<std::string> args : {std::vector<std::string>{"render", a, b},
                                          {"render", pdf},
                                          {"render", a, "-o", dir.path() + "/./a.tsv"}}) {
        Result r = Vellpdf(args);
        EXPECT_EQ(r.status, 2) << Join(args, " ");
        EXPECT_NE(r.err.find("would"), std::string::npos) << r.err;
    }
    EXPECT_EQ(vtest::ReadFile(pdf), original);
    EXPECT_FALSE(vtest::FileExists(dir.file("a.pdf")));
}

TEST_F(CliTest, PasswordsComeFromFilesOrTheEnvironmentAndAreNeverShown)
{
    const std::string owner = "Owner-Kx9q-73";
    const std::string user = "User-Zt4w-18";
    vtest::WriteFile(dir.file("owner.txt"), owner + "\r\nsecond line is not part of it\n");
    vtest::WriteFile(dir.file("user.txt"), user + "\n");
    std::string input = Input("in.tsv", kTwoPages);
    std::string out = dir.file("out.pdf");
    std::vector<Result> results;

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string openWith;   // the password the PDF must open with
        std::string refusedBy;  // a password that must not open it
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
        EXPECT_EQ(pdf.encryption().R, 3) << c.what;
        EXPECT_EQ(pdf.encryption().key_bits, 128) << c.what;
        EXPECT_EQ(pdf.encryption().P & (4 | 8 | 16 | 32), 4 | 16) << c.what;
        if (!c.refusedBy.empty()) {
            EXPECT_THROW(PdfFile(out, c.refusedBy), std::runtime_error) << c.what;
        }
        std::string bytes = vtest::ReadFile(out);
        EXPECT_EQ(bytes.find(owner), std::string::npos) << c.what;
        EXPECT_EQ(bytes.find(user), std::string::npos) << c.what;
    }

    // Failures and refusals that involve passwords.
    const std::map<std::string, std::string> equal = {{"VELLPDF_OWNER_PASSWORD", owner},
                                                      {"VELLPDF_USER_PASSWORD", owner}};
    results.push_back(Vellpdf({"render", input, "-o", out}, equal));
    EXPECT_EQ(results.back().status, 1);
    EXPECT_EQ(SplitLines(results.back().err),
              (std::vector<std::string>{"vellpdf: EVP020: " + kFatal + " (" + out + ")",
                                        "vellpdf: " + input + ": writing " + out +
                                            " fails: libharu error 0x1011 HPDF_ENCRYPT_INVALID_PASSWORD"}));
    std::filesystem::create_directory(dir.file("tmp"));
    std::map<std::string, std::string> equalInTmp = equal;
    equalInTmp["TMPDIR"] = dir.file("tmp");
    results.push_back(Vellpdf({"check", input}, equalInTmp));
    EXPECT_EQ(results.back().status, 1);
    std::vector<std::string> lines = SplitLines(results.back().out);
    ASSERT_EQ(lines.size(), 2u);
    const std::string trialStart = input + ": writing the trial file " + dir.file("tmp/vellpdf-check-");
    const std::string trialEnd = ".pdf fails: libharu error 0x1011 HPDF_ENCRYPT_INVALID_PASSWORD";
    EXPECT_EQ(lines[0].substr(0, trialStart.size()), trialStart) << lines[0];
    EXPECT_GE(lines[0].size(), trialEnd.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - std::min(lines[0].size(), trialEnd.size())), trialEnd) << lines[0];
    EXPECT_EQ(lines[1], input + ": 1 problem");
    for (const std::string& option : {"--owner-password=" + owner, "--password=" + owner, "-p" + owner}) {
        results.push_back(Vellpdf({"render", input, option}));
        EXPECT_EQ(results.back().status, 2) << option;
        EXPECT_NE(results.back().err.find("passwords are not taken from the command line"), std::string::npos);
    }
    results.push_back(Vellpdf({"render", input, "--owner-password", owner}));
    EXPECT_EQ(results.back().status, 2);
    results.push_back(Vellpdf({"render", input, "--owner-password-file", dir.file("none.txt")}));
    EXPECT_EQ(results.back().status, 2);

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
    Result r = Vellpdf({"render", input, "--permission", "4"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: --permission applies only to an encrypted PDF"), std::string::npos) << r.err;
    EXPECT_FALSE(OpenPdf(dir.file("in.pdf")).encryption().encrypted);
}

TEST_F(CliTest, CheckFindsNothingInACleanFile)
{
    std::string input = Input("clean.tsv", kTwoPages);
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
    std::string input = Input("broken.tsv", {
                                                "■Document\tOUTLINE",
                                                "■Paper\tA4Y\t2970\t2100",
                                                "■Page\tA4Y\t2970",
                                                "",
                                                "■Document\toutline",
                                                "■Page\t" + std::string(64, 'p') + "\t2970\t2100",
                                                "■Page\tA4Y\t2970\t2100\t表紙",
                                                "■Page\tA4Y\t2970\t0",
                                                "■Page\tA4Y\t2970\t2100",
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
                                     input + ":8: the write fails on this line: libharu error 0x1054 "
                                             "HPDF_PAGE_INVALID_SIZE: " + kPageSizeValue,
                                     input + ": 6 problems",
                                 }));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));

    // render fails on the same line.
    r = Vellpdf({"render", input});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(input + ":8: the write fails on this line"), std::string::npos) << r.err;
}

TEST_F(CliTest, CheckNamesTheValueThatFailsTheWholeWrite)
{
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
        {"◆BMPImage\t" + dir.file("missing.jpg") + "\t0\t0\t100\t100",
         "0x1017 HPDF_FILE_OPEN_ERROR (No such file or directory): an image file that cannot be opened"},
    };
    std::filesystem::create_directory(dir.file("tmp"));
    for (const Case& c : cases) {
        std::string input = Input("fails.tsv", {"■Page\tA4Y\t2970\t2100", c.record, "■Page\tA4Y\t2970\t2100"});
        Result r = Vellpdf({"check", input}, {{"TMPDIR", dir.file("tmp")}});
        EXPECT_EQ(r.status, 1) << c.record;
        EXPECT_EQ(SplitLines(r.out),
                  (std::vector<std::string>{input + ":2: the write fails on this line: libharu error " + c.error,
                                            input + ": 1 problem"}))
            << c.record;
        EXPECT_EQ(r.err, "") << c.record;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
}

TEST_F(CliTest, SeveralInputsRenderInParallelEachIntoItsOwnPdf)
{
    std::vector<std::string> inputs;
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
    EXPECT_EQ(SplitLines(r.out), expected);  // in input order
    for (int i = 1; i <= 6; ++i) {
        PdfFile pdf = OpenPdf(expected[static_cast<std::size_t>(i - 1)]);
        EXPECT_EQ(pdf.page_count(), i);
        EXPECT_EQ(pdf.outlines().back().title_utf8, "p" + std::to_string(i));
    }

    // One bad input fails alone: the others are written, the status is 1.
    std::filesystem::remove(expected[3]);
    std::filesystem::remove(expected[5]);
    r = Vellpdf({"render", "-j2", "--encoding", "utf-8", inputs[3], dir.file("missing.tsv"), inputs[5]});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{expected[3], expected[5]}));
    EXPECT_EQ(SplitLines(r.err), std::vector<std::string>{"vellpdf: cannot read " + dir.file("missing.tsv") +
                                                          ": No such file or directory"});
    EXPECT_EQ(OpenPdf(expected[5]).page_count(), 6);
}

}  // namespace

namespace {

// The examples the build converts to CP932 render into clean PDFs, and check
// finds nothing wrong with their records.
TEST(Examples, RenderAndPassTheCheck)
{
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

        // Drawing records that this build does not draw yet are the only
        // lines check may report.
        r = Vellpdf({"check", input});
        for (const std::string& line : SplitLines(r.out)) {
            if (line.rfind(input + ":", 0) == 0 && line.find(": dropped: ") != std::string::npos)
                EXPECT_NE(line.find(": dropped: record not drawn by this renderer"), std::string::npos) << line;
            else
                EXPECT_TRUE(line.rfind(input + ": ok (", 0) == 0 || line.find(" problem") != std::string::npos)
                    << line;
        }
        EXPECT_EQ(r.err, "") << c.name;
    }
}

}  // namespace
