// Embedded TrueType fonts in place of libharu's CID-keyed Japanese fonts.
//
// Relies on these structures of libharu 2.3.0, as its installed headers
// declare them, and on nothing else:
//   - HPDF_Encoder_Rec (hpdf_encoder.h): encode_text_fn, which libharu 2.3.0
//     calls (when set) for the text of every string it writes for a Type0
//     font (InternalWriteText, InternalShowTextNextLine) and for nothing
//     else; what it answers, from malloc, is written between < and > and
//     freed. byte_type_fn with HPDF_Encoder_SetParseText classify bytes as
//     the Type0 width function does (lead, trail, single).
//   - HPDF_CMapEncoderAttr_Rec (hpdf_encoder.h): writing_mode.
//   - HPDF_Doc_Rec (hpdf_doc.h): mmgr and xref, to make new objects.
//   - HPDF_FontAttr_Rec (hpdf_font.h): type HPDF_FONT_TYPE0_CID and encoder.
//   - The dictionaries libharu writes for such a font (hpdf_font_cid.c): a
//     Type0 font with BaseFont, Encoding and DescendantFonts, whose only
//     descendant is a CIDFontType0 dictionary with a FontDescriptor of its
//     own; HPDF_Dict_Add replaces an entry of the same key.
#include "hpdf/HPdfEmbeddedFonts.h"

#include <cstdlib>
#include <cstring>

#include "hpdf/HPdfErrorHandler.h"

#if defined(HPDF_VERSION_ID) && HPDF_VERSION_ID == 20300
#include <hpdf_doc.h>
#include <hpdf_encoder.h>
#include <hpdf_font.h>
#include <hpdf_objects.h>
#define VELLPDF_EMBEDDED_FONTS 1
#endif

#ifdef VELLPDF_EMBEDDED_FONTS

namespace {

HPDF_Encoder EncoderOf(HPDF_Font hFont)
{
    return static_cast<HPDF_FontAttr>(hFont->attr)->encoder;
}

// Calls fn(code) for each character of the text, classified as the Type0
// width function of 2.3.0 does: a lead byte and the byte after it make one
// code, a trail byte none, any other byte its own.
template <typename Fn>
void WalkCodes(HPDF_Encoder pEncoder, const HPDF_BYTE* pText, HPDF_UINT nLength, Fn fn)
{
    HPDF_ParseText_Rec state;
    HPDF_Encoder_SetParseText(pEncoder, &state, pText, nLength);
    for (HPDF_UINT i = 0; i < nLength; ++i) {
        const HPDF_ByteType type = pEncoder->byte_type_fn(pEncoder, &state);
        if (type == HPDF_BYTE_TYPE_TRIAL)
            continue;
        uint16_t nCode = pText[i];
        if (type == HPDF_BYTE_TYPE_LEAD)
            nCode = static_cast<uint16_t>((nCode << 8) | (i + 1 < nLength ? pText[i + 1] : 0));
        fn(nCode);
    }
}

// encode_text_fn: the CIDs of the characters, two bytes each, high first.
char* EncodeCids(HPDF_Encoder pEncoder, const char* pText, HPDF_UINT nLength, HPDF_UINT* pnEncoded)
{
    auto* pOut = static_cast<unsigned char*>(std::malloc(2 * static_cast<std::size_t>(nLength) + 2));
    HPDF_UINT nOut = 0;
    if (pOut) {
        WalkCodes(pEncoder, reinterpret_cast<const HPDF_BYTE*>(pText), nLength, [&](uint16_t nCode) {
            const HPDF_UINT16 nCid = HPDF_CMapEncoder_ToCID(pEncoder, nCode);
            pOut[nOut++] = static_cast<unsigned char>(nCid >> 8);
            pOut[nOut++] = static_cast<unsigned char>(nCid & 0xFF);
        });
    }
    *pnEncoded = nOut;
    return reinterpret_cast<char*>(pOut);
}

// A Flate-compressed stream dictionary of the document with the bytes.
HPDF_Dict NewStream(HPDF_Doc hDoc, const void* pData, std::size_t nLength)
{
    HPDF_Dict hStream = HPDF_DictStream_New(hDoc->mmgr, hDoc->xref);
    HPdfCheck(hStream ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM);
    hStream->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    HPdfCheck(
        HPDF_Stream_Write(hStream->stream, static_cast<const HPDF_BYTE*>(pData), static_cast<HPDF_UINT>(nLength)));
    return hStream;
}

}  // namespace

bool HPdfEmbeddedFonts::IsSupported()
{
    return std::strcmp(HPDF_GetVersion(), HPDF_VERSION_TEXT) == 0;
}

void HPdfEmbeddedFonts::WriteCids(HPdfDoc& doc, const char* pszEncodingName)
{
    HPDF_Encoder pEncoder = HPDF_GetEncoder(doc.GetHandle(), pszEncodingName);
    HPdfCheck(pEncoder ? HPDF_OK : HPDF_INVALID_ENCODER);
    if (pEncoder->type != HPDF_ENCODER_TYPE_DOUBLE_BYTE)
        HPdfCheck(HPDF_INVALID_ENCODER_TYPE);
    pEncoder->encode_text_fn = EncodeCids;
}

void HPdfEmbeddedFonts::ReadCodes(HPdfFont font, const char* pText, std::size_t nLength, std::vector<uint16_t>& codes)
{
    WalkCodes(EncoderOf(font.GetHandle()), reinterpret_cast<const HPDF_BYTE*>(pText), static_cast<HPDF_UINT>(nLength),
              [&](uint16_t nCode) { codes.push_back(nCode); });
}

uint16_t HPdfEmbeddedFonts::ToCid(HPdfFont font, uint16_t nCode)
{
    return HPDF_CMapEncoder_ToCID(EncoderOf(font.GetHandle()), nCode);
}

