// CFontLocator: finds the file of an installed font family through
// fontconfig, with a configuration of its own: the process's fontconfig
// state (FcConfigGetCurrent, FcInit) is never touched.
#ifndef VELLPDF_FONTS_CFONTLOCATOR_H
#define VELLPDF_FONTS_CFONTLOCATOR_H

#include <string>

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

private:
    _FcConfig* m_pConfig;
};

#endif
