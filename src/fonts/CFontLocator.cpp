#include "fonts/CFontLocator.h"

#include <expat.h>
#include <fontconfig/fontconfig.h>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "fonts/FileStamp.h"
#include "fonts/FontFault.h"
#include "platform/FileDescriptor.h"
#include "platform/FileOpen.h"

namespace {

// What the check reads of a configuration at most.
const int kMaxFiles = 256;
const int kMaxDepth = 16;
const std::size_t kMaxFileBytes = std::size_t(1) << 20;

// fontconfig prints on stderr what it finds wrong with its configuration
// (XML it cannot parse, an include it cannot find), whatever it is asked:
// the library never prints. So every file fontconfig would read is read here
// first, quietly: each must be well-formed XML, and every include it holds
// that is not ignore_missing must name a file or folder (of whose files
// those named [0-9]*.conf are read, as fontconfig reads them). What fontconfig
// finds wrong beyond that (an element it does not know) it still prints.
class CConfigCheck {
public:
    explicit CConfigCheck(FcConfig* pConfig, CFontLocator::Sources& sources) : m_pConfig(pConfig), m_sources(sources) {}

    // Checks the file or folder of a name as an include gives it (nullptr:
    // the configuration itself, FONTCONFIG_FILE or fonts.conf). False, with
    // the reason, when fontconfig would complain.
    bool Check(const char* pszName, bool bRequired, int nDepth);
    const std::string& GetReason() const { return m_strReason; }

private:
    struct Include {
        std::string strName;
        bool bIgnoreMissing;
    };
    bool CheckFile(const std::string& strFile, int nDepth);
    bool Fail(const std::string& strFile, const std::string& strWhat)
    {
        m_strReason = "fontconfig configuration cannot be loaded: " + strFile + ": " + strWhat;
        return false;
    }
    static void StartElement(void* pUserData, const XML_Char* pszName, const XML_Char** ppAttributes);
    static void EndElement(void* pUserData, const XML_Char* pszName);
    static void Text(void* pUserData, const XML_Char* pText, int nLength);

