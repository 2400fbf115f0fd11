#include "fonts/CTrueTypeFont.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "fonts/FontFault.h"
#include "platform/FileDescriptor.h"
#include "platform/FileOpen.h"

namespace {

// Throws the fault with a reason that names the file (and errno's text).
[[noreturn]] void ThrowFault(FontFault fault, const char* pszWhat, const std::string& strPath, int nErrno = 0)
{
    char szBuffer[128];
    char szReason[192];
    if (nErrno) {
        // The GNU strerror_r: returns the text, which may not be in szBuffer.
        const char* pszText = ::strerror_r(nErrno, szBuffer, sizeof szBuffer);
        std::snprintf(szReason, sizeof szReason, "%s: %s: %s", pszWhat, strPath.c_str(), pszText);
    } else {
        std::snprintf(szReason, sizeof szReason, "%s: %s", pszWhat, strPath.c_str());
    }
    throw new CFontException(fault, szReason, nErrno);
}

// Reads nLength bytes at nOffset, all or nothing: 0, the errno value of a
// failed read, or -1 for a file that ends before.
int ReadAt(int fd, void* pData, std::size_t nLength, uint64_t nOffset)
{
    std::size_t nRead = 0;
    while (nRead < nLength) {
        ssize_t n =
            ::pread(fd, static_cast<char*>(pData) + nRead, nLength - nRead, static_cast<off_t>(nOffset + nRead));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return -1;
        nRead += static_cast<std::size_t>(n);
    }
    return 0;
}

// Big-endian values of a font's tables.
uint32_t ReadUInt32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t ReadUInt16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// A mapping of a file, unmapped with the blob over it.
struct Mapping {
    void* pAddress;
    std::size_t nLength;
};

void Unmap(void* pUserData)
{
    auto* pMapping = static_cast<Mapping*>(pUserData);
    ::munmap(pMapping->pAddress, pMapping->nLength);
    delete pMapping;
}

// The bytes of the file, as one blob for the font's life. Mapped where
// nobody but root or this process's user can change the file (neither its
// group nor others may write it): a mapped file that shrinks ends the
// process with SIGBUS on the next read of a page it lost. Any other file is
// read into memory.
hb_blob_t* HoldFile(int fd, const struct stat& st, const std::string& strPath)
{
    const auto nLength = static_cast<std::size_t>(st.st_size);
    const bool bOnlyTrustedWriters =
        (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (bOnlyTrustedWriters) {
        void* pAddress = ::mmap(nullptr, nLength, PROT_READ, MAP_PRIVATE, fd, 0);
        if (pAddress != MAP_FAILED) {
            auto* pMapping = new (std::nothrow) Mapping{pAddress, nLength};
            if (!pMapping) {
                ::munmap(pAddress, nLength);
                throw new CMemoryException();
            }
            // On failure HarfBuzz destroys the user data at once and answers
            // the empty blob.
            hb_blob_t* pBlob = hb_blob_create(static_cast<const char*>(pAddress), static_cast<unsigned>(nLength),
                                              HB_MEMORY_MODE_READONLY, pMapping, Unmap);
            if (hb_blob_get_length(pBlob) != nLength)
                throw new CMemoryException();
            return pBlob;
        }
    }
    auto* pData = static_cast<char*>(std::malloc(nLength));
    if (!pData)
        throw new CMemoryException();
    if (const int nError = ReadAt(fd, pData, nLength, 0)) {
        std::free(pData);
        if (nError > 0)
            ThrowFault(FontFault::CannotOpen, "font file cannot be read", strPath, nError);
        ThrowFault(FontFault::NotFont, "not a TrueType font", strPath);
    }
    hb_blob_t* pBlob = hb_blob_create(pData, static_cast<unsigned>(nLength), HB_MEMORY_MODE_READONLY, pData, std::free);
    if (hb_blob_get_length(pBlob) != nLength)
        throw new CMemoryException();
    return pBlob;
}

// The tables a PDF viewer reads of an embedded TrueType font (outlines,
// metrics, hinting and names), the only ones a subset is made of: HarfBuzz
// bounds its work on each by the glyphs kept or copies it as it is.
bool IsEmbeddedTable(uint32_t nTag)
{
    static const uint32_t kTags[] = {
        HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'), HB_TAG('m', 'a', 'x', 'p'), HB_TAG('l', 'o', 'c', 'a'),
        HB_TAG('g', 'l', 'y', 'f'), HB_TAG('h', 'm', 't', 'x'), HB_TAG('c', 'v', 't', ' '), HB_TAG('f', 'p', 'g', 'm'),
        HB_TAG('p', 'r', 'e', 'p'), HB_TAG('g', 'a', 's', 'p'), HB_TAG('O', 'S', '/', '2'), HB_TAG('n', 'a', 'm', 'e'),
        HB_TAG('p', 'o', 's', 't'),
    };
    return std::find(std::begin(kTags), std::end(kTags), nTag) != std::end(kTags);
}

// Japanese, as HarfBuzz names languages. HarfBuzz keeps the languages
// asked for in a list of the process: both this one and English (in which
// the name table is read) are put in it once, before any font is read.
hb_language_t Japanese()
{
    static const hb_language_t language = [] {
        hb_language_from_string("en", -1);
        return hb_language_from_string("ja", -1);
    }();
    return language;
}

int ReadInt16(const char* p)
{
    return static_cast<int16_t>(
        static_cast<uint16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1])));
}

}  // namespace

