#include "fonts/CTrueTypeFont.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// Reads nLength bytes at nOffset, all or nothing.
bool ReadAt(int fd, void* pData, std::size_t nLength, uint64_t nOffset)
{
    std::size_t nRead = 0;
    while (nRead < nLength) {
        ssize_t n =
            ::pread(fd, static_cast<char*>(pData) + nRead, nLength - nRead, static_cast<off_t>(nOffset + nRead));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nRead += static_cast<std::size_t>(n);
    }
    return true;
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

// A blob of bytes from malloc, freed with the blob.
hb_blob_t* OwnedBlob(unsigned char* pData, std::size_t nLength)
{
    return hb_blob_create(reinterpret_cast<char*>(pData), static_cast<unsigned>(nLength), HB_MEMORY_MODE_WRITABLE,
                          pData, std::free);
}

int ReadInt16(const char* p)
{
    return static_cast<int16_t>(
        static_cast<uint16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1])));
}

}  // namespace

CTrueTypeFont::CTrueTypeFont(const char* pszPath, unsigned nIndex) : m_strPath(pszPath ? pszPath : "")
{
    struct stat st {};
    if (int nError = OpenForReading(m_strPath.c_str(), m_fd, st))
        ThrowFault(FontFault::CannotOpen, "font file cannot be opened", m_strPath, nError);
    if (!S_ISREG(st.st_mode))
        ThrowFault(FontFault::NotFont, "font file is not a regular file", m_strPath);
    if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        ThrowFault(FontFault::NotFont, "not a font file (empty or over 256 MiB)", m_strPath);
    m_nFileSize = static_cast<uint64_t>(st.st_size);

    // The table directory: of the file, or of face nIndex of a collection.
    unsigned char header[12];
    uint64_t nDirectory = 0;
    if (!ReadAt(m_fd.Get(), header, sizeof header, 0))
        ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    if (ReadUInt32(header) == HB_TAG('t', 't', 'c', 'f')) {
        unsigned char offset[4];
        if (nIndex >= ReadUInt32(header + 8) || !ReadAt(m_fd.Get(), offset, 4, 12 + 4 * uint64_t(nIndex)))
            ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
        nDirectory = ReadUInt32(offset);
        if (!ReadAt(m_fd.Get(), header, sizeof header, nDirectory))
            ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    }
    const uint32_t nVersion = ReadUInt32(header);
    const unsigned nTables = ReadUInt16(header + 4);
    if ((nVersion != 0x00010000u && nVersion != HB_TAG('t', 'r', 'u', 'e')) || nTables == 0)
        ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    std::vector<unsigned char> records(16 * std::size_t(nTables));
    if (!ReadAt(m_fd.Get(), records.data(), records.size(), nDirectory + 12))
        ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    for (unsigned i = 0; i < nTables; ++i) {
        const unsigned char* p = &records[16 * std::size_t(i)];
        const Table table{ReadUInt32(p), ReadUInt32(p + 8), ReadUInt32(p + 12)};
        // A table beyond the end of the file is left out.
        if (uint64_t(table.nOffset) + table.nLength <= m_nFileSize)
            m_tables.push_back(table);
    }
    for (uint32_t nTag : {HB_TAG('g', 'l', 'y', 'f'), HB_TAG('l', 'o', 'c', 'a'), HB_TAG('h', 'e', 'a', 'd'),
                          HB_TAG('m', 'a', 'x', 'p'), HB_TAG('c', 'm', 'a', 'p')}) {
        if (!FindTable(nTag))
            ThrowFault(FontFault::NotFont, "not a TrueType font", m_strPath);
    }

    m_pFace = hb_face_create_for_tables(&CTrueTypeFont::LayoutTable, this, nullptr);
    m_pFont = hb_font_create(m_pFace);
    hb_codepoint_t glyph = 0;
    if (hb_face_get_glyph_count(m_pFace) == 0 ||
        (!hb_font_get_nominal_glyph(m_pFont, 0x3042, &glyph) && !hb_font_get_nominal_glyph(m_pFont, 0x65E5, &glyph))) {
        // The destructor does not run for a constructor that throws.
        hb_font_destroy(m_pFont);
        hb_face_destroy(m_pFace);
        ThrowFault(FontFault::Unsupported, "font has no Japanese characters", m_strPath);
    }
}

