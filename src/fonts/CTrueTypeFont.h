// CTrueTypeFont: a TrueType font file read for embedding: its glyphs by
// character (horizontal and vertical forms), its names and metrics, and
// subsets of it made with HarfBuzz's subsetter.
//
// The file is opened once, through the library's rules for files it is
// named (no blocking on FIFOs, regular files only, a size cap), and read
// through that descriptor only, table by table as HarfBuzz asks for them:
// the outlines (glyf, most of a CJK font's bytes) only for the glyphs a
// subset keeps. HarfBuzz reads nothing but the bytes held. One instance is
// used from one thread at a time.
#ifndef VELLPDF_FONTS_CTRUETYPEFONT_H
#define VELLPDF_FONTS_CTRUETYPEFONT_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FileDescriptor.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

class CTrueTypeFont {
public:
    // The largest font file read (collections of CJK faces reach 30 MB).
    static const uint64_t kMaxFileBytes = uint64_t(256) << 20;

    // Reads face nIndex of the file at pszPath (a relative name against the
    // current directory). Throws a CFontException pointer: CannotOpen with
    // the errno value, NotFont for anything but a regular file, a file over
    // kMaxFileBytes or one without TrueType outlines (glyf), Unsupported for a
    // font without Japanese characters (it maps neither あ nor 日).
    CTrueTypeFont(const char* pszPath, unsigned nIndex);
    ~CTrueTypeFont();
    CTrueTypeFont(const CTrueTypeFont&) = delete;
    CTrueTypeFont& operator=(const CTrueTypeFont&) = delete;

    const std::string& GetPath() const { return m_strPath; }

    // The glyph of the character in horizontal writing; 0 (.notdef) when the
    // font has none.
    unsigned NominalGlyph(uint32_t nCodePoint) const;
    // The glyph of the character in vertical writing: its vertical form
    // where the font's vert feature has one (、。（）ー small kana), otherwise
    // its horizontal glyph.
    unsigned VerticalGlyph(uint32_t nCodePoint) const;

    // The PostScript name from the name table, cut to the characters a PDF
    // name keeps plainly (letters, digits, '-', '_'); "Embedded" when there
    // is none.
    std::string PostScriptName() const;

    // What a font descriptor tells of the font, in thousandths of the em.
    struct Metrics {
        int nAscent = 880;
        int nDescent = -120;
        int nCapHeight = 700;
        int nBox[4] = {0, -120, 1000, 880};  // left, bottom, right, top
    };
    Metrics GetMetrics() const;

    // A subset holding the glyphs (and .notdef, glyph 0), without the
    // tables a PDF reader does not use (layout, vertical metrics, cmap):
    // the font file bytes and, for each glyph, its number in the subset.
    // Throws a CFontException pointer (Unsupported) when HarfBuzz cannot
    // subset the font, a CMemoryException pointer when memory runs out.
    void Subset(const std::vector<unsigned>& glyphs, std::vector<unsigned char>& fontFile,
                std::unordered_map<unsigned, unsigned>& newGlyphs) const;

    // Where a table lies in the file.
    struct Table {
        uint32_t nTag;
        uint32_t nOffset;
        uint32_t nLength;
    };

private:
    // The bytes of a table of the file (an empty blob for a table the font
    // has not or that cannot be read); glyf only as sparse, when
    // pSparseGlyf is given: zeros but for the glyphs read into it.
    hb_blob_t* ReadTable(uint32_t nTag) const;
    const Table* FindTable(uint32_t nTag) const;
    // Reads the outlines of the glyphs and of the components they are
    // made of into a glyf table of the font's size, zeros elsewhere.
    hb_blob_t* SparseGlyf(const std::vector<unsigned>& glyphs) const;
    static hb_blob_t* LayoutTable(hb_face_t* pFace, uint32_t nTag, void* pUserData);

    std::string m_strPath;
    CFileDescriptor m_fd;
    uint64_t m_nFileSize = 0;
    std::vector<Table> m_tables;
    // The face without outlines, for characters, layout, names and metrics.
    hb_face_t* m_pFace = nullptr;
    hb_font_t* m_pFont = nullptr;
};

#endif
