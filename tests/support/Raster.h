// A page of a PDF file rendered to pixels by poppler (pdftoppm) or MuPDF
// (mutool draw), for tests that look at what a viewer shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtest {

enum class Renderer { Poppler, MuPdf };

const char* RendererName(Renderer renderer);

struct Rgb {
    int r, g, b;
};

class Raster {
public:
    // Renders page (zero-based) of pdfPath at dpi into files under workDir
    // (a folder of the test's own). Throws std::runtime_error when the
    // renderer fails or writes no image.
    Raster(Renderer renderer, const std::string& pdfPath, int page, int dpi, const std::string& workDir);

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour at (x, y) points from the top-left corner of the page.
    Rgb at(double xPoints, double yPoints) const;
    // Writes the raster as a binary PPM (for looking at a failure).
    void save(const std::string& path) const;

private:
    int width_ = 0, height_ = 0, dpi_ = 72;
    std::vector<uint8_t> pixels_;  // RGB, rows from the top
};

}  // namespace vtest
