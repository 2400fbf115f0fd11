// Text widths of CID-keyed Type0 fonts from a table of each font's own.
//
// Relies on these structures of libharu 2.3.0, as its installed headers
// declare them and its hpdf_font_cid.c uses them, and on nothing else:
//   - HPDF_Dict_Rec (hpdf_objects.h): the font is a dictionary whose attr is
//     its HPDF_FontAttr_Rec.
//   - HPDF_FontAttr_Rec (hpdf_font.h): type HPDF_FONT_TYPE0_CID; the width
//     function text_width_fn, through which HPDF_Font_TextWidth (and so
//     HPDF_Page_TextWidth, ShowText and TextOut) measures; fontdef and
//     encoder. The members widths and used serve single-byte fonts only: a
//     Type0 font never reads, writes or frees them, so used carries the
//     font's table here.
//   - HPDF_FontDef_Rec (hpdf_fontdef.h): type HPDF_FONTDEF_TYPE_CID.
//   - HPDF_Encoder_Rec and HPDF_CMapEncoderAttr_Rec (hpdf_encoder.h): type
//     HPDF_ENCODER_TYPE_DOUBLE_BYTE; is_lead_byte_fn and is_trial_byte_fn,
//     which classify each byte on its own.
// and on what the Type0 width function of 2.3.0 answers, which the table
// function below reproduces:
//   - bytes are read left to right; after a lead byte the next byte is a
//     trail byte if is_trial_byte_fn says so, otherwise it is a byte of its
//     own (and the byte after it is read afresh);
//   - a lead byte is one character whose code is the lead byte and the next
//     byte, even past the end (the terminating NUL); any other byte that is
//     not a trail byte is one character with its own value as code; a
//     character's width depends on its code only (horizontal: the width of
//     the code's CID, vertical: the font's DW2), and a trail byte adds none;
//   - the code of each byte read (a trail byte's own value) that is 0x00,
//     0x09, 0x0A, 0x0C, 0x0D or 0x20 adds a space and a word;
//   - one word more unless the last byte read is one of these (so none for
//     an empty text);
//   - the widths add up in an unsigned int, wrapping.
// The widths come from libharu's function itself: a code's width is what it
// answers for a text of that one character. Before a font gets the table
// function, both functions measure probe texts, and any difference leaves
// libharu's function in place.
#include "hpdf/HPdfFastWidths.h"

#include <hpdf_encoder.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_objects.h>
#include <hpdf_version.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

namespace {

std::atomic<int> g_nDisabled(0);

}  // namespace

HPdfFastWidths::DisabledForTesting::DisabledForTesting()
{
    g_nDisabled.fetch_add(1);
}

HPdfFastWidths::DisabledForTesting::~DisabledForTesting()
{
    g_nDisabled.fetch_sub(1);
}

#if HPDF_VERSION_ID == 20300

namespace {

const unsigned kLead = 1;
const unsigned kTrail = 2;
const unsigned kWhite = 4;

bool IsWhite(unsigned n)
{
    return n == 0x00 || n == 0x09 || n == 0x0A || n == 0x0C || n == 0x0D || n == 0x20;
}

HPDF_FontAttr FontAttr(HPDF_Font hFont)
{
    return static_cast<HPDF_FontAttr>(hFont->attr);
}

// Marks a width not asked of libharu yet. libharu's widths are 16-bit
// values, so this one is never a width; were it one, it would only be asked
// again each time.
const uint32_t kUnmeasured = 0x80000000u;

}  // namespace

struct HPdfFastWidths::Table {
    HPDF_Font hFont = nullptr;
    HPDF_Font_TextWidths_Func pfnLibharu = nullptr;
    uint8_t nClass[256] = {};
    // Some lead byte, for measuring bytes that follow one.
    HPDF_BYTE nSomeLead = 0;
    // The width of each byte read as a character of its own (never asked
    // for bytes that are both lead and trail bytes: never read so).
    uint32_t nSingle[256];
    // For each lead byte, the widths of its codes by the byte after it.
    uint32_t* pRow[256] = {};
    std::unique_ptr<uint32_t[]> pRows;

    Table() { std::fill(std::begin(nSingle), std::end(nSingle), kUnmeasured); }

    uint32_t Single(HPDF_BYTE b)
    {
        const uint32_t w = nSingle[b];
        return w != kUnmeasured ? w : MeasureSingle(b);
    }

    uint32_t Double(HPDF_BYTE nLead, HPDF_BYTE nSecond)
    {
        const uint32_t w = pRow[nLead][nSecond];
        return w != kUnmeasured ? w : MeasureDouble(nLead, nSecond);
    }

