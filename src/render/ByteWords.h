// Eight bytes at a time: a test that tells, for a word of eight text bytes,
// which of them lie below a given value. A scan looks at each byte it finds
// that way on its own, so every rule stays with the byte-by-byte code; a
// word only lets it step over eight ordinary bytes at once, and find the end
// of a short field without a loop whose length varies from field to field.
#ifndef VELLPDF_RENDER_BYTEWORDS_H
#define VELLPDF_RENDER_BYTEWORDS_H

#include <cstdint>
#include <cstring>

// The word test needs the first byte in the lowest bits.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VELLPDF_BYTE_WORDS 1
#else
#define VELLPDF_BYTE_WORDS 0
#endif

namespace bytewords {

// The eight bytes from p, which must all be readable.
inline uint64_t Load(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The high bit set in bytes of w below n (n from 1 to 128): exact for the
// first such byte (bytes after it may be marked wrongly); none when no byte
// is below n.
inline uint64_t Below(uint64_t w, unsigned n)
{
    const uint64_t kOnes = 0x0101010101010101ULL;
    const uint64_t kHighs = 0x8080808080808080ULL;
    return (w - kOnes * n) & ~w & kHighs;
}

// The index (0 to 7) of the first marked byte; nMarks must not be 0.
inline int First(uint64_t nMarks)
{
    return __builtin_ctzll(nMarks) >> 3;
}

}  // namespace bytewords

#endif
