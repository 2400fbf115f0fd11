// Fuzz target: a font file for embedding: its table directory and the checks
// of its tables, glyph locations and character map, the tables HarfBuzz
// reads for characters, vertical forms, names and metrics, and the subset
// (components of composite glyphs included), made whole and stopped on the
// way. The bytes reach the reader as a file, an anonymous one in memory
// (memfd), named through /proc/self/fd.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <vellpdf/CException.h>

#include "fonts/CTrueTypeFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const int fd = memfd_create("font", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t nWritten = 0;
    while (nWritten < nSize) {
        const ssize_t n = write(fd, pData + nWritten, nSize - nWritten);
        if (n <= 0)
            break;
        nWritten += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        CTrueTypeFont font(path.c_str(), 0);
        std::vector<unsigned> glyphs;
        for (uint32_t c : {0x3042u, 0x65E5u, 0x3001u, 0x30FCu, 0x41u, 0x20u}) {
            glyphs.push_back(font.NominalGlyph(c));
            glyphs.push_back(font.VerticalGlyph(c));
        }
        const CTrueTypeFont::Metrics metrics = font.GetMetrics();
        const std::string name = font.PostScriptName();
        std::vector<unsigned char> file;
        std::unordered_map<unsigned, unsigned> newGlyphs;
        font.Subset(glyphs, file, newGlyphs);
        // Stopped at a table the subsetter asks for, chosen by the input.
        int nAsks = static_cast<int>(nSize % 7);
        if (font.Subset(glyphs, file, newGlyphs, [&nAsks] { return nAsks-- == 0; }) && nAsks < 0)
            __builtin_trap();
        volatile std::size_t nSink = file.size() + name.size() + static_cast<std::size_t>(metrics.nAscent & 1);
        (void)nSink;
    } catch (CException* e) {
        e->Delete();
    }
    close(fd);
    return 0;
}
