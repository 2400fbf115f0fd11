// CFontStore: the fonts that embedding reads, kept for the process. It is
// the one thing the library keeps from one write to the next; everything
// else belongs to the write or the object that asked for it.
//
// It holds, behind one lock:
//   - one fontconfig configuration of the library's own (CFontLocator: the
//     process-wide default configuration is never touched), loaded by the
//     first write that looks a family up, with the families found through it.
//     Every write that looks a family up checks it first (CFontLocator::
//     IsUpToDate: a stat of each of its files and folders); a configuration
//     that changed, or whose FONTCONFIG_FILE or other locating variables
//     changed, is loaded anew with the families forgotten.
//   - each font file read (CTrueTypeFont: the file whole, mapped or read,
//     its table directory and HarfBuzz face), by path and face. Every write
//     stats the file again: one whose device, inode, size, modification or
//     change time differ from those of the file read is read anew, and the
//     old one is dropped once the writes using it are done. At most kMaxFonts
//     fonts and kMaxBytes of font files are kept; the least recently used go
//     first. A font subset more than once also holds the face prepared for
//     subsets (see CTrueTypeFont), about the size of its outlines.
// A file that cannot be used is not kept: each write tries it again and
// fails with its own reason. Fonts are shared between the writes of all
// threads, each a const object that many may use at once, so every document
// is made as it would be from a font read for it alone.
//
// Everything is released when the library is unloaded (at exit, or by
// dlclose); a write that runs after that reads its fonts for itself. The
// lock is held to look fonts up and keep them, and while the configuration
// is checked or loaded; a font file is read outside it, by one write while
// the others that need the same file wait. Like any lock, it must not be
// held by another thread when the process forks a child that writes.
#ifndef VELLPDF_FONTS_CFONTSTORE_H
#define VELLPDF_FONTS_CFONTSTORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTrueTypeFont;

class CFontStore {
public:
    using Font = std::shared_ptr<const CTrueTypeFont>;

    static const std::size_t kMaxFonts = 8;
    static const uint64_t kMaxBytes = uint64_t(512) << 20;

    // A font a write needs: face 0 of the file named, or for an empty name
    // the file and face fontconfig knows for the family.
    struct Request {
        std::string strFile;
        const char* pszFamily;
    };

    // The fonts of the requests, in order, the configuration checked once
    // for all of them. Throws what CFontLocator and CTrueTypeFont throw (a
    // CFontException or CMemoryException pointer), for the first request
    // that fails.
    static std::vector<Font> Open(const std::vector<Request>& requests);

    // What the store has done since the process started, for the tests.
    struct Counts {
        uint64_t nFontsRead = 0;      // font files read
        uint64_t nConfigsLoaded = 0;  // fontconfig configurations loaded
    };
    static Counts GetCounts();
};

#endif
