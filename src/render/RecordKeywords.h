// The words of print data, in CP932: record keywords, the face names the
// renderer knows, and the PRN_ keywords of the drawing records. One table
// for the code that writes records (the object interface) and the code that
// reads them (the writer, the items, the pens), so that the two cannot
// drift apart.
#ifndef VELLPDF_RENDER_RECORDKEYWORDS_H
#define VELLPDF_RENDER_RECORDKEYWORDS_H

namespace RecordKeywords {

// Record keywords: "■" is 0x81 0xA1, "◆" is 0x81 0x9F.
constexpr const char* kDocument = "\x81\xa1"
                                  "Document";
constexpr const char* kPage = "\x81\xa1"
                              "Page";
constexpr const char* kLine = "\x81\x9f"
                              "Line";
constexpr const char* kBox = "\x81\x9f"
                             "Box";
constexpr const char* kCircle = "\x81\x9f"
                                "Circle";
constexpr const char* kString = "\x81\x9f"
                                "String";
constexpr const char* kImage = "\x81\x9f"
                               "BMPImage";

// Face names of ◆String; a leading "@" asks for the same face set in
// columns.
constexpr const char* kFaceGothic = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";     // ＭＳ ゴシック
constexpr const char* kFaceGothicAt = "@\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // @ＭＳ ゴシック
constexpr const char* kFaceMincho = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";                     // ＭＳ 明朝
constexpr const char* kFaceMinchoAt = "@\x82\x6c\x82\x72 \x96\xbe\x92\xa9";                  // @ＭＳ 明朝

// Line styles.
constexpr const char* kSolid = "PRN_SOLID";
constexpr const char* kNull = "PRN_NULL";
constexpr const char* kDouble = "PRN_DOUBLE";
constexpr const char* kDotSmall = "PRN_DOT_SMALL";
constexpr const char* kDot = "PRN_DOT";
constexpr const char* kDotBig = "PRN_DOT_BIG";

// Line widths.
constexpr const char* kThin = "PRN_THIN";
constexpr const char* kMiddle = "PRN_MIDDLE";
constexpr const char* kThick = "PRN_THICK";

// Kinds of ◆Circle.
constexpr const char* kCircleWhole = "PRN_CIRCLE";
constexpr const char* kCircleChord = "PRN_CHORD";
constexpr const char* kCircleArc = "PRN_ARC";

// Fields of ◆String: the character set the object interface writes, the
// pitch, the quality and the directions.
constexpr const char* kCharSetShiftJis = "128";
constexpr const char* kFixedPitch = "PRN_FIX_FONT";
constexpr const char* kHighQuality = "PRN_HIGH";
constexpr const char* kHorizontal = "PRN_HORIZONTAL";
constexpr const char* kVertical = "PRN_VERTICAL";

}  // namespace RecordKeywords

#endif
