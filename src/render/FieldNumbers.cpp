#include "render/FieldNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "render/FieldSpace.h"

namespace {

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips leading white space and one sign. Returns false when what follows
// cannot start a number (a second sign, as in "--1"), which reads as 0.
bool SplitSign(const char*& p, const char* pEnd, bool& bNegative)
{
    while (p < pEnd && IsFieldSpace(*p))
        ++p;
    bNegative = false;
    if (p < pEnd && (*p == '+' || *p == '-')) {
        bNegative = *p == '-';
        ++p;
    }
    return !(p < pEnd && (*p == '+' || *p == '-'));
}

// For a decimal number out of the range of double: true when its magnitude
// is below 1 (it underflows), false when it is 1 or more (it overflows). The
// place of the first significant digit and the exponent decide; an exponent
// too long to hold is held at a bound far beyond any double.
bool IsBelowOne(const char* p, const char* pEnd)
{
    long long nPlace = 0;  // decimal place of the first significant digit, 0 for the units
    bool bSignificant = false;
    for (; p < pEnd && IsDigit(*p); ++p) {
        if (bSignificant)
            ++nPlace;
        else if (*p != '0')
            bSignificant = true;
    }
    if (p < pEnd && *p == '.') {
        for (++p; p < pEnd && IsDigit(*p); ++p) {
            if (!bSignificant) {
                --nPlace;
                bSignificant = *p != '0';
            }
        }
    }
    const long long kBound = 1000000000LL;
    long long nExponent = 0;
    if (p < pEnd && (*p == 'e' || *p == 'E')) {
        ++p;
        bool bNegative = false;
        if (p < pEnd && (*p == '+' || *p == '-'))
            bNegative = *p++ == '-';
        for (; p < pEnd && IsDigit(*p); ++p) {
            if (nExponent < kBound)
                nExponent = nExponent * 10 + (*p - '0');
        }
        if (bNegative)
            nExponent = -nExponent;
    }
    return nPlace + nExponent < 0;
}

}  // namespace

bool ReadFloatInFull(std::string_view field, float& fValue)
{
    const char* p = field.data();
    const char* pEnd = p + field.size();
    bool bNegative;
    fValue = 0.0f;
    if (!SplitSign(p, pEnd, bNegative))
        return true;

    // A number begins with a digit, or with a decimal point and a digit:
    // from_chars would also read "inf", "nan" and "infinity".
    if (!(p < pEnd && (IsDigit(*p) || (*p == '.' && pEnd - p > 1 && IsDigit(p[1])))))
        return true;
    double d = 0.0;
    std::from_chars_result r = std::from_chars(p, pEnd, d, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return true;
    if (r.ec == std::errc::result_out_of_range) {
        if (!IsBelowOne(p, pEnd))
            return false;
        d = 0.0;  // too small for double: 0, like any value too small for float
    }
    float f = static_cast<float>(bNegative ? -d : d);
    if (!std::isfinite(f))
        return false;
    fValue = f;
    return true;
}

NumberForm DecimalForm(std::string_view field)
{
    uint32_t nMagnitude;
    bool bNegative;
    if (ReadPlainWhole(field, nMagnitude, bNegative))
        return NumberForm::Whole;
    // The steps of ReadFloatInFull, up to where it stops.
    const char* p = field.data();
    const char* pEnd = p + field.size();
    if (!SplitSign(p, pEnd, bNegative) || !(p < pEnd && (IsDigit(*p) || (*p == '.' && pEnd - p > 1 && IsDigit(p[1])))))
        return NumberForm::None;
    double d = 0.0;
    std::from_chars_result r = std::from_chars(p, pEnd, d, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return NumberForm::None;
    return r.ptr == pEnd ? NumberForm::Whole : NumberForm::Trailing;
}

NumberForm IntegerForm(std::string_view field)
{
    uint32_t nMagnitude;
    bool bNegative;
    if (ReadPlainWhole(field, nMagnitude, bNegative))
        return NumberForm::Whole;
    const char* p = field.data();
    const char* pEnd = p + field.size();
    if (!SplitSign(p, pEnd, bNegative))
        return NumberForm::None;
    unsigned long long u = 0;
    std::from_chars_result r = std::from_chars(p, pEnd, u, 10);
    if (r.ec == std::errc::invalid_argument)
        return NumberForm::None;
    return r.ptr == pEnd ? NumberForm::Whole : NumberForm::Trailing;
}

bool ReadPaperLength(std::string_view field, float& fPoints)
{
    float f;
    if (!ReadFloat(field, f))
        return false;
    fPoints = TenthsToPoints(f);
    return std::isfinite(fPoints);
}

int32_t ReadIntegerInFull(std::string_view field)
{
    const char* p = field.data();
    const char* pEnd = p + field.size();
    bool bNegative;
    if (!SplitSign(p, pEnd, bNegative))
        return 0;

    unsigned long long u = 0;
    std::from_chars_result r = std::from_chars(p, pEnd, u, 10);
    if (r.ec == std::errc::invalid_argument)
        return 0;
    const unsigned long long kMaxMagnitude = bNegative ? 2147483648ULL : 2147483647ULL;
    if (r.ec == std::errc::result_out_of_range || u > kMaxMagnitude)
        u = kMaxMagnitude;
    long long v = bNegative ? -static_cast<long long>(u) : static_cast<long long>(u);
    return static_cast<int32_t>(v);
}