CTrueTypeFont::CTrueTypeFont(const char* pszPath, unsigned nIndex) : m_strPath(pszPath ? pszPath : "")
{
    Japanese();
    struct stat st {};
    {
        CFileDescriptor fd;
        if (int nError = OpenForReading(m_strPath.c_str(), fd, st))
            ThrowFault(FontFault::CannotOpen, "font file cannot be opened", m_strPath, nError);
        if (!S_ISREG(st.st_mode))
            ThrowFault(FontFault::NotFont, "font file is not a regular file", m_strPath);
        if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
            ThrowFault(FontFault::NotFont, "not a font file (empty or over 256 MiB)", m_strPath);
        m_pFile = HoldFile(fd.Get(), st, m_strPath);
        hb_blob_make_immutable(m_pFile);
        m_stamp = FileStamp::Of(st);
    }
    // The destructor does not run for a constructor that throws.
    try {
        ReadDirectory(nIndex);
        CheckTables();
        CheckGlyphLocations();
        CheckCharacterMaps();
        m_pFace = hb_face_create_for_tables(&CTrueTypeFont::LayoutTable, this, nullptr);
        hb_face_make_immutable(m_pFace);
        m_pFont = hb_font_create(m_pFace);
        hb_font_make_immutable(m_pFont);
        hb_codepoint_t glyph = 0;
        if (hb_face_get_glyph_count(m_pFace) == 0 || (!hb_font_get_nominal_glyph(m_pFont, 0x3042, &glyph) &&
                                                      !hb_font_get_nominal_glyph(m_pFont, 0x65E5, &glyph)))
            ThrowFault(FontFault::Unsupported, "font has no Japanese characters", m_strPath);
        // What HarfBuzz reads of the font only once (the names, the metrics,
        // the vertical substitutions and the plan of shaping with them),
        // read now by the thread that reads the font.
        m_strPostScriptName = ReadPostScriptName();
        m_metrics = ReadMetrics();
        VerticalGlyph(0x3001);
    } catch (...) {
        hb_font_destroy(m_pFont);
        hb_face_destroy(m_pFace);
        hb_blob_destroy(m_pFile);
        throw;
    }
}

CTrueTypeFont::~CTrueTypeFont()
{
    hb_face_destroy(m_pPrepared);
    hb_font_destroy(m_pFont);
    hb_face_destroy(m_pFace);
    hb_blob_destroy(m_pFile);
}

