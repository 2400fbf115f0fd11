// CFontLocator: finds the file of an installed font family through
// fontconfig, with a configuration of its own: the process's fontconfig
// state (FcConfigGetCurrent, FcInit) is never touched.
#ifndef VELLPDF_FONTS_CFONTLOCATOR_H
#define VELLPDF_FONTS_CFONTLOCATOR_H

#include <string>
#include <utility>
#include <vector>

#include "fonts/FileStamp.h"

struct _FcConfig;

class CFontLocator {
public:
    // Loads the system's fontconfig configuration and font list into a
    // configuration of this object's own, quietly: a configuration that
    // fontconfig would complain of on stderr (a file that is not XML, an
    // include that names no file) is not loaded. Throws a CFontException
    // pointer (NotFound, "fontconfig configuration cannot be loaded: ...")
    // then, a CMemoryException pointer when memory runs out.
    CFontLocator();
    ~CFontLocator();
    CFontLocator(const CFontLocator&) = delete;
    CFontLocator& operator=(const CFontLocator&) = delete;

    // The file and face index of the font whose family name is exactly
    // pszFamily (letter case aside). fontconfig always answers with its
    // best match; an answer of another family (a substitute) is no answer.
    // Throws a CFontException pointer (NotFound) when there is none.
    void Find(const char* pszFamily, std::string& strFile, unsigned& nIndex) const;

    // False once the configuration may no longer be the system's: the
    // environment that locates it (FONTCONFIG_FILE, FONTCONFIG_PATH,
    // FONTCONFIG_SYSROOT, HOME, the XDG folders) changed, or one of the
    // files and folders it was read from (each configuration file, each
    // folder of them, each font folder) changed, appeared or went, or an
    // include that was missing is there now. fontconfig's own FcConfigUptoDate
    // is not used: it tells of a file dated in the future on stderr, and its
    // times are whole seconds. Costs a stat of each file and folder.
    bool IsUpToDate() const;

    // What a configuration was made of.
    struct Sources {
        std::vector<std::string> environment;
        // The files and folders of the configuration, looked at before
        // fontconfig reads them, and the includes allowed to be missing that
        // were.
        std::vector<std::pair<std::string, FileStamp>> files;
        std::vector<std::string> missing;
        // What fontconfig lists once it loaded the configuration (the files
        // it read, the font folders and those under them), looked at after,
        // and the clock when the loading began and when the listing ended:
        // one whose inode changed in between may have changed after
        // fontconfig read it.
        std::vector<std::pair<std::string, FileStamp>> listed;
        int64_t nLoadedAt = 0;
        int64_t nListedAt = 0;
    };

private:
    Sources m_sources;
    _FcConfig* m_pConfig;
};

#endif
