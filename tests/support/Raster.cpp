/*
 * Renders one PDF page by running an external program and holds the resulting pixels in memory for
 * lookups and comparisons. The constructor does all the work in order: it builds the command line,
 * runs it and waits, reads the log, then parses the PPM image the program wrote. A failure at one
 * of these steps throws, so a constructed object has a full pixel buffer of width x height x 3
 * bytes. The other methods rely on that size and only read it.
 */
#include "Raster.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace vtest {

namespace {

// Runs argv[0] with its output and errors going to logPath; returns the exit
// status (-1 when it could not start or was killed).
int Run(std::vector<std::string> args, const std::string& logPath, const std::string& fontConfigFile)
{
    // Inherited FONTCONFIG_ variables are dropped when a configuration is given, because one such
    // as FONTCONFIG_PATH could bring other settings back in. With an empty fontConfigFile the
    // environment is passed on unchanged.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        if (fontConfigFile.empty() || std::string(*e).rfind("FONTCONFIG_", 0) != 0)
            environment.emplace_back(*e);
    }
    if (!fontConfigFile.empty())
        environment.push_back("FONTCONFIG_FILE=" + fontConfigFile);
    // These arrays point into the strings of environment and args, so neither vector may change
    // until the spawn is done. Both arrays must end with a null pointer.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output is opened on descriptor 1 first and then duplicated to 2. Sharing one open file keeps
    // the two streams from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] has to be a path. It returns an error number
    // directly, with 0 for success.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string Slurp(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which the constructor then rejects as
    // not being a PPM file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

const char* RendererName(Renderer renderer)
{
    switch (renderer) {
    case Renderer::Poppler:
        return "poppler";
    case Renderer::MuPdf:
        return "MuPDF";
    case Renderer::Ghostscript:
        break;
    }
    return "Ghostscript";
}

Raster::Raster(Renderer renderer, const std::string& pdfPath, int page, int dpi, const std::string& workDir,
               const std::string& fontConfigFile)
    : dpi_(dpi)
{
    // Page 0 drawn by poppler becomes raster-0-p.ppm. The name holds neither the resolution nor
    // the PDF's name, so a second raster of the same page and renderer in one workDir overwrites
    // the files, but not the pixels already loaded.
    const char* suffix = renderer == Renderer::Poppler ? "-p" : renderer == Renderer::MuPdf ? "-m" : "-g";
    const std::string stem = workDir + "/raster-" + std::to_string(page) + suffix;
    const std::string ppm = stem + ".ppm", log = stem + ".log";
    // The renderers count pages from 1.
    const std::string pageText = std::to_string(page + 1), dpiText = std::to_string(dpi);
    int status;
    // pdftoppm takes the stem and adds .ppm itself, and -singlefile keeps it from adding a page
    // number too. The other two are given the full file name.
    if (renderer == Renderer::Poppler)
        status = Run({VTEST_PDFTOPPM, "-r", dpiText, "-f", pageText, "-l", pageText, "-singlefile", pdfPath, stem}, log,
                     fontConfigFile);
    else if (renderer == Renderer::MuPdf)
        status = Run({VTEST_MUTOOL, "draw", "-q", "-r", dpiText, "-o", ppm, pdfPath, pageText}, log, fontConfigFile);
    else
        // Anti-aliased like the other two.
        status = Run({VTEST_GS, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ppmraw", "-r" + dpiText,
                      "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-dFirstPage=" + pageText, "-dLastPage=" + pageText,
                      "-sOutputFile=" + ppm, pdfPath},
                     log, fontConfigFile);
    // Read before the status is checked, so that the exception can quote what the renderer
    // printed.
    messages_ = Slurp(log);
    if (status != 0)
        throw std::runtime_error(std::string(RendererName(renderer)) + " failed: " + messages_);

    // P6, width, height, 255, one blank, then the samples; comments (from
    // '#' to the end of the line, which Ghostscript writes) count as blanks.
    std::string data = Slurp(ppm);
    std::size_t pos = 0;
    auto Field = [&data, &pos]() {
        // Loops because a comment can be followed by more blanks or another comment. "P6\n# x\n595
        // 842\n255\n" gives P6, 595, 842 and 255. At the end of the data the field is empty.
        for (;;) {
            while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos])))
                ++pos;
            if (pos >= data.size() || data[pos] != '#')
                break;
            while (pos < data.size() && data[pos] != '\n')
                ++pos;
        }
        const std::size_t begin = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos])))
            ++pos;
        return data.substr(begin, pos - begin);
    };
    // The declarators are initialised from left to right, which matches the order of the header
    // fields.
    const std::string magic = Field(), width = Field(), height = Field(), maxValue = Field();
    if (magic != "P6" || maxValue != "255" || width.empty() || height.empty())
        throw std::runtime_error("not a PPM file: " + ppm);
    width_ = std::atoi(width.c_str());
    height_ = std::atoi(height.c_str());
    // Exactly one byte is skipped, since the first sample may itself have the value of a blank or
    // '#'.
    std::size_t start = pos + 1;
    // A page of 595 x 842 pixels needs 1502970 bytes. Converting before multiplying keeps large
    // pages from overflowing int.
    std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3;
    if (data.size() < start + size)
        throw std::runtime_error("truncated PPM file: " + ppm);
    pixels_.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + size));
}

