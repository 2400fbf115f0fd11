// CPdfItemString: the ◆String record, one run of CP932 text on a page.
//
//   ◆String <tab> face name <tab> character set <tab> pitch keyword <tab>
//   size <tab> quality <tab> height % <tab> width % <tab> direction <tab>
//   character pitch <tab> colour <tab> x <tab> y <tab> text
//
// Fields as RecordSchemas::kString declares them: the face name runs up to
// its tab (blanks included), fields 3 to 13 are tokens. The text is the
// fourteenth tab-separated field exactly as written, of at least 1 byte; each
// of its runs (only double-byte or only single-byte characters, which a
// horizontal line shows one call at a time) holds at most 65,535 bytes
// (libharu's limit for one call, kMaxTextBytes), in either direction. The
// line must split into exactly fourteen fields. Size, character pitch, x and y are hundredths
// of a millimetre, stored as points.
//
// "PRN_HORIZONTAL" writes one line of text with character spacing from the
// pitch; any other direction writes a column, character by character, in
// the face's vertical encoding, with single-byte characters turned a
// quarter clockwise and shown in its horizontal encoding, so that they read
// down the column.
//
// CPdfItemString.cpp reads the record and keeps its fields;
// CPdfItemStringHorizontal.cpp and CPdfItemStringVertical.cpp hold the two
// layouts, TextRuns.h the runs of text both walk.
#ifndef VELLPDF_RENDER_CPDFITEMSTRING_H
#define VELLPDF_RENDER_CPDFITEMSTRING_H

#include <cstdint>
#include <string_view>

#include <vellpdf/CArray.h>
#include <vellpdf/CString.h>

#include "hpdf/HPdfFont.h"
#include "render/CPdfItem.h"
#include "render/RecordSchema.h"

class CPdfItemString : public CPdfItem {
    VELL_DECLARE_DYNAMIC(CPdfItemString)
public:
    // One run of the text: only double-byte or only single-byte characters.
    struct CStrPart {
        int m_bDoubleByte = 0;  // 1 for double-byte characters, 0 for single-byte
        CString m_strText;
    };
    typedef CArray<CStrPart, const CStrPart&> CStrPartArray;

    CPdfItemString();
    ~CPdfItemString() override;

    // Chooses font and encoding by face name and direction, then draws the
    // text horizontally or vertically on the context's page.
    void Draw(DrawContext& context) override;
    // Takes the record's values; nothing is stored from a refused line.
    int Parse(std::string_view record) override;

    static constexpr const RecordSchema* kSchema = &RecordSchemas::kString;

    // True when text, written as the last field of a record, is read back
    // whole as its text: it holds no tab that starts a character (one would
    // end the field, and the record would have too many) and no run of more
    // than 65,535 bytes. The empty text is read back too, and refused as
    // empty.
    static bool IsWholeTextField(std::string_view text);

    // Empties parts, then fills it with the alternating runs of strText in
    // order. The byte after a lead byte belongs to its character whatever it
    // is. A lead byte that ends the text has no second byte: it is no
    // character and is left out, so nothing is ever read beyond the text.
    static void SplitText(const CString& strText, CStrPartArray& parts);

    // One line from (x, baseline): double-byte runs with twice the spacing of
    // single-byte runs, the spacing being the pitch less half the size.
    void DrawHorizontal(DrawContext& context, HPdfFont font);
    // A column from (x, y) downwards, each character placed by itself; a
    // single-byte character takes one pitch, a double-byte character two.
    // font has the vertical encoding; turned characters take the same face's
    // horizontal one, where the vertical encoding would have put them.
    void DrawVertical(DrawContext& context, HPdfFont font);

    CString GetFaceName() const { return Field(kFaceName); }
    CString GetCharSet() const { return Field(kCharSet); }
    CString GetPitchKeyword() const { return Field(kPitch); }
    float GetSize() const { return m_fSize; }
    CString GetQuality() const { return Field(kQuality); }
    float GetHeightPercent() const { return m_fHeight; }
    float GetWidthPercent() const { return m_fWidth; }
    CString GetDirection() const { return Field(kDirection); }
    float GetCharPitch() const { return m_fCharPitch; }
    int GetColor() const { return m_nColor; }
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    CString GetText() const { return Field(kText); }

private:
    // The texts of the record, in the order they are kept in m_strTexts.
    enum TextField { kFaceName, kCharSet, kPitch, kQuality, kDirection, kText, kTextFields };

    // The libharu font of the face name: Gothic or Mincho.
    const char* FontName() const;

    // The bytes of one of the texts, inside m_strTexts.
    std::string_view View(TextField nField) const;
    CString Field(TextField nField) const;

    // The texts one after the other in one buffer (a ledger has many
    // strings, and one small allocation per record keeps each record cheap
    // to make): face name, character set, pitch keyword, quality and direction
    // (at most kMaxFieldBytes each, their lengths in m_nLengths), then the text. A
    // keyword field that holds one of the common texts is kept as its number
    // in m_nCommon instead (1 and up; 0 when the bytes are in the buffer).
    CString m_strTexts;
    uint8_t m_nLengths[kText] = {};
    uint8_t m_nCommon[kText] = {};
    float m_fSize;
    float m_fHeight;
    float m_fWidth;
    float m_fCharPitch;
    int m_nColor;
    float m_fX;
    float m_fY;
};

#endif