void CTrueTypeFont::ReadDirectory(unsigned nIndex)
{
    unsigned nSize = 0;
    const auto* pData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(m_pFile, &nSize));
    // nLength bytes at nOffset, or null beyond the end of the file.
    auto Bytes = [&](uint64_t nOffset, uint64_t nLength) -> const unsigned char* {
        return nOffset <= nSize && nLength <= nSize - nOffset ? pData + nOffset : nullptr;
    };

    // The table directory: of the file, or of face nIndex of a collection.
    const unsigned char* pHeader = Bytes(0, 12);
    uint64_t nDirectory = 0;
    if (!pHeader)
        ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    if (ReadUInt32(pHeader) == HB_TAG('t', 't', 'c', 'f')) {
        const unsigned char* pOffset = Bytes(12 + 4 * uint64_t(nIndex), 4);
        if (nIndex >= ReadUInt32(pHeader + 8) || !pOffset)
            ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
        nDirectory = ReadUInt32(pOffset);
        pHeader = Bytes(nDirectory, 12);
        if (!pHeader)
            ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    }
    const uint32_t nVersion = ReadUInt32(pHeader);
    const unsigned nTables = ReadUInt16(pHeader + 4);
    const unsigned char* pRecords = Bytes(nDirectory + 12, 16 * uint64_t(nTables));
    if ((nVersion != 0x00010000u && nVersion != HB_TAG('t', 'r', 'u', 'e')) || nTables == 0 || !pRecords)
        ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    for (unsigned i = 0; i < nTables; ++i) {
        const unsigned char* p = pRecords + 16 * std::size_t(i);
        const Table table{ReadUInt32(p), ReadUInt32(p + 8), ReadUInt32(p + 12)};
        // A table beyond the end of the file is left out.
        if (Bytes(table.nOffset, table.nLength))
            m_tables.push_back(table);
    }
    for (uint32_t nTag : {HB_TAG('g', 'l', 'y', 'f'), HB_TAG('l', 'o', 'c', 'a'), HB_TAG('h', 'e', 'a', 'd'),
                          HB_TAG('m', 'a', 'x', 'p'), HB_TAG('c', 'm', 'a', 'p')}) {
        if (!FindTable(nTag))
            ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    }
}

void CTrueTypeFont::CheckTables() const
{
    // Each byte of the file belongs to one table at most, so that no table's
    // bytes are read, or copied into a subset, as those of another too.
    std::vector<Table> tables;
    for (const Table& table : m_tables) {
        if (table.nLength)
            tables.push_back(table);
    }
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.nOffset < b.nOffset; });
    for (std::size_t i = 1; i < tables.size(); ++i) {
        if (tables[i].nOffset < uint64_t(tables[i - 1].nOffset) + tables[i - 1].nLength)
            ThrowFault(FontFault::NotFont, "not a TrueType font (overlapping tables)", m_strPath);
    }
}

void CTrueTypeFont::CheckGlyphLocations() const
{
    // Each glyph's outline begins where the one before it ends, or after: no
    // bytes of glyf are two glyphs', so that a subset copies each at most
    // once. The entries are read as HarfBuzz reads them: indexToLocFormat
    // (byte 50 of a head table it accepts; 0 otherwise) tells 16-bit offsets
    // (halved) from 32-bit ones, and a format beyond 1 has no outlines; the
    // glyphs are those maxp counts.
    const auto* pData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(m_pFile, nullptr));
    const Table& head = *FindTable(HB_TAG('h', 'e', 'a', 'd'));
    const Table& maxp = *FindTable(HB_TAG('m', 'a', 'x', 'p'));
    const Table& loca = *FindTable(HB_TAG('l', 'o', 'c', 'a'));
    const unsigned char* pHead = pData + head.nOffset;
    const unsigned nFormat = head.nLength >= 54 && ReadUInt16(pHead) == 1 && ReadUInt32(pHead + 12) == 0x5F0F3CF5u
                                 ? ReadUInt16(pHead + 50)
                                 : 0;
    if (nFormat > 1)
        return;
    const std::size_t nGlyphs = maxp.nLength >= 6 ? ReadUInt16(pData + maxp.nOffset + 4) : 0;
    const std::size_t nEntries = std::min<std::size_t>(loca.nLength / (nFormat ? 4 : 2), nGlyphs + 1);
    const unsigned char* pLoca = pData + loca.nOffset;
    uint32_t nLast = 0;
    for (std::size_t i = 0; i < nEntries; ++i) {
        const uint32_t nOffset = nFormat ? ReadUInt32(pLoca + 4 * i) : uint32_t(ReadUInt16(pLoca + 2 * i)) * 2;
        if (nOffset < nLast)
            ThrowFault(FontFault::NotFont, "not a TrueType font (glyphs out of order)", m_strPath);
        nLast = nOffset;
    }
}

