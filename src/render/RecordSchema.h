// The records of print data, each declared once: its keyword, whether it
// draws on a page, and its fields in order, each with how it is read, its
// byte limit and what it must hold to be read as written. The writer reads
// records by these rows (ReadRecord), its strict reading checks them by
// them (StrictRecordFault), and the object interface writes its lines by
// them (RecordLine), so that the three cannot drift apart. A new record is
// a new row, with its item in the writer's table of items.
#ifndef VELLPDF_RENDER_RECORDSCHEMA_H
#define VELLPDF_RENDER_RECORDSCHEMA_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/RecordKeywords.h"

// How a field is read from the record.
enum class FieldRead : uint8_t {
    // White space is skipped, then the field is the longest run of other
    // bytes; empty fields between two tabs are not seen.
    Token,
    // White space is skipped, then the field runs to the next tab or the end
    // of the record, blanks included. At most one field of a record.
    UpToTab,
    // The last tab-separated field of the record, exactly as written (the
    // text of ◆String, the bookmark title of ■Page); only as the last field.
    Text,
};

// What a field must hold for a strict write to take it as written.
enum class FieldValue : uint8_t {
    Any,         // anything the item accepts: the keyword, a paper name, a file name, a text
    Number,      // a decimal number alone (ReadFloat and the lengths)
    Color,       // an integer alone (ReadInteger) from 0 to 0xFFFFFF
    Shade,       // a decimal number alone from 0 to 100
    LineStyle,   // a keyword of ReadPenStyle
    LineWidth,   // a keyword of ReadPenWidth
    CircleKind,  // PRN_CIRCLE, PRN_CHORD or PRN_ARC
    Face,        // one of the four face names of ◆String
    CharSet,     // 128
    Pitch,       // PRN_FIX_FONT
    Quality,     // PRN_HIGH
    Direction,   // PRN_HORIZONTAL or PRN_VERTICAL
};

// The byte limit of every field read as a token, and of a face name.
constexpr std::size_t kMaxFieldBytes = 63;
// The byte limit of an image file name (MAX_PATH plus a few).
constexpr std::size_t kMaxFileNameBytes = 263;
// The longest text libharu shows in one call or takes as a bookmark title.
// A ◆String text may be longer: each of its runs is held to this. A longer
// ■Page title drops only the bookmark.
constexpr std::size_t kMaxTextBytes = 65535;

struct FieldSchema {
    const char* pszName;  // in English, for diagnostics
    FieldRead read;
    FieldValue value;
    // For a text: whether the record must have it. A record with a required
    // text splits at tabs into exactly its fields; one with an optional text
    // has it only when it splits into exactly its fields.
    bool bRequired;
    std::size_t nMaxBytes;
};

// The rows, in the order of kRecordSchemas.
enum class RecordId : uint8_t { Document, Page, Line, Box, Circle, String, Image };
constexpr int kRecordCount = 7;

struct RecordSchema {
    RecordId id;
    std::string_view keyword;
    // True for the drawing records, which need a page; false for ■Document
    // and ■Page, which make the document and its pages.
    bool bDraws;
    const FieldSchema* pFields;
    int nFields;  // the keyword included, and the text

    // Known from the fields (MakeSchema), for the reading.
    int nUpToTabField;  // the place of the field read up to its tab, or -1
    int nTokenFields;   // the fields before the text: all of them when there is none
    enum class Text : uint8_t { None, Required, Optional } text;
};

constexpr RecordSchema MakeSchema(RecordId id, std::string_view keyword, bool bDraws, const FieldSchema* pFields,
                                  int nFields)
{
    RecordSchema schema = {id, keyword, bDraws, pFields, nFields, -1, nFields, RecordSchema::Text::None};
    for (int i = 0; i < nFields; ++i) {
        if (pFields[i].read == FieldRead::UpToTab)
            schema.nUpToTabField = i;
    }
    if (nFields > 0 && pFields[nFields - 1].read == FieldRead::Text) {
        schema.nTokenFields = nFields - 1;
        schema.text = pFields[nFields - 1].bRequired ? RecordSchema::Text::Required : RecordSchema::Text::Optional;
    }
    return schema;
}