    // libharu's width of the one character of a lead byte and the byte
    // after it.
    uint32_t MeasureDouble(HPDF_BYTE nLead, HPDF_BYTE nSecond)
    {
        const HPDF_BYTE text[3] = {nLead, nSecond, 0};
        return pRow[nLead][nSecond] = pfnLibharu(hFont, text, 1).width;
    }

    uint32_t MeasureSingle(HPDF_BYTE b)
    {
        uint32_t w;
        if (!(nClass[b] & kLead)) {
            const HPDF_BYTE text[2] = {b, 0};
            w = pfnLibharu(hFont, text, 1).width;
        } else {
            // A lead byte met on its own only after another lead byte: the
            // two characters' width less the first one's.
            const HPDF_BYTE text[3] = {nSomeLead, b, 0};
            w = pfnLibharu(hFont, text, 2).width - Double(nSomeLead, b);
        }
        return nSingle[b] = w;
    }

    HPDF_TextWidth Measure(const HPDF_BYTE* pText, HPDF_UINT nLen)
    {
        HPDF_TextWidth tw = {0, 0, 0, 0};
        HPDF_BYTE b = 0;
        HPDF_UINT i = 0;
        while (i < nLen) {
            b = pText[i++];
            uint8_t nClassB = nClass[b];
            if (nClassB & kLead) {
                const HPDF_BYTE nSecond = pText[i];
                tw.width += Double(b, nSecond);
                ++tw.numchars;
                if (b == 0 && (nClass[nSecond] & kWhite)) {
                    ++tw.numwords;
                    ++tw.numspace;
                }
                if (i == nLen)
                    break;
                b = pText[i++];
                nClassB = nClass[b];
                if (!(nClassB & kTrail)) {
                    // Not a trail byte: a character of its own.
                    tw.width += Single(b);
                    ++tw.numchars;
                }
            } else {
                tw.width += Single(b);
                ++tw.numchars;
            }
            if (nClassB & kWhite) {
                ++tw.numwords;
                ++tw.numspace;
            }
        }
        if (!(nClass[b] & kWhite))
            ++tw.numwords;
        return tw;
    }
};

namespace {

HPDF_TextWidth TableTextWidth(HPDF_Font hFont, const HPDF_BYTE* pText, HPDF_UINT nLen)
{
    return reinterpret_cast<HPdfFastWidths::Table*>(FontAttr(hFont)->used)->Measure(pText, nLen);
}

bool SameWidth(const HPDF_TextWidth& a, const HPDF_TextWidth& b)
{
    return a.numchars == b.numchars && a.numwords == b.numwords && a.width == b.width && a.numspace == b.numspace;
}

// Texts on which both functions must agree: white space, lead bytes (the
// first, a middle and the last) at the end and before trail bytes, other
// lead bytes and bytes of their own, and short mixes of all of them.
bool ProbesAgree(HPdfFastWidths::Table& table)
{
    const uint8_t* nClass = table.nClass;
    std::string leads;
    for (unsigned n = 0; n < 256; ++n) {
        if (nClass[n] & kLead)
            leads += static_cast<char>(n);
    }
    std::string alphabet("\x00\x09\x0A\x0C\x0D\x20"
                         "A~",
                         8);
    if (!leads.empty()) {
        alphabet += leads.front();
        alphabet += leads[leads.size() / 2];
        alphabet += leads.back();
    }
    // A byte of each kind the encoding has: trail bytes that are no lead
    // bytes, lead bytes that are no trail bytes, both, and neither.
    for (unsigned nWanted : {kTrail, kLead, kLead | kTrail, 0u}) {
        for (unsigned n = 0x7F; n < 0x17F; ++n) {
            if ((nClass[n & 0xFF] & (kLead | kTrail)) == nWanted) {
                alphabet += static_cast<char>(n & 0xFF);
                break;
            }
        }
    }

    std::vector<std::string> probes = {
        std::string(), std::string("\x20", 1),         std::string("\x00", 1), "A", "A B", "AB ",
        " AB",         std::string("\t\n\f\r \x00", 6)};
    for (char c : alphabet) {
        probes.push_back(std::string("A") + c);
        for (char d : alphabet)
            probes.push_back(std::string(1, c) + d);
    }
    uint32_t nSeed = 0x2545F491u;
    for (int k = 0; k < 24; ++k) {
        nSeed = nSeed * 1103515245u + 12345u;
        std::string s;
        for (unsigned nLen = (nSeed >> 16) % 13; nLen > 0; --nLen) {
            nSeed = nSeed * 1103515245u + 12345u;
            s += alphabet[(nSeed >> 16) % alphabet.size()];
        }
        probes.push_back(s);
    }

    for (const std::string& probe : probes) {
        // std::string keeps a NUL after its bytes: both functions may read
        // one byte past the length.
        const HPDF_BYTE* p = reinterpret_cast<const HPDF_BYTE*>(probe.c_str());
        const HPDF_UINT nLen = static_cast<HPDF_UINT>(probe.size());
        if (!SameWidth(table.pfnLibharu(table.hFont, p, nLen), table.Measure(p, nLen)))
            return false;
    }
    return true;
}

bool IsCidType0Font(HPDF_Font hFont)
{
    if (!hFont || (hFont->header.obj_class & HPDF_OCLASS_ANY) != HPDF_OCLASS_DICT ||
        !(hFont->header.obj_class & HPDF_OSUBCLASS_FONT))
        return false;
    const HPDF_FontAttr pAttr = FontAttr(hFont);
    if (!pAttr || pAttr->type != HPDF_FONT_TYPE0_CID || !pAttr->text_width_fn)
        return false;
    if (!pAttr->fontdef || pAttr->fontdef->type != HPDF_FONTDEF_TYPE_CID)
        return false;
    const HPDF_Encoder hEncoder = pAttr->encoder;
    if (!hEncoder || hEncoder->type != HPDF_ENCODER_TYPE_DOUBLE_BYTE || !hEncoder->attr)
        return false;
    const HPDF_CMapEncoderAttr pEncoderAttr = static_cast<HPDF_CMapEncoderAttr>(hEncoder->attr);
    return pEncoderAttr->is_lead_byte_fn && pEncoderAttr->is_trial_byte_fn;
}

}  // namespace

