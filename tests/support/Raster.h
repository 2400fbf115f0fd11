// A page of a PDF file rendered to pixels by poppler (pdftoppm), MuPDF
// (mutool draw) or Ghostscript (gs), for tests that look at what a viewer
// shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtest {

enum class Renderer { Poppler, MuPdf, Ghostscript };

const char* RendererName(Renderer renderer);

struct Rgb {
    int r, g, b;
};

class Raster {
public:
    // Renders page (zero-based) of pdfPath at dpi into files under workDir
    // (a folder of the test's own). Throws std::runtime_error when the
    // renderer fails or writes no image.
    // fontConfigFile, when not empty, is the FONTCONFIG_FILE the renderer
    // runs with (a configuration that hides the system's fonts).
    Raster(Renderer renderer, const std::string& pdfPath, int page, int dpi, const std::string& workDir,
           const std::string& fontConfigFile = "");

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour at (x, y) points from the top-left corner of the page.
    Rgb at(double xPoints, double yPoints) const;
    // How far two renderings differ where there is something drawn: the
    // page (the area both cover) is cut into squares of block pixels, and of
    // the squares that hold ink in either raster (a pixel darker than 3/4
    // of white) this is the share (0 to 1) whose mean grey levels differ by
    // more than tolerance (0 to 255). Averaging over a square forgives the
    // renderers' differences of a pixel at glyph edges; a glyph missing,
    // boxed or of another font changes whole squares.
    double differingInkShare(const Raster& other, int block, int tolerance) const;
    // Writes the raster as a binary PPM (for looking at a failure).
    void save(const std::string& path) const;
    // What the renderer printed while it drew the page (standard output and
    // error), such as its warnings about the file.
    const std::string& messages() const { return messages_; }

private:
    int width_ = 0, height_ = 0, dpi_ = 72;
    std::vector<uint8_t> pixels_;  // RGB, rows from the top
    std::string messages_;
};

}  // namespace vtest