    FcConfig* m_pConfig;
    // Every file and folder read, and every include not found.
    CFontLocator::Sources& m_sources;
    std::string m_strReason;
    std::set<std::string> m_seen;
    int m_nFiles = 0;
    // While one file is parsed: its includes, and the one being read.
    std::vector<Include> m_includes;
    bool m_bInInclude = false;
};

// fontconfig's true: a value that begins with t, y or 1, or with on
// (letter case aside).
bool IsTrue(const char* psz)
{
    const char c = psz[0];
    return c == 't' || c == 'T' || c == 'y' || c == 'Y' || c == '1' || strncasecmp(psz, "on", 2) == 0;
}

void CConfigCheck::StartElement(void* pUserData, const XML_Char* pszName, const XML_Char** ppAttributes)
{
    auto* pCheck = static_cast<CConfigCheck*>(pUserData);
    if (std::strcmp(pszName, "include") != 0)
        return;
    Include include{"", false};
    const char* pszPrefix = nullptr;
    for (const XML_Char** pp = ppAttributes; pp[0] && pp[1]; pp += 2) {
        if (std::strcmp(pp[0], "ignore_missing") == 0)
            include.bIgnoreMissing = IsTrue(pp[1]);
        else if (std::strcmp(pp[0], "prefix") == 0)
            pszPrefix = pp[1];
    }
    // prefix="xdg": under the user's configuration folder.
    if (pszPrefix && std::strcmp(pszPrefix, "xdg") == 0) {
        const char* pszConfigHome = std::getenv("XDG_CONFIG_HOME");
        const char* pszHome = std::getenv("HOME");
        if (pszConfigHome && *pszConfigHome)
            include.strName = std::string(pszConfigHome) + "/";
        else
            include.strName = std::string(pszHome ? pszHome : "") + "/.config/";
    }
    pCheck->m_includes.push_back(include);
    pCheck->m_bInInclude = true;
}

void CConfigCheck::EndElement(void* pUserData, const XML_Char* pszName)
{
    if (std::strcmp(pszName, "include") == 0)
        static_cast<CConfigCheck*>(pUserData)->m_bInInclude = false;
}

void CConfigCheck::Text(void* pUserData, const XML_Char* pText, int nLength)
{
    auto* pCheck = static_cast<CConfigCheck*>(pUserData);
    if (pCheck->m_bInInclude && nLength > 0)
        pCheck->m_includes.back().strName.append(pText, static_cast<std::size_t>(nLength));
}

bool CConfigCheck::Check(const char* pszName, bool bRequired, int nDepth)
{
    if (nDepth > kMaxDepth || m_nFiles >= kMaxFiles)
        return Fail(pszName ? pszName : "fonts.conf", "too many files included");
    // The file as fontconfig finds it: absolute, under the home for "~", or
    // in its configuration folders.
    FcChar8* pszFound = FcConfigGetFilename(m_pConfig, reinterpret_cast<const FcChar8*>(pszName));
    if (!pszFound) {
        if (!bRequired) {
            m_sources.missing.emplace_back(pszName);
            return true;
        }
        const char* pszFile = pszName ? pszName : std::getenv("FONTCONFIG_FILE");
        return Fail(pszFile ? pszFile : "fonts.conf", "No such file or directory");
    }
    const std::string strFound = reinterpret_cast<const char*>(pszFound);
    FcStrFree(pszFound);
    if (!m_seen.insert(strFound).second)
        return true;
    ++m_nFiles;

    struct stat st {};
    const bool bStat = ::stat(strFound.c_str(), &st) == 0;
    m_sources.files.emplace_back(strFound, bStat ? FileStamp::Of(st) : FileStamp());
    if (!bStat || !S_ISDIR(st.st_mode))
        return CheckFile(strFound, nDepth);
    DIR* pDir = ::opendir(strFound.c_str());
    if (!pDir)
        return !bRequired || Fail(strFound, std::strerror(errno));
    std::vector<std::string> files;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::size_t nLength = std::strlen(pEntry->d_name);
        if (pEntry->d_name[0] >= '0' && pEntry->d_name[0] <= '9' && nLength > 5 &&
            std::strcmp(pEntry->d_name + nLength - 5, ".conf") == 0)
            files.push_back(strFound + "/" + pEntry->d_name);
    }
    ::closedir(pDir);
    std::sort(files.begin(), files.end());
    for (const std::string& strFile : files) {
        if (!Check(strFile.c_str(), true, nDepth + 1))
            return false;
    }
    return true;
}

bool CConfigCheck::CheckFile(const std::string& strFile, int nDepth)
{
    CFileDescriptor fd;
    struct stat st {};
    if (const int nError = OpenForReading(strFile.c_str(), fd, st))
        return Fail(strFile, std::strerror(nError));
    if (!S_ISREG(st.st_mode))
        return Fail(strFile, "not a regular file");
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        return Fail(strFile, "larger than 1 MiB");
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t nRead = 0;
    while (nRead < text.size()) {
        const ssize_t n = ::read(fd.Get(), &text[nRead], text.size() - nRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(strFile, std::strerror(errno));
        if (n == 0)
            break;
        nRead += static_cast<std::size_t>(n);
    }
    text.resize(nRead);

    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return Fail(strFile, "out of memory");
    m_includes.clear();
    m_bInInclude = false;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &CConfigCheck::StartElement, &CConfigCheck::EndElement);
    XML_SetCharacterDataHandler(parser, &CConfigCheck::Text);
    const bool bParsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    std::string strError;
    if (!bParsed) {
        strError = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                   XML_ErrorString(XML_GetErrorCode(parser));
    }
    XML_ParserFree(parser);
    if (!bParsed)
        return Fail(strFile, strError);
    const std::vector<Include> includes = std::move(m_includes);
    for (const Include& include : includes) {
        if (!Check(include.strName.c_str(), !include.bIgnoreMissing, nDepth + 1))
            return false;
    }
    return true;
}