void CTrueTypeFont::CheckCharacterMaps() const
{
    // The subsetter lists every character of the font's character map: a
    // map of 16-bit segments (format 4) must have them in order, as such a
    // map is made, so that the list holds each character once. Each
    // subtable's header, its segment count at byte 6 and its end and start
    // codes from byte 14; a subtable that does not fit is HarfBuzz's to
    // refuse.
    const auto* pData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(m_pFile, nullptr));
    const Table& cmap = *FindTable(HB_TAG('c', 'm', 'a', 'p'));
    const unsigned char* pMap = pData + cmap.nOffset;
    auto Fits = [&cmap](uint64_t nOffset, uint64_t nLength) { return nOffset + nLength <= cmap.nLength; };
    if (!Fits(0, 4))
        return;
    const unsigned nSubtables = ReadUInt16(pMap + 2);
    for (unsigned i = 0; i < nSubtables && Fits(4 + 8 * uint64_t(i), 8); ++i) {
        const uint64_t nSubtable = ReadUInt32(pMap + 4 + 8 * i + 4);
        if (!Fits(nSubtable, 14) || ReadUInt16(pMap + nSubtable) != 4)
            continue;
        const unsigned nSegments = ReadUInt16(pMap + nSubtable + 6) / 2;
        if (!Fits(nSubtable + 14, 4 * uint64_t(nSegments) + 2))
            continue;
        const unsigned char* pEnds = pMap + nSubtable + 14;
        const unsigned char* pStarts = pEnds + 2 * nSegments + 2;
        long nLastEnd = -1;
        for (unsigned j = 0; j < nSegments; ++j) {
            const long nStart = ReadUInt16(pStarts + 2 * j), nEnd = ReadUInt16(pEnds + 2 * j);
            if (nStart > nEnd)
                continue;
            if (nStart <= nLastEnd)
                ThrowFault(FontFault::NotFont, "not a TrueType font (character map out of order)", m_strPath);
            nLastEnd = nEnd;
        }
    }
}

const CTrueTypeFont::Table* CTrueTypeFont::FindTable(uint32_t nTag) const
{
    for (const Table& table : m_tables) {
        if (table.nTag == nTag)
            return &table;
    }
    return nullptr;
}

hb_blob_t* CTrueTypeFont::ReadTable(uint32_t nTag) const
{
    const Table* pTable = FindTable(nTag);
    if (!pTable || pTable->nLength == 0)
        return hb_blob_get_empty();
    return hb_blob_create_sub_blob(m_pFile, pTable->nOffset, pTable->nLength);
}

hb_blob_t* CTrueTypeFont::LayoutTable(hb_face_t*, uint32_t nTag, void* pUserData)
{
    // Characters, layout, names and metrics need no outlines.
    if (nTag == HB_TAG('g', 'l', 'y', 'f'))
        return hb_blob_get_empty();
    return static_cast<const CTrueTypeFont*>(pUserData)->ReadTable(nTag);
}

unsigned CTrueTypeFont::NominalGlyph(uint32_t nCodePoint) const
{
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_pFont, nCodePoint, &glyph) ? glyph : 0;
}

unsigned CTrueTypeFont::VerticalGlyph(uint32_t nCodePoint) const
{
    // The one character shaped top to bottom as Japanese: HarfBuzz applies
    // the font's vertical substitutions (vert, vrt2) then.
    hb_buffer_t* pBuffer = hb_buffer_create();
    const hb_codepoint_t cp = nCodePoint;
    hb_buffer_add_codepoints(pBuffer, &cp, 1, 0, 1);
    // The language first: guessed, it would be the locale's, which HarfBuzz
    // does not read safely from many threads at once.
    hb_buffer_set_language(pBuffer, Japanese());
    hb_buffer_guess_segment_properties(pBuffer);
    hb_buffer_set_direction(pBuffer, HB_DIRECTION_TTB);
    hb_shape(m_pFont, pBuffer, nullptr, 0);
    unsigned nGlyphs = 0;
    const hb_glyph_info_t* pInfos = hb_buffer_get_glyph_infos(pBuffer, &nGlyphs);
    const unsigned nGlyph = nGlyphs == 1 ? pInfos[0].codepoint : NominalGlyph(nCodePoint);
    hb_buffer_destroy(pBuffer);
    return nGlyph;
}