// The most fields a record has: ◆Circle's fifteen.
constexpr int kMostFields = 15;

namespace RecordSchemas {

constexpr FieldSchema Keyword()
{
    return {"keyword", FieldRead::Token, FieldValue::Any, true, kMaxFieldBytes};
}
constexpr FieldSchema Token(const char* pszName, FieldValue value)
{
    return {pszName, FieldRead::Token, value, true, kMaxFieldBytes};
}
constexpr FieldSchema Number(const char* pszName)
{
    return Token(pszName, FieldValue::Number);
}

// The places of the fields, named for the code that reads and writes them.
namespace DocumentField {
enum : int { kKeyword, kPageMode, kCount };
}
namespace PageField {
enum : int { kKeyword, kPaperName, kHeight, kWidth, kTitle, kCount };
}
namespace LineField {
enum : int { kKeyword, kX1, kY1, kX2, kY2, kStyle, kWidth, kColor, kCount };
}
namespace BoxField {
enum : int { kKeyword, kX1, kY1, kX2, kY2, kStyle, kWidth, kFrameColor, kFillColor, kShade, kCount };
}
namespace CircleField {
enum : int {
    kKeyword,
    kStart,
    kEnd,
    kKind,
    kRadiusX,
    kRadiusY,
    kCenterX,
    kCenterY,
    kStyle,
    kWidth,
    kColor,
    kPoint1X,
    kPoint1Y,
    kPoint2X,
    kPoint2Y,
    kCount
};
}
namespace StringField {
enum : int {
    kKeyword,
    kFace,
    kCharSet,
    kPitch,
    kSize,
    kQuality,
    kHeight,
    kWidth,
    kDirection,
    kCharPitch,
    kColor,
    kX,
    kY,
    kText,
    kCount
};
}
namespace ImageField {
enum : int { kKeyword, kFileName, kX, kY, kWidth, kHeight, kCount };
}

//   ■Document <tab> NONE | OUTLINE | THUMBS | FULLSCREEN
constexpr FieldSchema kDocumentFields[DocumentField::kCount] = {
    Keyword(), Token("page mode", FieldValue::Any),  // one of the four, or the record is refused
};
//   ■Page <tab> paper name <tab> height <tab> width [<tab> bookmark title]
constexpr FieldSchema kPageFields[PageField::kCount] = {
    Keyword(),
    Token("paper name", FieldValue::Any),
    Number("height"),
    Number("width"),
    {"bookmark title", FieldRead::Text, FieldValue::Any, false, kMaxTextBytes},
};
//   ◆Line  x1  y1  x2  y2  style  width  colour
constexpr FieldSchema kLineFields[LineField::kCount] = {
    Keyword(),
    Number("x1"),
    Number("y1"),
    Number("x2"),
    Number("y2"),
    Token("line style", FieldValue::LineStyle),
    Token("line width", FieldValue::LineWidth),
    Token("colour", FieldValue::Color),
};
//   ◆Box  x1  y1  x2  y2  style  width  frame colour  fill colour  shade
constexpr FieldSchema kBoxFields[BoxField::kCount] = {
    Keyword(),
    Number("x1"),
    Number("y1"),
    Number("x2"),
    Number("y2"),
    Token("line style", FieldValue::LineStyle),
    Token("line width", FieldValue::LineWidth),
    Token("frame colour", FieldValue::Color),
    Token("fill colour", FieldValue::Color),
    Token("shade", FieldValue::Shade),
};
//   ◆Circle  start  end  kind  rx  ry  cx  cy  style  width  colour
//            p1x  p1y  p2x  p2y
constexpr FieldSchema kCircleFields[CircleField::kCount] = {
    Keyword(),
    Number("start angle"),
    Number("end angle"),
    Token("circle kind", FieldValue::CircleKind),
    Number("radius x"),
    Number("radius y"),
    Number("centre x"),
    Number("centre y"),
    Token("line style", FieldValue::LineStyle),
    Token("line width", FieldValue::LineWidth),
    Token("colour", FieldValue::Color),
    Number("x1"),
    Number("y1"),
    Number("x2"),
    Number("y2"),
};
//   ◆String <tab> face name <tab> character set <tab> pitch keyword <tab>
//   size <tab> quality <tab> height % <tab> width % <tab> direction <tab>
//   character pitch <tab> colour <tab> x <tab> y <tab> text
constexpr FieldSchema kStringFields[StringField::kCount] = {
    Keyword(),
    {"face name", FieldRead::UpToTab, FieldValue::Face, true, kMaxFieldBytes},
    Token("character set", FieldValue::CharSet),
    Token("pitch", FieldValue::Pitch),
    Number("size"),
    Token("quality", FieldValue::Quality),
    Number("height %"),
    Number("width %"),
    Token("direction", FieldValue::Direction),
    Number("character pitch"),
    Token("colour", FieldValue::Color),
    Number("x"),
    Number("y"),
    {"text", FieldRead::Text, FieldValue::Any, true, kMaxTextBytes},
};
//   ◆BMPImage  file name  x  y  width  height
constexpr FieldSchema kImageFields[ImageField::kCount] = {
    Keyword(),       {"image file", FieldRead::UpToTab, FieldValue::Any, true, kMaxFileNameBytes},
    Number("x"),     Number("y"),
    Number("width"), Number("height"),
};

constexpr RecordSchema kDocument =
    MakeSchema(RecordId::Document, RecordKeywords::kDocument, false, kDocumentFields, DocumentField::kCount);
constexpr RecordSchema kPage = MakeSchema(RecordId::Page, RecordKeywords::kPage, false, kPageFields, PageField::kCount);
constexpr RecordSchema kLine = MakeSchema(RecordId::Line, RecordKeywords::kLine, true, kLineFields, LineField::kCount);
constexpr RecordSchema kBox = MakeSchema(RecordId::Box, RecordKeywords::kBox, true, kBoxFields, BoxField::kCount);
constexpr RecordSchema kCircle =
    MakeSchema(RecordId::Circle, RecordKeywords::kCircle, true, kCircleFields, CircleField::kCount);
constexpr RecordSchema kString =
    MakeSchema(RecordId::String, RecordKeywords::kString, true, kStringFields, StringField::kCount);
constexpr RecordSchema kImage =
    MakeSchema(RecordId::Image, RecordKeywords::kImage, true, kImageFields, ImageField::kCount);

}  // namespace RecordSchemas

