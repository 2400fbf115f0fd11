#include "fonts/CFontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <strings.h>

#include "fonts/FontFault.h"

namespace {

// The system's configuration (FONTCONFIG_FILE, or fonts.conf) and its fonts
// in a configuration of our own; fontconfig is asked not to complain of a
// missing file on stderr (the library never prints).
FcConfig* LoadConfig()
{
    FcConfig* pConfig = FcConfigCreate();
    if (pConfig && (!FcConfigParseAndLoad(pConfig, nullptr, FcFalse) || !FcConfigBuildFonts(pConfig))) {
        FcConfigDestroy(pConfig);
        pConfig = nullptr;
    }
    return pConfig;
}

}  // namespace

CFontLocator::CFontLocator() : m_pConfig(LoadConfig()) {}

CFontLocator::~CFontLocator()
{
    if (m_pConfig)
        FcConfigDestroy(m_pConfig);
}

void CFontLocator::Find(const char* pszFamily, std::string& strFile, unsigned& nIndex) const
{
    bool bFound = false;
    FcPattern* pPattern = m_pConfig ? FcPatternCreate() : nullptr;
    if (pPattern) {
        FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(pszFamily));
        FcConfigSubstitute(m_pConfig, pPattern, FcMatchPattern);
        FcDefaultSubstitute(pPattern);
        FcResult result = FcResultNoMatch;
        FcPattern* pMatch = FcFontMatch(m_pConfig, pPattern, &result);
        if (pMatch) {
            // The family of the answer, in any of the languages it is named in.
            FcChar8* pszName = nullptr;
            for (int i = 0; !bFound && FcPatternGetString(pMatch, FC_FAMILY, i, &pszName) == FcResultMatch; ++i)
                bFound = strcasecmp(reinterpret_cast<const char*>(pszName), pszFamily) == 0;
            FcChar8* pszFile = nullptr;
            int nFace = 0;
            if (bFound && FcPatternGetString(pMatch, FC_FILE, 0, &pszFile) == FcResultMatch) {
                strFile = reinterpret_cast<const char*>(pszFile);
                if (FcPatternGetInteger(pMatch, FC_INDEX, 0, &nFace) != FcResultMatch || nFace < 0)
                    nFace = 0;
                nIndex = static_cast<unsigned>(nFace);
            } else {
                bFound = false;
            }
            FcPatternDestroy(pMatch);
        }
        FcPatternDestroy(pPattern);
    }
    if (!bFound) {
        char szReason[192];
        std::snprintf(szReason, sizeof szReason, "font not installed: %s (fontconfig knows no such family)", pszFamily);
        throw new CFontException(FontFault::NotFound, szReason);
    }
}
