// HPdfEmbeddedFonts: turns libharu's CID-keyed Japanese Type0 fonts of one
// document into embedded TrueType fonts with Identity encodings.
//
// libharu lays the text out as always, with its own font definitions and
// its CP932 CMap encoders (90ms-RKSJ-H/-V), so widths and positions stay
// what they are without embedding. Two things change:
//   - WriteCids: the encoder writes each character shown as its CID, two
//     bytes, instead of its CP932 bytes; the shown strings are then the
//     codes of an Identity-H/-V font, which every reader decodes alike;
//   - Embed: before saving, the font's dictionaries are rewritten into a
//     Type0 font with Identity encoding, /ToUnicode and a CIDFontType2
//     descendant whose CIDToGIDMap leads each CID to a glyph of an embedded
//     TrueType subset (FontFile2). libharu's widths (W, DW, DW2) stay.
// libharu 2.3.0 has no call for either: both rely on its internal
// structures (see the .cpp) and are refused for any other version.
#ifndef VELLPDF_HPDF_HPDFEMBEDDEDFONTS_H
#define VELLPDF_HPDF_HPDFEMBEDDEDFONTS_H

#include <hpdf.h>

#include "hpdf/HPdfDoc.h"
#include "hpdf/HPdfFont.h"
#include "hpdf/HPdfHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A font file stream of a document (AddFontFile).
class HPdfFontFile : public HPdfHandle<HPDF_Dict> {
public:
    using HPdfHandle::HPdfHandle;
};

class HPdfEmbeddedFonts {
public:
    // True when the libharu compiled against and the one loaded are the
    // version whose structures the embedding relies on.
    static bool IsSupported();

    // The encoder of that name (after HPDF_UseJPEncodings) writes the CIDs
    // of the characters shown in its fonts from now on. Throws an
    // HPdfException pointer on libharu's failure.
    static void WriteCids(HPdfDoc& doc, const char* pszEncodingName);

    // Appends the code of each character of the text as libharu's Type0 font
    // reads it (a byte, or a lead byte and the byte after it) to codes: the
    // characters whose CIDs WriteCids writes.
    static void ReadCodes(HPdfFont font, const char* pText, std::size_t nLength, std::vector<uint16_t>& codes);

    // The CID of a code in the font's encoding, and whether the font writes
    // vertically.
    static uint16_t ToCid(HPdfFont font, uint16_t nCode);
    static bool IsVertical(HPdfFont font);

    // What the font descriptor says of the embedded font.
    struct Descriptor {
        std::string strBaseFont;  // "ABCDEF+IPAGothic"
        int nAscent;
        int nDescent;
        int nCapHeight;
        int nBox[4];
    };

    // A FontFile2 stream of the document holding the TrueType font file;
    // several fonts may share it.
    static HPdfFontFile AddFontFile(HPdfDoc& doc, const std::vector<unsigned char>& fontFile);

    // Rewrites the font (a Type0 font of libharu's Japanese fonts) into the
    // embedded font: cidToGid holds two bytes per CID from 0 (the glyph in
    // the font file), toUnicode the text of the /ToUnicode CMap.
    static void Embed(HPdfDoc& doc, HPdfFont font, HPdfFontFile fontFile, const Descriptor& descriptor,
                      const std::vector<unsigned char>& cidToGid, const std::string& toUnicode);
};

#endif