bool HPdfEmbeddedFonts::IsVertical(HPdfFont font)
{
    const auto* pAttr = static_cast<HPDF_CMapEncoderAttr>(EncoderOf(font.GetHandle())->attr);
    return pAttr->writing_mode == HPDF_WMODE_VERTICAL;
}

HPdfFontFile HPdfEmbeddedFonts::AddFontFile(HPdfDoc& doc, const std::vector<unsigned char>& fontFile)
{
    HPDF_Dict hStream = NewStream(doc.GetHandle(), fontFile.data(), fontFile.size());
    HPdfCheck(HPDF_Dict_AddNumber(hStream, "Length1", static_cast<HPDF_INT32>(fontFile.size())));
    return HPdfFontFile(hStream);
}

void HPdfEmbeddedFonts::Embed(HPdfDoc& doc, HPdfFont font, HPdfFontFile fontFile, const Descriptor& descriptor,
                              const std::vector<unsigned char>& cidToGid, const std::string& toUnicode)
{
    HPDF_Doc hDoc = doc.GetHandle();
    HPDF_Font hFont = font.GetHandle();
    HPDF_Dict hFontFile = fontFile.GetHandle();
    const auto* pAttr = static_cast<HPDF_FontAttr>(hFont->attr);
    if (pAttr->type != HPDF_FONT_TYPE0_CID)
        HPdfCheck(HPDF_INVALID_FONT);
    auto hDescendants = static_cast<HPDF_Array>(HPDF_Dict_GetItem(hFont, "DescendantFonts", HPDF_OCLASS_ARRAY));
    auto hCidFont =
        hDescendants ? static_cast<HPDF_Dict>(HPDF_Array_GetItem(hDescendants, 0, HPDF_OCLASS_DICT)) : nullptr;
    auto hDescriptor =
        hCidFont ? static_cast<HPDF_Dict>(HPDF_Dict_GetItem(hCidFont, "FontDescriptor", HPDF_OCLASS_DICT)) : nullptr;
    if (!hDescriptor)
        HPdfCheck(HPDF_INVALID_FONT);
    const char* pszBaseFont = descriptor.strBaseFont.c_str();

    HPDF_Dict hToUnicode = NewStream(hDoc, toUnicode.data(), toUnicode.size());
    HPDF_Dict hCidToGid = NewStream(hDoc, cidToGid.data(), cidToGid.size());

    HPDF_STATUS nStatus = HPDF_OK;
    nStatus |= HPDF_Dict_AddName(hFont, "BaseFont", pszBaseFont);
    nStatus |= HPDF_Dict_AddName(hFont, "Encoding", IsVertical(font) ? "Identity-V" : "Identity-H");
    nStatus |= HPDF_Dict_Add(hFont, "ToUnicode", hToUnicode);

    nStatus |= HPDF_Dict_AddName(hCidFont, "Subtype", "CIDFontType2");
    nStatus |= HPDF_Dict_AddName(hCidFont, "BaseFont", pszBaseFont);
    nStatus |= HPDF_Dict_Add(hCidFont, "CIDToGIDMap", hCidToGid);

    nStatus |= HPDF_Dict_AddName(hDescriptor, "FontName", pszBaseFont);
    // Symbolic: the glyphs are reached by number, not by a standard
    // character set.
    nStatus |= HPDF_Dict_AddNumber(hDescriptor, "Flags", 4);
    nStatus |= HPDF_Dict_AddNumber(hDescriptor, "Ascent", descriptor.nAscent);
    nStatus |= HPDF_Dict_AddNumber(hDescriptor, "Descent", descriptor.nDescent);
    nStatus |= HPDF_Dict_AddNumber(hDescriptor, "CapHeight", descriptor.nCapHeight);
    const HPDF_Box box = {static_cast<HPDF_REAL>(descriptor.nBox[0]), static_cast<HPDF_REAL>(descriptor.nBox[1]),
                          static_cast<HPDF_REAL>(descriptor.nBox[2]), static_cast<HPDF_REAL>(descriptor.nBox[3])};
    HPDF_Array hBox = HPDF_Box_Array_New(hDoc->mmgr, box);
    nStatus |= hBox ? HPDF_Dict_Add(hDescriptor, "FontBBox", hBox) : HPDF_FAILD_TO_ALLOC_MEM;
    nStatus |= HPDF_Dict_Add(hDescriptor, "FontFile2", hFontFile);
    HPdfCheck(nStatus == HPDF_OK ? HPDF_OK : HPDF_GetError(hDoc) ? HPDF_GetError(hDoc) : HPDF_INVALID_OBJECT);
}

#else

bool HPdfEmbeddedFonts::IsSupported()
{
    return false;
}

void HPdfEmbeddedFonts::WriteCids(HPdfDoc&, const char*)
{
    HPdfCheck(HPDF_INVALID_OPERATION);
}

void HPdfEmbeddedFonts::ReadCodes(HPdfFont, const char*, std::size_t, std::vector<uint16_t>&) {}

uint16_t HPdfEmbeddedFonts::ToCid(HPdfFont, uint16_t)
{
    return 0;
}

bool HPdfEmbeddedFonts::IsVertical(HPdfFont)
{
    return false;
}

HPdfFontFile HPdfEmbeddedFonts::AddFontFile(HPdfDoc&, const std::vector<unsigned char>&)
{
    HPdfCheck(HPDF_INVALID_OPERATION);
    return HPdfFontFile();
}

void HPdfEmbeddedFonts::Embed(HPdfDoc&, HPdfFont, HPdfFontFile, const Descriptor&, const std::vector<unsigned char>&,
                              const std::string&)
{
    HPdfCheck(HPDF_INVALID_OPERATION);
}

#endif