Rgb Raster::at(double xPoints, double yPoints) const
{
    // A point is 1/72 inch, so at 144 dpi 10.4 points give 20.8, cut to pixel 20. PDF coordinates
    // count from the bottom and must be flipped by the caller: y 700 on a page 841.89 high is
    // 141.89 here.
    int x = static_cast<int>(xPoints * dpi_ / 72.0);
    int y = static_cast<int>(yPoints * dpi_ / 72.0);
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("point outside the page");
    const uint8_t* p =
        &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

double Raster::differingInkShare(const Raster& other, int block, int tolerance) const
{
    // block must be above zero. The division leaves out an incomplete strip at the right and
    // bottom: 595 pixels in blocks of 8 make 74 squares, and the last 3 columns are not compared.
    // Both rasters should have the same resolution, or the squares cover different parts of the
    // page.
    const int width = std::min(width_, other.width_) / block, height = std::min(height_, other.height_) / block;
    auto grey = [](const Raster& r, int x, int y) {
        const uint8_t* p = &r.pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width_) +
                                       static_cast<std::size_t>(x)) *
                                      3];
        // The weights add up to 100, so the result stays within 0 to 255. Pure red gives 76 and
        // counts as ink, while pure yellow gives 226 and does not.
        return (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
    };
    long inked = 0, differing = 0;
    for (int by = 0; by < height; ++by) {
        for (int bx = 0; bx < width; ++bx) {
            long sumA = 0, sumB = 0;
            bool ink = false;
            for (int y = by * block; y < (by + 1) * block; ++y) {
                for (int x = bx * block; x < (bx + 1) * block; ++x) {
                    const int a = grey(*this, x, y), b = grey(other, x, y);
                    sumA += a;
                    sumB += b;
                    ink = ink || a < 192 || b < 192;
                }
            }
            // Squares blank in both rasters are left out, so that empty paper does not dilute the
            // share.
            if (!ink)
                continue;
            ++inked;
            // Comparing sums avoids rounding the means: with block 8 and tolerance 20 the sums
            // must differ by more than 1280.
            if (std::labs(sumA - sumB) > static_cast<long>(tolerance) * block * block)
                ++differing;
        }
    }
    // Two blank pages give 0, the same as identical ones, so this value alone does not show that
    // something was drawn.
    return inked ? static_cast<double>(differing) / static_cast<double>(inked) : 0.0;
}

void Raster::save(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width_ << " " << height_ << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels_.data()), static_cast<std::streamsize>(pixels_.size()));
}

}  // namespace vtest
