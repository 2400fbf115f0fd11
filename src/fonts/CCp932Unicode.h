// CCp932Unicode: the Unicode character of a CP932 character code, for the
// /ToUnicode maps of embedded fonts and the texts of the document
// information.
//
// The conversion is iconv's CP932 table, except where that table and the
// JIS one a Japanese reader expects give different characters for the same
// glyph: there the JIS character is taken (as Adobe's Japanese character
// collection and poppler's tables do for these codes):
//   0x815C  U+2014 EM DASH                (CP932: U+2015 HORIZONTAL BAR)
//   0x8160  U+301C WAVE DASH              (CP932: U+FF5E FULLWIDTH TILDE)
//   0x8161  U+2016 DOUBLE VERTICAL LINE   (CP932: U+2225 PARALLEL TO)
//   0x817C  U+2212 MINUS SIGN             (CP932: U+FF0D FULLWIDTH HYPHEN-MINUS)
//
// All instances share one iconv converter, opened at the first use and kept
// for the life of the process, under a lock: glibc loads and unloads its
// CP932 module when converters open and close, and a module kept loaded is
// never unloaded under another thread's iconv_open.
#ifndef VELLPDF_FONTS_CCP932UNICODE_H
#define VELLPDF_FONTS_CCP932UNICODE_H

#include <cstdint>

class CCp932Unicode {
public:
    // The character of a code: a byte (below 0x100) or a lead byte and its
    // trail byte (lead << 8 | trail). 0 for a code CP932 does not define (or
    // when iconv has no CP932 table).
    static uint32_t ToUnicode(uint16_t nCode);
    // The JIS character of a code where iconv's CP932 table differs (the four
    // above), 0 for any other code.
    static uint32_t JisCharacter(uint16_t nCode);
};

#endif
