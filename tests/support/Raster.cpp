#include "Raster.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace vtest {

namespace {

// Runs argv[0] with its output and errors going to logPath; returns the exit
// status (-1 when it could not start or was killed).
int Run(std::vector<std::string> args, const std::string& logPath)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

const char* RendererName(Renderer renderer)
{
    return renderer == Renderer::Poppler ? "poppler" : "MuPDF";
}

Raster::Raster(Renderer renderer, const std::string& pdfPath, int page, int dpi, const std::string& workDir) : dpi_(dpi)
{
    const std::string stem =
        workDir + "/raster-" + std::to_string(page) + (renderer == Renderer::Poppler ? "-p" : "-m");
    const std::string ppm = stem + ".ppm", log = stem + ".log";
    const std::string pageText = std::to_string(page + 1), dpiText = std::to_string(dpi);
    int status;
    if (renderer == Renderer::Poppler)
        status =
            Run({VTEST_PDFTOPPM, "-r", dpiText, "-f", pageText, "-l", pageText, "-singlefile", pdfPath, stem}, log);
    else
        status = Run({VTEST_MUTOOL, "draw", "-q", "-r", dpiText, "-o", ppm, pdfPath, pageText}, log);
    if (status != 0)
        throw std::runtime_error(std::string(RendererName(renderer)) + " failed: " + Slurp(log));

    // P6, width, height, 255, one blank, then the samples.
    std::string data = Slurp(ppm);
    int maxValue = 0, consumed = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width_, &height_, &maxValue, &consumed) != 3 || maxValue != 255)
        throw std::runtime_error("not a PPM file: " + ppm);
    std::size_t start = static_cast<std::size_t>(consumed) + 1;
    std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3;
    if (data.size() < start + size)
        throw std::runtime_error("truncated PPM file: " + ppm);
    pixels_.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + size));
}

Rgb Raster::at(double xPoints, double yPoints) const
{
    int x = static_cast<int>(xPoints * dpi_ / 72.0);
    int y = static_cast<int>(yPoints * dpi_ / 72.0);
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("point outside the page");
    const uint8_t* p =
        &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

void Raster::save(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width_ << " " << height_ << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels_.data()), static_cast<std::streamsize>(pixels_.size()));
}

}  // namespace vtest