CTrueTypeFont::~CTrueTypeFont()
{
    hb_font_destroy(m_pFont);
    hb_face_destroy(m_pFace);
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
    auto* pData = static_cast<unsigned char*>(std::malloc(pTable->nLength));
    if (!pData)
        return hb_blob_get_empty();
    if (!ReadAt(m_fd.Get(), pData, pTable->nLength, pTable->nOffset)) {
        std::free(pData);
        return hb_blob_get_empty();
    }
    return OwnedBlob(pData, pTable->nLength);
}

hb_blob_t* CTrueTypeFont::LayoutTable(hb_face_t*, uint32_t nTag, void* pUserData)
{
    // Characters, layout, names and metrics need no outlines.
    if (nTag == HB_TAG('g', 'l', 'y', 'f'))
        return hb_blob_get_empty();
    return static_cast<const CTrueTypeFont*>(pUserData)->ReadTable(nTag);
}

hb_blob_t* CTrueTypeFont::SparseGlyf(const std::vector<unsigned>& glyphs) const
{
    const Table& glyf = *FindTable(HB_TAG('g', 'l', 'y', 'f'));
    hb_blob_t* pHead = hb_face_reference_table(m_pFace, HB_TAG('h', 'e', 'a', 'd'));
    hb_blob_t* pLoca = hb_face_reference_table(m_pFace, HB_TAG('l', 'o', 'c', 'a'));
    unsigned nHead = 0, nLoca = 0;
    const auto* pHeadData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(pHead, &nHead));
    const auto* pLocaData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(pLoca, &nLoca));
    // indexToLocFormat at byte 50 of head: 0 for 16-bit offsets (halved),
    // 1 for 32-bit ones.
    const bool bLong = nHead >= 52 && ReadUInt16(pHeadData + 50) == 1;
    const std::size_t nEntries = bLong ? nLoca / 4 : nLoca / 2;
    auto Offset = [&](std::size_t i) -> uint64_t {
        return bLong ? ReadUInt32(pLocaData + 4 * i) : uint64_t(ReadUInt16(pLocaData + 2 * i)) * 2;
    };

    // Zeros but where a glyph is read: large allocations come as pages the
    // system fills with zeros only when they are touched.
    auto* pData = static_cast<unsigned char*>(std::calloc(glyf.nLength ? glyf.nLength : 1, 1));
    if (!pData) {
        hb_blob_destroy(pLoca);
        hb_blob_destroy(pHead);
        throw new CMemoryException();
    }
    std::vector<unsigned> queue(glyphs.begin(), glyphs.end());
    queue.push_back(0);
    std::vector<bool> seen(nEntries, false);
    while (!queue.empty()) {
        const unsigned nGlyph = queue.back();
        queue.pop_back();
        if (nGlyph + 1 >= nEntries || seen[nGlyph])
            continue;
        seen[nGlyph] = true;
        const uint64_t nStart = Offset(nGlyph), nEnd = Offset(nGlyph + 1);
        if (nStart >= nEnd || nEnd > glyf.nLength ||
            !ReadAt(m_fd.Get(), pData + nStart, static_cast<std::size_t>(nEnd - nStart), glyf.nOffset + nStart))
            continue;
        // A composite glyph (fewer than 0 contours) names its components
        // after its 10-byte header: flags, glyph, then arguments and a
        // transformation whose sizes the flags give.
        const unsigned char* p = pData + nStart;
        const unsigned char* pEnd = pData + nEnd;
        if (nEnd - nStart < 10 || static_cast<int16_t>(ReadUInt16(p)) >= 0)
            continue;
        p += 10;
        for (;;) {
            if (pEnd - p < 4)
                break;
            const uint16_t nFlags = ReadUInt16(p);
            queue.push_back(ReadUInt16(p + 2));
            p += 4 + ((nFlags & 0x0001) ? 4 : 2);
            p += (nFlags & 0x0008) ? 2 : (nFlags & 0x0040) ? 4 : (nFlags & 0x0080) ? 8 : 0;
            if (!(nFlags & 0x0020))
                break;
        }
    }
    hb_blob_destroy(pLoca);
    hb_blob_destroy(pHead);
    return OwnedBlob(pData, glyf.nLength);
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
    hb_buffer_guess_segment_properties(pBuffer);
    hb_buffer_set_direction(pBuffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(pBuffer, hb_language_from_string("ja", -1));
    hb_shape(m_pFont, pBuffer, nullptr, 0);
    unsigned nGlyphs = 0;
    const hb_glyph_info_t* pInfos = hb_buffer_get_glyph_infos(pBuffer, &nGlyphs);
    const unsigned nGlyph = nGlyphs == 1 ? pInfos[0].codepoint : NominalGlyph(nCodePoint);
    hb_buffer_destroy(pBuffer);
    return nGlyph;
}

