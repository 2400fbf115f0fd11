#include "render/FieldNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

inline bool IsNumberSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips leading white space and one sign. Returns false when what follows
// cannot start a number (a second sign, as in "--1"), which reads as 0.
bool SplitSign(const char*& p, const char* pEnd, bool& bNegative)
{
    while (p < pEnd && IsNumberSpace(*p))
        ++p;
    bNegative = false;
    if (p < pEnd && (*p == '+' || *p == '-')) {
        bNegative = *p == '-';
        ++p;
    }
    return !(p < pEnd && (*p == '+' || *p == '-'));
}

}  // namespace

bool ReadFloat(std::string_view field, float& fValue)
{
    const char* p = field.data();
    const char* pEnd = p + field.size();
    bool bNegative;
    fValue = 0.0f;
    if (!SplitSign(p, pEnd, bNegative))
        return true;

    // Most fields are plain whole numbers. Up to 15 digits are exact in
    // double, so when no fraction or exponent follows, the digits give the
    // very value the general conversion below would give.
    const char* q = p;
    const char* pDigitsEnd = pEnd - p > 15 ? p + 15 : pEnd;
    uint64_t nDigits = 0;
    while (q < pDigitsEnd && IsDigit(*q)) {
        nDigits = nDigits * 10 + static_cast<uint64_t>(*q - '0');
        ++q;
    }
    if (q > p && (q == pEnd || (*q != '.' && *q != 'e' && *q != 'E' && !IsDigit(*q)))) {
        double dWhole = static_cast<double>(nDigits);
        fValue = static_cast<float>(bNegative ? -dWhole : dWhole);
        return true;
    }

    double d = 0.0;
    std::from_chars_result r = std::from_chars(p, pEnd, d, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return true;
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond double: extended precision tells overflow from underflow.
        long double ld = 0.0L;
        if (std::from_chars(p, pEnd, ld, std::chars_format::general).ec != std::errc())
            return false;
        d = static_cast<double>(ld);
    }
    float f = static_cast<float>(bNegative ? -d : d);
    if (!std::isfinite(f))
        return false;
    fValue = f;
    return true;
}

bool ReadLength(std::string_view field, float& fPoints)
{
    float f;
    if (!ReadFloat(field, f))
        return false;
    fPoints = HundredthsToPoints(f);
    return std::isfinite(fPoints);
}

bool ReadPaperLength(std::string_view field, float& fPoints)
{
    float f;
    if (!ReadFloat(field, f))
        return false;
    fPoints = TenthsToPoints(f);
    return std::isfinite(fPoints);
}

int32_t ReadInteger(std::string_view field)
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