// Every record, in the order of RecordId.
constexpr const RecordSchema* kRecordSchemas[kRecordCount] = {
    &RecordSchemas::kDocument, &RecordSchemas::kPage,   &RecordSchemas::kLine,  &RecordSchemas::kBox,
    &RecordSchemas::kCircle,   &RecordSchemas::kString, &RecordSchemas::kImage,
};

// The rules the reading relies on, checked for every row.
constexpr bool IsSoundSchema(const RecordSchema& schema, int nPlace)
{
    if (static_cast<int>(schema.id) != nPlace || schema.nFields < 2 || schema.nFields > kMostFields)
        return false;
    // A keyword that the byte after the mark and the length tell apart from
    // most others, and that fits its field.
    if (schema.keyword.size() < 4 || schema.keyword.size() > kMaxFieldBytes ||
        schema.pFields[0].read != FieldRead::Token)
        return false;
    int nUpToTab = 0;
    for (int i = 0; i < schema.nFields; ++i) {
        if (schema.pFields[i].read == FieldRead::UpToTab)
            ++nUpToTab;
        if (schema.pFields[i].read == FieldRead::Text && i != schema.nFields - 1)
            return false;
        if (schema.pFields[i].read != FieldRead::Text && !schema.pFields[i].bRequired)
            return false;
    }
    return nUpToTab <= 1;
}

constexpr bool AreSoundSchemas()
{
    for (int i = 0; i < kRecordCount; ++i) {
        if (!IsSoundSchema(*kRecordSchemas[i], i))
            return false;
    }
    return true;
}
static_assert(AreSoundSchemas(), "a record schema breaks a rule of the reading");

#endif