std::string CTrueTypeFont::PostScriptName() const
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

CTrueTypeFont::Metrics CTrueTypeFont::GetMetrics() const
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

void CTrueTypeFont::Subset(const std::vector<unsigned>& glyphs, std::vector<unsigned char>& fontFile,
                           std::unordered_map<unsigned, unsigned>& newGlyphs) const
{
    // HarfBuzz's objects, destroyed on every path (a bad_alloc included).
    struct Destroy {
        void operator()(hb_subset_input_t* p) const { hb_subset_input_destroy(p); }
        void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
        void operator()(hb_face_t* p) const { hb_face_destroy(p); }
        void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
    };
    std::unique_ptr<hb_subset_input_t, Destroy> pInput(hb_subset_input_create_or_fail());
    if (!pInput)
        throw new CMemoryException();
    hb_set_t* pGlyphs = hb_subset_input_glyph_set(pInput.get());
    for (unsigned nGlyph : glyphs)
        hb_set_add(pGlyphs, nGlyph);
    // Glyphs are reached by number through the CIDToGIDMap, never by
    // character or by layout: no cmap, no layout tables (whose closure
    // would add glyphs), no vertical metrics (the PDF carries its own).
    hb_set_t* pDrop = hb_subset_input_set(pInput.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* pszTag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "vhea", "vmtx", "VORG", "cmap"})
        hb_set_add(pDrop, hb_tag_from_string(pszTag, 4));
    hb_set_clear(hb_subset_input_set(pInput.get(), HB_SUBSET_SETS_LAYOUT_FEATURE_TAG));

    // The font as the subsetter sees it: the file's tables, the outlines of
    // the glyphs kept.
    struct SubsetSource {
        const CTrueTypeFont* pFont;
        hb_blob_t* pGlyf;
    };
    std::unique_ptr<hb_blob_t, Destroy> pGlyf(SparseGlyf(glyphs));
    SubsetSource source{this, pGlyf.get()};
    auto SourceTable = [](hb_face_t*, hb_tag_t nTag, void* pUserData) -> hb_blob_t* {
        const auto* pSource = static_cast<const SubsetSource*>(pUserData);
        if (nTag == HB_TAG('g', 'l', 'y', 'f'))
            return hb_blob_reference(pSource->pGlyf);
        return pSource->pFont->ReadTable(nTag);
    };
    std::unique_ptr<hb_face_t, Destroy> pSource(hb_face_create_for_tables(SourceTable, &source, nullptr));
    std::unique_ptr<hb_subset_plan_t, Destroy> pPlan(hb_subset_plan_create_or_fail(pSource.get(), pInput.get()));
    std::unique_ptr<hb_face_t, Destroy> pSubset(pPlan ? hb_subset_plan_execute_or_fail(pPlan.get()) : nullptr);
    if (!pSubset)
        ThrowFault(FontFault::Unsupported, "font cannot be subset", m_strPath);
    const hb_map_t* pNewGlyphs = hb_subset_plan_old_to_new_glyph_mapping(pPlan.get());
    newGlyphs.clear();
    for (unsigned nGlyph : glyphs) {
        const hb_codepoint_t nNew = hb_map_get(pNewGlyphs, nGlyph);
        newGlyphs[nGlyph] = nNew == HB_MAP_VALUE_INVALID ? 0 : nNew;
    }
    std::unique_ptr<hb_blob_t, Destroy> pBlob(hb_face_reference_blob(pSubset.get()));
    unsigned nLength = 0;
    const auto* pData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(pBlob.get(), &nLength));
    if (!pData || nLength == 0)
        ThrowFault(FontFault::Unsupported, "font cannot be subset", m_strPath);
    fontFile.assign(pData, pData + nLength);
}
