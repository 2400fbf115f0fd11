// Numbers in print-data fields, read independent of the process locale.
#ifndef VELLPDF_RENDER_FIELDNUMBERS_H
#define VELLPDF_RENDER_FIELDNUMBERS_H

#include <cstdint>
#include <string_view>

// Points per millimetre.
constexpr float kPointsPerMillimetre = 2.8346457f;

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
bool ReadFloat(std::string_view field, float& fValue);

// ReadFloat, then HundredthsToPoints; false when either is not finite.
bool ReadLength(std::string_view field, float& fPoints);

// ReadFloat, then TenthsToPoints; false when either is not finite.
bool ReadPaperLength(std::string_view field, float& fPoints);

// Reads a decimal integer as atol reads a field with a 32-bit long: leading
// white space, an optional sign, digits up to the first other byte; no
// digits read as 0; values beyond the 32-bit range saturate.
int32_t ReadInteger(std::string_view field);

#endif