std::string CTrueTypeFont::ReadPostScriptName() const
{
    char szName[64] = "";
    unsigned nLength = sizeof szName;
    hb_ot_name_get_utf8(m_pFace, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &nLength, szName);
    std::string strName;
    for (const char* p = szName; *p; ++p) {
        const char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            strName += c;
    }
    return strName.empty() ? "Embedded" : strName;
}

CTrueTypeFont::Metrics CTrueTypeFont::ReadMetrics() const
{
    Metrics metrics;
    const double fUnits = static_cast<double>(hb_face_get_upem(m_pFace));
    auto Thousandths = [fUnits](double f) { return static_cast<int>(f * 1000.0 / fUnits + (f < 0 ? -0.5 : 0.5)); };
    hb_position_t nValue = 0;
    if (hb_ot_metrics_get_position(m_pFont, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &nValue))
        metrics.nAscent = Thousandths(nValue);
    if (hb_ot_metrics_get_position(m_pFont, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &nValue))
        metrics.nDescent = Thousandths(nValue);
    if (hb_ot_metrics_get_position(m_pFont, HB_OT_METRICS_TAG_CAP_HEIGHT, &nValue) && nValue > 0)
        metrics.nCapHeight = Thousandths(nValue);
    // xMin, yMin, xMax, yMax of the head table, at byte 36.
    hb_blob_t* pHead = hb_face_reference_table(m_pFace, HB_TAG('h', 'e', 'a', 'd'));
    unsigned nLength = 0;
    const char* pData = hb_blob_get_data(pHead, &nLength);
    if (pData && nLength >= 44) {
        for (int i = 0; i < 4; ++i)
            metrics.nBox[i] = Thousandths(ReadInt16(pData + 36 + 2 * i));
    }
    hb_blob_destroy(pHead);
    return metrics;
}

namespace {

// HarfBuzz's objects, destroyed on every path (a bad_alloc included).
struct Destroy {
    void operator()(hb_subset_input_t* p) const { hb_subset_input_destroy(p); }
    void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
    void operator()(hb_face_t* p) const { hb_face_destroy(p); }
    void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
};

// The font as the subsetter sees it: the file's tables that an embedded
// font keeps. Glyphs are reached by number through the CIDToGIDMap, never by
// character or by layout: no layout tables (whose closure would add glyphs),
// no vertical metrics (the PDF carries its own); cmap only for the ranges
// of OS/2. With a stop function, each table asked for is a time to ask
// whether to stop; once stopped, every table is empty.
struct SubsetSource {
    const CTrueTypeFont* pFont;
    const std::function<bool()>* pShouldStop;
    bool bStopped;
};

}  // namespace

hb_blob_t* CTrueTypeFont::SourceTable(hb_face_t*, uint32_t nTag, void* pUserData)
{
    auto* pSource = static_cast<SubsetSource*>(pUserData);
    if (!pSource->bStopped && pSource->pShouldStop && *pSource->pShouldStop)
        pSource->bStopped = (*pSource->pShouldStop)();
    if (pSource->bStopped || (!IsEmbeddedTable(nTag) && nTag != HB_TAG('c', 'm', 'a', 'p')))
        return hb_blob_get_empty();
    return pSource->pFont->ReadTable(nTag);
}

