// CFontEmbedder: embeds subsets of TrueType fonts for the Gothic and the
// Mincho face of one write.
//
// Made before anything is written, it gets both fonts (named files, or
// found through fontconfig: IPAGothic and IPAMincho, the fixed-pitch IPA
// fonts) from the process's store (CFontStore), which reads a file with its
// table directory and character map on first use and again when it
// changed, so that a missing or unusable font fails the write at once. While
// the records draw, the string items tell it the text shown in each font
// (NoteText); before saving, Finish subsets each face to the glyphs used and
// turns libharu's fonts into embedded ones (HPdfEmbeddedFonts). Layout is
// libharu's as without embedding: the fonts should be fixed-pitch, half-width
// glyphs half an em wide and full-width glyphs one em, or their glyphs keep
// their places but not their look.
#ifndef VELLPDF_RENDER_CFONTEMBEDDER_H
#define VELLPDF_RENDER_CFONTEMBEDDER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hpdf/HPdfDoc.h"
#include "hpdf/HPdfFont.h"

class CTrueTypeFont;
class CWriteObserver;

class CFontEmbedder {
public:
    // The families found through fontconfig for a face without a file.
    static constexpr const char* kGothicFamily = "IPAGothic";
    static constexpr const char* kMinchoFamily = "IPAMincho";

    // Opens the font of each face: the file named, or for an empty name the
    // family's file as fontconfig knows it. Throws a CFontException pointer
    // (see CTrueTypeFont, CFontLocator; Unsupported for a libharu other than
    // 2.3.0).
    CFontEmbedder(const std::string& strGothicFile, const std::string& strMinchoFile);
    ~CFontEmbedder();
    CFontEmbedder(const CFontEmbedder&) = delete;
    CFontEmbedder& operator=(const CFontEmbedder&) = delete;

    // After libharu's Japanese encodings are enabled, before any text is
    // drawn: the encodings write CIDs from now on.
    void Begin(HPdfDoc& doc);
    // The text is shown in the font (one of libharu's Japanese fonts).
    void NoteText(HPdfFont font, std::string_view text);
    // Before saving: embeds the glyphs noted in each font. The observer, when
    // given, is asked while each font is subset whether to stop: its true
    // throws WriteStopped.
    void Finish(HPdfDoc& doc, CWriteObserver* pObserver = nullptr);

private:
    struct FontUse;
    FontUse& UseOf(HPdfFont font);
    void EmbedFace(HPdfDoc& doc, const CTrueTypeFont& font, bool bGothic, CWriteObserver* pObserver);

    std::shared_ptr<const CTrueTypeFont> m_pGothic;
    std::shared_ptr<const CTrueTypeFont> m_pMincho;
    std::vector<std::unique_ptr<FontUse>> m_uses;
    std::vector<uint16_t> m_codes;
};

#endif