// The environment that tells fontconfig and the check where the
// configuration, the user's folders and the caches are.
const char* const kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                    "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME"};

std::vector<std::string> ReadEnvironment()
{
    std::vector<std::string> values;
    for (const char* pszName : kEnvironment) {
        const char* pszValue = std::getenv(pszName);
        // A variable that is not set differs from one set empty.
        values.push_back(pszValue ? std::string(1, '=') + pszValue : std::string());
    }
    return values;
}

// The realtime clock as the kernel stamps files with it, in nanoseconds.
int64_t CoarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The system's configuration (FONTCONFIG_FILE, or fonts.conf) and its fonts
// in a configuration of our own, checked first so that fontconfig has
// nothing to complain of on stderr; sources gets what it was made of.
// Throws a CFontException pointer (NotFound) when the configuration cannot
// be loaded.
FcConfig* LoadConfig(CFontLocator::Sources& sources)
{
    FcConfig* pConfig = FcConfigCreate();
    if (!pConfig)
        throw new CMemoryException();
    sources.environment = ReadEnvironment();
    sources.nLoadedAt = CoarseNow();
    CConfigCheck check(pConfig, sources);
    std::string strReason;
    if (!check.Check(nullptr, true, 0))
        strReason = check.GetReason();
    else if (!FcConfigParseAndLoad(pConfig, nullptr, FcTrue))
        strReason = "fontconfig configuration cannot be loaded";
    else if (!FcConfigBuildFonts(pConfig))
        strReason = "fontconfig cannot list the fonts";
    if (!strReason.empty()) {
        FcConfigDestroy(pConfig);
        throw new CFontException(FontFault::NotFound, strReason.substr(0, 191).c_str());
    }
    // What fontconfig itself read and listed: the files it parsed, the font
    // folders named and those found under them (a font added or removed
    // changes its folder). These are looked at after fontconfig read them.
    std::set<std::string> known;
    for (const auto& entry : sources.files)
        known.insert(entry.first);
    for (FcStrList* pList :
         {FcConfigGetConfigFiles(pConfig), FcConfigGetConfigDirs(pConfig), FcConfigGetFontDirs(pConfig)}) {
        while (const FcChar8* pszPath = pList ? FcStrListNext(pList) : nullptr) {
            const char* psz = reinterpret_cast<const char*>(pszPath);
            if (known.insert(psz).second)
                sources.listed.emplace_back(psz, FileStamp::OfPath(psz));
        }
        FcStrListDone(pList);
    }
    sources.nListedAt = CoarseNow();
    return pConfig;
}

}  // namespace

CFontLocator::CFontLocator() : m_pConfig(LoadConfig(m_sources)) {}

bool CFontLocator::IsUpToDate() const
{
    if (ReadEnvironment() != m_sources.environment)
        return false;
    for (const auto& [strPath, stamp] : m_sources.files) {
        if (FileStamp::OfPath(strPath.c_str()) != stamp)
            return false;
    }
    for (const auto& [strPath, stamp] : m_sources.listed) {
        // Looked at after fontconfig read it: one that changed while the
        // configuration was loaded may have changed after that.
        const bool bChangedWhileLoaded = stamp.nChanged >= m_sources.nLoadedAt && stamp.nChanged <= m_sources.nListedAt;
        if (bChangedWhileLoaded || FileStamp::OfPath(strPath.c_str()) != stamp)
            return false;
    }
    for (const std::string& strName : m_sources.missing) {
        FcChar8* pszFound = FcConfigGetFilename(m_pConfig, reinterpret_cast<const FcChar8*>(strName.c_str()));
        FcStrFree(pszFound);
        if (pszFound)
            return false;
    }
    return true;
}

CFontLocator::~CFontLocator()
{
    FcConfigDestroy(m_pConfig);
}

void CFontLocator::Find(const char* pszFamily, std::string& strFile, unsigned& nIndex) const
{
    bool bFound = false;
    FcPattern* pPattern = FcPatternCreate();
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
