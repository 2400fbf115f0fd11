// CTrueTypeFont: a TrueType font file read for embedding: its glyphs by
// character (horizontal and vertical forms), its names and metrics, and
// subsets of it made with HarfBuzz's subsetter.
//
// The file is opened once, through the library's rules for files it is
// named (no blocking on FIFOs, regular files only, a size cap), and its
// bytes are held for the font's life: mapped read-only where only root or
// this process's user can change the file, read into memory otherwise (a
// mapped file that another user shrinks would end the process on its next
// read). HarfBuzz reads the tables in place, each through its sanitizer;
// only the pages of the tables and glyphs it reads are ever loaded.
//
// The work a font can cause is bounded by its size: its tables must not
// overlap, its glyphs and the segments of its character map must lie in
// order (so that each byte belongs to one table and one glyph, and each
// character is listed once), a subset copies only the tables a PDF viewer
// reads and is never larger than the file.
//
// A font subset more than once (a process that writes many documents) is
// prepared for it at its second subset: HarfBuzz's preprocessed face of it
// (hb_subset_preprocess), which keeps what every subset would work out anew
// (the map between characters and glyphs) and of which a subset is the same
// font as of the file, in a tenth of the time. It costs the time of a subset
// of every glyph, once, and memory about the size of the font's outlines.
//
// Once made, a font is never changed but for that face, made under a lock
// of its own: its members may be called from many threads at once
// (HarfBuzz's faces and fonts are made immutable, and each call makes its
// own buffers, faces and plans).
#ifndef VELLPDF_FONTS_CTRUETYPEFONT_H
#define VELLPDF_FONTS_CTRUETYPEFONT_H

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/FileStamp.h"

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
    // kMaxFileBytes, one without TrueType outlines (glyf), with overlapping
    // tables, with glyphs or a character map out of order, Unsupported for a font without
    // Japanese characters (it maps neither あ nor 日); a CMemoryException
    // pointer when memory runs out.
    CTrueTypeFont(const char* pszPath, unsigned nIndex);
    ~CTrueTypeFont();
    CTrueTypeFont(const CTrueTypeFont&) = delete;
    CTrueTypeFont& operator=(const CTrueTypeFont&) = delete;

    const std::string& GetPath() const { return m_strPath; }
    // The file as it was when it was read.
    const FileStamp& GetStamp() const { return m_stamp; }
    // The size of the file, held whole.
    uint64_t GetFileBytes() const { return static_cast<uint64_t>(m_stamp.nSize); }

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
    std::string PostScriptName() const { return m_strPostScriptName; }

    // What a font descriptor tells of the font, in thousandths of the em.
    struct Metrics {
        int nAscent = 880;
        int nDescent = -120;
        int nCapHeight = 700;
        int nBox[4] = {0, -120, 1000, 880};  // left, bottom, right, top
    };
    Metrics GetMetrics() const { return m_metrics; }

    // A subset holding the glyphs (and .notdef, glyph 0) and the components
    // of composite ones, with only the tables a PDF viewer reads of an
    // embedded TrueType font (outlines, metrics, hinting, names; no layout,
    // vertical metrics or cmap): the font file bytes and, for each glyph,
    // its number in the subset. shouldStop, when given, is asked before the
    // subset begins, once its plan is made and, while the font is prepared
    // for subsets, at every table read: true ends the work, and Subset
    // returns false with nothing made. Throws a CFontException pointer
    // (Unsupported) when HarfBuzz cannot subset the font or the subset would
    // be larger than the file, a CMemoryException pointer when memory runs
    // out.
    bool Subset(const std::vector<unsigned>& glyphs, std::vector<unsigned char>& fontFile,
                std::unordered_map<unsigned, unsigned>& newGlyphs,
                const std::function<bool()>& shouldStop = nullptr) const;

    // Whether the font is prepared for subsets (for the tests).
    bool IsPrepared() const
    {
        std::lock_guard<std::mutex> lock(m_prepareMutex);
        return m_pPrepared != nullptr;
    }

    // Where a table lies in the file.
    struct Table {
        uint32_t nTag;
        uint32_t nOffset;
        uint32_t nLength;
    };

private:
    // The table's bytes in the file (an empty blob for a table the font has
    // not).
    hb_blob_t* ReadTable(uint32_t nTag) const;
    const Table* FindTable(uint32_t nTag) const;
    // Reads the table directory of face nIndex into m_tables.
    void ReadDirectory(unsigned nIndex);
    // Refuse (NotFont) a font whose tables overlap, whose glyphs do, or
    // whose character map has segments out of order.
    void CheckTables() const;
    void CheckGlyphLocations() const;
    void CheckCharacterMaps() const;
    static hb_blob_t* LayoutTable(hb_face_t* pFace, uint32_t nTag, void* pUserData);
    std::string ReadPostScriptName() const;
    Metrics ReadMetrics() const;
    // The tables a subset is made of (see the .cpp).
    static hb_blob_t* SourceTable(hb_face_t* pFace, uint32_t nTag, void* pUserData);
    // A reference to the face prepared for subsets, made now at the font's
    // second subset; null before, or when HarfBuzz cannot prepare the font,
    // or when shouldStop said to stop while it was prepared (bStopped).
    hb_face_t* PreparedFace(const std::function<bool()>& shouldStop, bool& bStopped) const;

    std::string m_strPath;
    FileStamp m_stamp;
    // The whole file, mapped or read.
    hb_blob_t* m_pFile = nullptr;
    std::vector<Table> m_tables;
    // The face without outlines, for characters, layout, names and metrics.
    hb_face_t* m_pFace = nullptr;
    hb_font_t* m_pFont = nullptr;
    std::string m_strPostScriptName;
    Metrics m_metrics;
    // The face prepared for subsets, and what decides when it is made.
    mutable std::mutex m_prepareMutex;
    mutable hb_face_t* m_pPrepared = nullptr;
    mutable unsigned m_nSubsets = 0;
    mutable bool m_bCannotPrepare = false;
};

#endif