hb_face_t* CTrueTypeFont::PreparedFace(const std::function<bool()>& shouldStop, bool& bStopped) const
{
    std::lock_guard<std::mutex> lock(m_prepareMutex);
    if (m_pPrepared)
        return hb_face_reference(m_pPrepared);
    if (m_bCannotPrepare || ++m_nSubsets < 2)
        return nullptr;
    // All glyphs, all characters and every table of the source, with what
    // the subsetter would work out each time (the map of characters to
    // glyphs and back) kept with the face. Its glyphs keep their numbers, so
    // that a subset of it is the one of the font.
    SubsetSource source{this, &shouldStop, false};
    hb_face_t* pSource = hb_face_create_for_tables(&CTrueTypeFont::SourceTable, &source, nullptr);
    hb_face_t* pPrepared = hb_subset_preprocess(pSource);
    // HarfBuzz answers the source itself when it cannot.
    if (pPrepared == pSource)
        pPrepared = nullptr;
    hb_face_destroy(pSource);
    if (source.bStopped) {
        // Made of empty tables: the next subset prepares it again.
        hb_face_destroy(pPrepared);
        --m_nSubsets;
        bStopped = true;
        return nullptr;
    }
    if (!pPrepared || hb_face_get_glyph_count(pPrepared) != hb_face_get_glyph_count(m_pFace)) {
        hb_face_destroy(pPrepared);
        m_bCannotPrepare = true;
        return nullptr;
    }
    hb_face_make_immutable(pPrepared);
    m_pPrepared = pPrepared;
    return hb_face_reference(m_pPrepared);
}

bool CTrueTypeFont::Subset(const std::vector<unsigned>& glyphs, std::vector<unsigned char>& fontFile,
                           std::unordered_map<unsigned, unsigned>& newGlyphs,
                           const std::function<bool()>& shouldStop) const
{
    auto ShouldStop = [&shouldStop] { return shouldStop && shouldStop(); };
    if (ShouldStop())
        return false;
    std::unique_ptr<hb_subset_input_t, Destroy> pInput(hb_subset_input_create_or_fail());
    if (!pInput)
        throw new CMemoryException();
    hb_set_t* pGlyphs = hb_subset_input_glyph_set(pInput.get());
    for (unsigned nGlyph : glyphs)
        hb_set_add(pGlyphs, nGlyph);
    // The characters of the glyphs kept (from cmap) give the ranges of the
    // subset's OS/2; cmap itself is left out.
    hb_set_add(hb_subset_input_set(pInput.get(), HB_SUBSET_SETS_DROP_TABLE_TAG), HB_TAG('c', 'm', 'a', 'p'));

    // The prepared face once the font is subset again, otherwise the
    // font's tables as they are.
    bool bStopped = false;
    std::unique_ptr<hb_face_t, Destroy> pSource(PreparedFace(shouldStop, bStopped));
    if (bStopped)
        return false;
    SubsetSource source{this, nullptr, false};
    if (!pSource)
        pSource.reset(hb_face_create_for_tables(&CTrueTypeFont::SourceTable, &source, nullptr));
    std::unique_ptr<hb_subset_plan_t, Destroy> pPlan(hb_subset_plan_create_or_fail(pSource.get(), pInput.get()));
    if (ShouldStop())
        return false;
    std::unique_ptr<hb_face_t, Destroy> pSubset(pPlan ? hb_subset_plan_execute_or_fail(pPlan.get()) : nullptr);
    if (!pSubset)
        ThrowFault(FontFault::Unsupported, "font cannot be subset", m_strPath);
    std::unique_ptr<hb_blob_t, Destroy> pBlob(hb_face_reference_blob(pSubset.get()));
    unsigned nLength = 0;
    const auto* pData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(pBlob.get(), &nLength));
    if (!pData || nLength == 0)
        ThrowFault(FontFault::Unsupported, "font cannot be subset", m_strPath);
    // What the glyphs kept carry of a font's own tables is never more than
    // the font: a subset that is would copy some bytes more than once.
    if (nLength > hb_blob_get_length(m_pFile))
        ThrowFault(FontFault::Unsupported, "font cannot be subset (the subset would be larger than the font)",
                   m_strPath);
    const hb_map_t* pNewGlyphs = hb_subset_plan_old_to_new_glyph_mapping(pPlan.get());
    newGlyphs.clear();
    for (unsigned nGlyph : glyphs) {
        const hb_codepoint_t nNew = hb_map_get(pNewGlyphs, nGlyph);
        newGlyphs[nGlyph] = nNew == HB_MAP_VALUE_INVALID ? 0 : nNew;
    }
    fontFile.assign(pData, pData + nLength);
    return true;
}
