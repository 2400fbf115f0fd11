// HPdfTitleEncoder: the CP932 encoder of bookmark titles.
//
// libharu writes a title made with an encoder as UTF-16, each character
// through the encoder's Unicode table. Its 90ms-RKSJ-H table reads four
// codes otherwise than the text of embedded fonts reads them (their
// /ToUnicode maps, CCp932Unicode): 0x815C, 0x8160, 0x8161 and 0x817C, which
// it gives as CP932's U+2015, U+FF5E, U+2225 and U+FF0D where the text has
// the JIS characters U+2014, U+301C, U+2016 and U+2212. The handle is a copy
// of libharu's encoder that reads those four codes as the text does and
// every other code as libharu does, so that a bookmark reads as the same
// characters on the page read.
//
// Relies on HPDF_Encoder_Rec of libharu 2.3.0 (hpdf_encoder.h): a string's
// writer asks the copy for nothing but byte_type_fn, to_unicode_fn and attr,
// which the copy shares with libharu's encoder but for to_unicode_fn. With
// another version of libharu, or an encoder that is not libharu's CMap
// encoder, the handle is libharu's encoder itself.
#ifndef VELLPDF_HPDF_HPDFTITLEENCODER_H
#define VELLPDF_HPDF_HPDFTITLEENCODER_H

#include <hpdf.h>

#include <memory>

class HPdfTitleEncoder {
public:
    // hEncoder: libharu's encoder, which must outlive this object.
    explicit HPdfTitleEncoder(HPDF_Encoder hEncoder);
    ~HPdfTitleEncoder();
    HPdfTitleEncoder(const HPdfTitleEncoder&) = delete;
    HPdfTitleEncoder& operator=(const HPdfTitleEncoder&) = delete;

    // The encoder to make titles with; valid while this object lives.
    HPDF_Encoder GetHandle() const { return m_hEncoder; }

private:
    struct Copy;
    std::unique_ptr<Copy> m_pCopy;
    HPDF_Encoder m_hEncoder;
};

#endif
