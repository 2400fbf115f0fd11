#include "render/CFontEmbedder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include "fonts/CCp932Unicode.h"
#include "fonts/CFontStore.h"
#include "fonts/CTrueTypeFont.h"
#include "fonts/FontFault.h"
#include "hpdf/HPdfEmbeddedFonts.h"
#include "hpdf/HPdfErrorHandler.h"
#include "render/CWriteObserver.h"
#include "render/StringFonts.h"

namespace {

// Six capital letters from the face and its glyphs, so that the same text in
// the same font gets the same tag (and the same PDF) every time.
std::string SubsetTag(const std::string& strPath, const std::vector<unsigned>& glyphs)
{
    uint64_t nHash = 1469598103934665603ull;
    auto Mix = [&nHash](uint64_t n) {
        nHash ^= n;
        nHash *= 1099511628211ull;
    };
    for (char c : strPath)
        Mix(static_cast<unsigned char>(c));
    for (unsigned n : glyphs)
        Mix(n);
    std::string strTag;
    for (int i = 0; i < 6; ++i) {
        strTag += static_cast<char>('A' + nHash % 26);
        nHash /= 26;
    }
    return strTag;
}

// The character whose glyph shows a code: its own, but for the byte 0x5C,
// which Japanese fonts draw as the yen sign (and libharu's CMap maps to the
// CID of the yen sign, which viewers draw without embedding); its text stays
// CP932's backslash.
uint32_t DrawnCharacter(uint16_t nCode, uint32_t nUnicode, const CTrueTypeFont& font)
{
    return nCode == 0x5C && font.NominalGlyph(0x00A5) ? 0x00A5 : nUnicode;
}

// A /ToUnicode CMap from two-byte codes to their characters.
std::string ToUnicodeCMap(const std::map<uint16_t, uint32_t>& characters)
{
    std::string strCMap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    char szLine[64];
    std::size_t nInBlock = 0;
    std::size_t nLeft = characters.size();
    for (const auto& [nCode, nUnicode] : characters) {
        if (nInBlock == 0) {
            // A block holds at most 100 entries.
            std::snprintf(szLine, sizeof szLine, "%zu beginbfchar\n", std::min<std::size_t>(nLeft, 100));
            strCMap += szLine;
        }
        if (nUnicode > 0xFFFF) {
            const uint32_t n = nUnicode - 0x10000;
            std::snprintf(szLine, sizeof szLine, "<%04X> <%04X%04X>\n", nCode, 0xD800 + (n >> 10),
                          0xDC00 + (n & 0x3FF));
        } else {
            std::snprintf(szLine, sizeof szLine, "<%04X> <%04X>\n", nCode, nUnicode);
        }
        strCMap += szLine;
        --nLeft;
        if (++nInBlock == 100 || nLeft == 0) {
            strCMap += "endbfchar\n";
            nInBlock = 0;
        }
    }
    strCMap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return strCMap;
}

}  // namespace

// The codes shown in one of libharu's fonts, one bit each.
struct CFontEmbedder::FontUse {
    HPdfFont font;
    bool bGothic = false;
    std::vector<uint64_t> bits = std::vector<uint64_t>(65536 / 64);
};

CFontEmbedder::CFontEmbedder(const std::string& strGothicFile, const std::string& strMinchoFile)
{
    if (!HPdfEmbeddedFonts::IsSupported())
        throw new CFontException(FontFault::Unsupported, "embedding fonts needs libharu 2.3.0");
    // The process's fonts (CFontStore): read by the first write that needs
    // them, and again when their files change.
    const std::vector<CFontStore::Font> fonts =
        CFontStore::Open({{strGothicFile, kGothicFamily}, {strMinchoFile, kMinchoFamily}});
    m_pGothic = fonts[0];
    m_pMincho = fonts[1];
}

CFontEmbedder::~CFontEmbedder() = default;

void CFontEmbedder::Begin(HPdfDoc& doc)
{
    m_uses.clear();
    HPdfEmbeddedFonts::WriteCids(doc, kEncodingHorizontal);
    HPdfEmbeddedFonts::WriteCids(doc, kEncodingVertical);
}

CFontEmbedder::FontUse& CFontEmbedder::UseOf(HPdfFont font)
{
    for (const std::unique_ptr<FontUse>& pUse : m_uses) {
        if (pUse->font.GetHandle() == font.GetHandle())
            return *pUse;
    }
    auto pUse = std::make_unique<FontUse>();
    pUse->font = font;
    const char* pszName = font.GetFontName();
    pUse->bGothic = pszName && std::strcmp(pszName, kFontGothic) == 0;
    m_uses.push_back(std::move(pUse));
    return *m_uses.back();
}

