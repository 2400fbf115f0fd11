// What the layouts of ◆String share: libharu's fonts of the two faces, the
// encodings of the two directions and the shade of text.
#ifndef VELLPDF_RENDER_STRINGFONTS_H
#define VELLPDF_RENDER_STRINGFONTS_H

// The Gothic and the Mincho face.
constexpr const char* kFontGothic = "MS-Gothic";
constexpr const char* kFontMincho = "MS-Mincho";

// Lines use the face's horizontal encoding, columns its vertical one.
constexpr const char* kEncodingHorizontal = "90ms-RKSJ-H";
constexpr const char* kEncodingVertical = "90ms-RKSJ-V";

// Text is filled in its colour (black in monochrome mode) at full shade.
constexpr float kTextShade = 100.0f;

#endif
