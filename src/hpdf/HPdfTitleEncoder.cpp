#include "hpdf/HPdfTitleEncoder.h"

#include "fonts/CCp932Unicode.h"

#if defined(HPDF_VERSION_ID) && HPDF_VERSION_ID == 20300
#include <hpdf_encoder.h>
#define VELLPDF_TITLE_ENCODER 1
#endif

#ifdef VELLPDF_TITLE_ENCODER

struct HPdfTitleEncoder::Copy {
    HPDF_Encoder_Rec encoder;
};

namespace {

// to_unicode_fn of the copy: the JIS character where the text of embedded
// fonts has one, libharu's otherwise (from the table the copy shares).
HPDF_UNICODE TitleToUnicode(HPDF_Encoder hEncoder, HPDF_UINT16 nCode)
{
    if (const uint32_t nJis = CCp932Unicode::JisCharacter(nCode))
        return static_cast<HPDF_UNICODE>(nJis);
    return HPDF_CMapEncoder_ToUnicode(hEncoder, nCode);
}

}  // namespace

HPdfTitleEncoder::HPdfTitleEncoder(HPDF_Encoder hEncoder) : m_hEncoder(hEncoder)
{
    if (!hEncoder || hEncoder->type != HPDF_ENCODER_TYPE_DOUBLE_BYTE ||
        hEncoder->to_unicode_fn != HPDF_CMapEncoder_ToUnicode)
        return;
    m_pCopy = std::make_unique<Copy>();
    m_pCopy->encoder = *hEncoder;
    m_pCopy->encoder.to_unicode_fn = TitleToUnicode;
    m_hEncoder = &m_pCopy->encoder;
}

#else

struct HPdfTitleEncoder::Copy {};

HPdfTitleEncoder::HPdfTitleEncoder(HPDF_Encoder hEncoder) : m_hEncoder(hEncoder) {}

#endif

HPdfTitleEncoder::~HPdfTitleEncoder() = default;