void CFontEmbedder::NoteText(HPdfFont font, std::string_view text)
{
    FontUse& use = UseOf(font);
    m_codes.clear();
    HPdfEmbeddedFonts::ReadCodes(font, text.data(), text.size(), m_codes);
    for (uint16_t nCode : m_codes)
        use.bits[nCode >> 6] |= uint64_t(1) << (nCode & 63);
}

void CFontEmbedder::Finish(HPdfDoc& doc, CWriteObserver* pObserver)
{
    EmbedFace(doc, *m_pGothic, true, pObserver);
    EmbedFace(doc, *m_pMincho, false, pObserver);
}

void CFontEmbedder::EmbedFace(HPdfDoc& doc, const CTrueTypeFont& font, bool bGothic, CWriteObserver* pObserver)
{
    // Per font of the face: each CID shown, its glyph in the full font and
    // its character (the first code met of those that share the CID).
    struct FontGlyphs {
        HPdfFont pdfFont;
        std::map<uint16_t, unsigned> glyphs;
        std::map<uint16_t, uint32_t> characters;
    };
    std::vector<FontGlyphs> fonts;
    std::vector<unsigned> allGlyphs;
    for (const std::unique_ptr<FontUse>& pUse : m_uses) {
        if (pUse->bGothic != bGothic)
            continue;
        FontGlyphs entry{pUse->font, {}, {}};
        const bool bVertical = HPdfEmbeddedFonts::IsVertical(pUse->font);
        for (unsigned nWord = 0; nWord < pUse->bits.size(); ++nWord) {
            for (uint64_t nBits = pUse->bits[nWord]; nBits; nBits &= nBits - 1) {
                const auto nCode = static_cast<uint16_t>(nWord * 64 + static_cast<unsigned>(__builtin_ctzll(nBits)));
                const uint16_t nCid = HPdfEmbeddedFonts::ToCid(pUse->font, nCode);
                // CID 0 is .notdef, glyph 0, in every font.
                if (nCid == 0 || entry.glyphs.count(nCid))
                    continue;
                const uint32_t nUnicode = CCp932Unicode::ToUnicode(nCode);
                const uint32_t nDrawn = DrawnCharacter(nCode, nUnicode, font);
                const unsigned nGlyph = nDrawn == 0 ? 0
                                        : bVertical ? font.VerticalGlyph(nDrawn)
                                                    : font.NominalGlyph(nDrawn);
                entry.glyphs[nCid] = nGlyph;
                if (nUnicode != 0)
                    entry.characters[nCid] = nUnicode;
                allGlyphs.push_back(nGlyph);
            }
        }
        fonts.push_back(std::move(entry));
    }
    if (fonts.empty())
        return;
    std::sort(allGlyphs.begin(), allGlyphs.end());
    allGlyphs.erase(std::unique(allGlyphs.begin(), allGlyphs.end()), allGlyphs.end());

    std::vector<unsigned char> fontFile;
    std::unordered_map<unsigned, unsigned> newGlyphs;
    std::function<bool()> shouldStop;
    if (pObserver)
        shouldStop = [pObserver] { return pObserver->ShouldStop(); };
    if (!font.Subset(allGlyphs, fontFile, newGlyphs, shouldStop))
        throw WriteStopped();
    const HPdfFontFile pdfFontFile = HPdfEmbeddedFonts::AddFontFile(doc, fontFile);

    const CTrueTypeFont::Metrics metrics = font.GetMetrics();
    HPdfEmbeddedFonts::Descriptor descriptor;
    descriptor.strBaseFont = SubsetTag(font.GetPath(), allGlyphs) + "+" + font.PostScriptName();
    descriptor.nAscent = metrics.nAscent;
    descriptor.nDescent = metrics.nDescent;
    descriptor.nCapHeight = metrics.nCapHeight;
    std::copy(std::begin(metrics.nBox), std::end(metrics.nBox), descriptor.nBox);

    for (const FontGlyphs& entry : fonts) {
        const uint16_t nLastCid = entry.glyphs.empty() ? 0 : entry.glyphs.rbegin()->first;
        std::vector<unsigned char> cidToGid(2 * (static_cast<std::size_t>(nLastCid) + 1), 0);
        for (const auto& [nCid, nGlyph] : entry.glyphs) {
            const unsigned nNew = newGlyphs[nGlyph];
            cidToGid[2 * nCid] = static_cast<unsigned char>(nNew >> 8);
            cidToGid[2 * nCid + 1] = static_cast<unsigned char>(nNew & 0xFF);
        }
        HPdfEmbeddedFonts::Embed(doc, entry.pdfFont, pdfFontFile, descriptor, cidToGid,
                                 ToUnicodeCMap(entry.characters));
    }
}
