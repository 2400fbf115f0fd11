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

// The whole file, read through the descriptor from its start into memory
// from malloc; the size is checked before reading and while reading, in
// case the file grows.
hb_blob_t* ReadFontFile(const std::string& strPath)
{
    CFileDescriptor fd;
    struct stat st {};
    if (int nError = OpenForReading(strPath.c_str(), fd, st))
        ThrowFault(FontFault::CannotOpen, "font file cannot be opened", strPath, nError);
    if (!S_ISREG(st.st_mode))
        ThrowFault(FontFault::NotFont, "font file is not a regular file", strPath);
    if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > CTrueTypeFont::kMaxFileBytes)
        ThrowFault(FontFault::NotFont, "not a font file (empty or over 256 MiB)", strPath);
    const std::size_t nSize = static_cast<std::size_t>(st.st_size);
    // One byte more than fstat said shows a file that has grown since.
    char* pData = static_cast<char*>(std::malloc(nSize + 1));
    if (!pData)
        throw new CMemoryException();
    std::size_t nRead = 0;
    while (nRead <= nSize) {
        ssize_t n = ::pread(fd.Get(), pData + nRead, nSize + 1 - nRead, static_cast<off_t>(nRead));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int nError = errno;
            std::free(pData);
            ThrowFault(FontFault::CannotOpen, "font file cannot be read", strPath, nError);
        }
        if (n == 0)
            break;
        nRead += static_cast<std::size_t>(n);
    }
    if (nRead != nSize) {
        std::free(pData);
        ThrowFault(FontFault::NotFont, "font file changed while it was read", strPath);
    }
    return hb_blob_create(pData, static_cast<unsigned>(nSize), HB_MEMORY_MODE_READONLY, pData, std::free);
}

bool HasTable(hb_face_t* pFace, hb_tag_t tag)
{
    hb_blob_t* pTable = hb_face_reference_table(pFace, tag);
    const bool bHas = hb_blob_get_length(pTable) > 0;
    hb_blob_destroy(pTable);
    return bHas;
}

// A big-endian signed 16-bit value of a table.
int ReadInt16(const char* p)
{
    return static_cast<int16_t>(
        static_cast<uint16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1])));
}

}  // namespace

CTrueTypeFont::CTrueTypeFont(const char* pszPath, unsigned nIndex) : m_strPath(pszPath ? pszPath : "")
{
    m_pBlob = ReadFontFile(m_strPath);
    m_pFace = hb_face_create(m_pBlob, nIndex);
    m_pFont = hb_font_create(m_pFace);
    // The destructor does not run for a constructor that throws.
    auto Fail = [this](FontFault fault, const char* pszWhat) {
        hb_font_destroy(m_pFont);
        hb_face_destroy(m_pFace);
        hb_blob_destroy(m_pBlob);
        ThrowFault(fault, pszWhat, m_strPath);
    };
    if (hb_face_get_glyph_count(m_pFace) == 0 || !HasTable(m_pFace, HB_TAG('g', 'l', 'y', 'f')))
        Fail(FontFault::NotFont, "not a TrueType font");
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(m_pFont, 0x3042, &glyph) && !hb_font_get_nominal_glyph(m_pFont, 0x65E5, &glyph))
        Fail(FontFault::Unsupported, "font has no Japanese characters");
}

CTrueTypeFont::~CTrueTypeFont()
{
    hb_font_destroy(m_pFont);
    hb_face_destroy(m_pFace);
    hb_blob_destroy(m_pBlob);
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

    std::unique_ptr<hb_subset_plan_t, Destroy> pPlan(hb_subset_plan_create_or_fail(m_pFace, pInput.get()));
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
