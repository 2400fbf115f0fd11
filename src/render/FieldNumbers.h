// Numbers in print-data fields, read independent of the process locale.
#ifndef VELLPDF_RENDER_FIELDNUMBERS_H
#define VELLPDF_RENDER_FIELDNUMBERS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Points per millimetre.
constexpr float kPointsPerMillimetre = 2.8346457f;

// Millimetres to points, in single precision: fMillimetres x 2.8346457.
constexpr float MillimetresToPoints(float fMillimetres)
{
    return fMillimetres * kPointsPerMillimetre;
}

// Hundredths of a millimetre (positions, lengths) to points, in single
// precision: value x 2.8346457 / 100.
inline float HundredthsToPoints(float fValue)
{
    return fValue * kPointsPerMillimetre / 100.0f;
}

// Tenths of a millimetre (paper sizes) to points: value x 2.8346457 / 10.
inline float TenthsToPoints(float fValue)
{
    return fValue * kPointsPerMillimetre / 10.0f;
}

// Reads a decimal number as atof reads a field: leading white space, an
// optional sign, digits with an optional decimal point and exponent; reading
// stops at the first byte that does not fit, and a field that does not begin
// with a number reads as 0. Only decimal forms count: "0x10" reads as 0, and
// so do "inf", "nan" and "infinity" in any letter case. The value is narrowed
// to single precision; a value too small for it reads as 0 (with its sign),
// and false means one too large for it ("1e39").
inline bool ReadFloat(std::string_view field, float& fValue);

// ReadFloat, then HundredthsToPoints; false when either is not finite.
inline bool ReadLength(std::string_view field, float& fPoints);

// ReadFloat, then TenthsToPoints; false when either is not finite.
bool ReadPaperLength(std::string_view field, float& fPoints);

// Reads a decimal integer as atol reads a field with a 32-bit long: leading
// white space, an optional sign, digits up to the first other byte; no
// digits read as 0; values beyond the 32-bit range saturate.
inline int32_t ReadInteger(std::string_view field);

// ReadFloat and ReadInteger for any field; the inline forms read the common
// fields themselves and leave the others to these.
bool ReadFloatInFull(std::string_view field, float& fValue);
int32_t ReadIntegerInFull(std::string_view field);

// What a number field holds, as the readings above see it: a number and
// nothing else; a number with bytes after it, which the readings leave
// ("19OOO" reads as 19, "0x10" as 0); or no number at all, which reads as 0
// ("", "abc", "inf", "--1").
enum class NumberForm { Whole, Trailing, None };
// The form of a field as ReadFloat (and the lengths) read it.
NumberForm DecimalForm(std::string_view field);
// The form of a field as ReadInteger reads it.
NumberForm IntegerForm(std::string_view field);

// The magnitude and sign of a field that is one to nine digits, after an
// optional minus sign, and nothing else: what almost every number field of
// print data holds. Such a value is exact in double, so it gives the very
// value the full reading gives. False for any other field.
inline bool ReadPlainWhole(std::string_view field, uint32_t& nMagnitude, bool& bNegative)
{
    const char* p = field.data();
    std::size_t n = field.size();
    bNegative = n > 0 && *p == '-';
    if (bNegative) {
        ++p;
        --n;
    }
    if (n == 0 || n > 9)
        return false;
    uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned nDigit = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
        if (nDigit > 9)
            return false;
        v = v * 10 + nDigit;
    }
    nMagnitude = v;
    return true;
}

inline bool ReadFloat(std::string_view field, float& fValue)
{
    uint32_t nMagnitude;
    bool bNegative;
    if (!ReadPlainWhole(field, nMagnitude, bNegative))
        return ReadFloatInFull(field, fValue);
    // As the full reading narrows it: "-0" is negative zero.
    const double dWhole = static_cast<double>(nMagnitude);
    fValue = static_cast<float>(bNegative ? -dWhole : dWhole);
    return true;
}

inline bool ReadLength(std::string_view field, float& fPoints)
{
    float f;
    if (!ReadFloat(field, f))
        return false;
    fPoints = HundredthsToPoints(f);
    return std::isfinite(fPoints);
}

inline int32_t ReadInteger(std::string_view field)
{
    uint32_t nMagnitude;
    bool bNegative;
    if (!ReadPlainWhole(field, nMagnitude, bNegative))
        return ReadIntegerInFull(field);
    const int32_t n = static_cast<int32_t>(nMagnitude);
    return bNegative ? -n : n;
}

#endif