HPdfFastWidths::HPdfFastWidths() = default;

HPdfFastWidths::~HPdfFastWidths()
{
    for (const std::unique_ptr<Table>& pTable : m_tables) {
        HPDF_FontAttr pAttr = FontAttr(pTable->hFont);
        pAttr->text_width_fn = pTable->pfnLibharu;
        pAttr->used = nullptr;
    }
}

bool HPdfFastWidths::Install(HPDF_Font hFont)
{
    if (g_nDisabled.load() != 0 || std::strcmp(HPDF_GetVersion(), "2.3.0") != 0 || !IsCidType0Font(hFont))
        return false;
    HPDF_FontAttr pAttr = FontAttr(hFont);
    if (pAttr->text_width_fn == TableTextWidth)
        return true;
    if (pAttr->used || pAttr->widths)
        return false;
    try {
        std::unique_ptr<Table> pTable(new Table());
        Table& table = *pTable;
        table.hFont = hFont;
        table.pfnLibharu = pAttr->text_width_fn;

        const HPDF_Encoder hEncoder = pAttr->encoder;
        const HPDF_CMapEncoderAttr pEncoderAttr = static_cast<HPDF_CMapEncoderAttr>(hEncoder->attr);
        unsigned nLeads = 0;
        for (unsigned n = 0; n < 256; ++n) {
            const HPDF_BYTE b = static_cast<HPDF_BYTE>(n);
            uint8_t nClass = 0;
            if (pEncoderAttr->is_lead_byte_fn(hEncoder, b)) {
                nClass |= kLead;
                if (nLeads++ == 0)
                    table.nSomeLead = b;
            }
            if (pEncoderAttr->is_trial_byte_fn(hEncoder, b))
                nClass |= kTrail;
            if (IsWhite(n))
                nClass |= kWhite;
            table.nClass[n] = nClass;
        }
        if (nLeads == 0)
            return false;
        const std::size_t nRowWidths = static_cast<std::size_t>(nLeads) * 256;
        table.pRows.reset(new uint32_t[nRowWidths]);
        std::fill(table.pRows.get(), table.pRows.get() + nRowWidths, kUnmeasured);
        uint32_t* pRow = table.pRows.get();
        for (unsigned n = 0; n < 256; ++n) {
            if (table.nClass[n] & kLead) {
                table.pRow[n] = pRow;
                pRow += 256;
            }
        }

        if (!ProbesAgree(table))
            return false;
        m_tables.push_back(std::move(pTable));
    } catch (const std::bad_alloc&) {
        return false;
    }
    pAttr->used = reinterpret_cast<HPDF_BYTE*>(m_tables.back().get());
    pAttr->text_width_fn = TableTextWidth;
    return true;
}

#else  // another libharu: its structures are not known to match

struct HPdfFastWidths::Table {};

HPdfFastWidths::HPdfFastWidths() = default;
HPdfFastWidths::~HPdfFastWidths() = default;

bool HPdfFastWidths::Install(HPDF_Font)
{
    return false;
}

#endif
