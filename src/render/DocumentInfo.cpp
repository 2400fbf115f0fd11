#include "render/DocumentInfo.h"

#include "fonts/CCp932Unicode.h"
#include "platform/Mbcs.h"

namespace {

// The longest text libharu takes: 65,535 bytes.
const std::size_t kMaxTextBytes = HPDF_LIMIT_MAX_STRING_LEN;

const int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to the first day of the year 0 and of the year
// 10000, in the proleptic Gregorian calendar.
const int64_t kFirstDay = -719528;
const int64_t kEndDay = 2932897;

// The UTF-8 form of a text is at least as long as its CP932 form: a text
// whose CP932 form is longer is too long without a conversion.
bool IsTooLong(const std::string& strCp932)
{
    return strCp932.size() > kMaxTextBytes || InfoTextUtf8(strCp932).size() > kMaxTextBytes;
}

// A trail byte of CP932: 0x40-0x7E, 0x80-0xFC.
bool IsTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

void AppendUtf8(std::string& strOut, uint32_t nUnicode)
{
    if (nUnicode < 0x80) {
        strOut += static_cast<char>(nUnicode);
    } else if (nUnicode < 0x800) {
        strOut += static_cast<char>(0xC0 | (nUnicode >> 6));
        strOut += static_cast<char>(0x80 | (nUnicode & 0x3F));
    } else {
        // CP932 holds no character beyond the Basic Multilingual Plane.
        strOut += static_cast<char>(0xE0 | (nUnicode >> 12));
        strOut += static_cast<char>(0x80 | ((nUnicode >> 6) & 0x3F));
        strOut += static_cast<char>(0x80 | (nUnicode & 0x3F));
    }
}

}  // namespace

std::string InfoTextUtf8(std::string_view cp932)
{
    const uint32_t kReplacement = 0xFFFD;
    std::string strOut;
    strOut.reserve(cp932.size());
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        uint16_t nCode = b;
        if (IsLeadByte(b)) {
            // A lead byte without its trail byte is no character; the byte
            // after it is read for itself.
            if (i + 1 >= cp932.size() || !IsTrailByte(static_cast<unsigned char>(cp932[i + 1]))) {
                AppendUtf8(strOut, kReplacement);
                continue;
            }
            nCode = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(cp932[++i]));
        }
        const uint32_t nUnicode = CCp932Unicode::ToUnicode(nCode);
        AppendUtf8(strOut, nUnicode == 0 || nUnicode > 0xFFFF ? kReplacement : nUnicode);
    }
    return strOut;
}

const char* DocumentInfo::Fault() const
{
    if (IsTooLong(strTitle))
        return "title longer than 65535 bytes in UTF-8";
    if (IsTooLong(strAuthor))
        return "author longer than 65535 bytes in UTF-8";
    if (IsTooLong(strSubject))
        return "subject longer than 65535 bytes in UTF-8";
    if (IsTooLong(strKeywords))
        return "keywords longer than 65535 bytes in UTF-8";
    HPDF_Date date;
    if (bDate && !UtcDate(nDate, date))
        return "creation date outside the years 0 to 9999";
    return nullptr;
}

bool UtcDate(int64_t nSeconds, HPDF_Date& date)
{
    // Whole days first, so that no product can overflow.
    if (nSeconds < kFirstDay * kSecondsPerDay || nSeconds >= kEndDay * kSecondsPerDay)
        return false;
    int64_t nDays = nSeconds / kSecondsPerDay;
    int64_t nTime = nSeconds % kSecondsPerDay;
    if (nTime < 0) {
        nTime += kSecondsPerDay;
        --nDays;
    }
    // The civil date of a day number, in eras of 400 years (146,097 days)
    // from 0000-03-01, so that a leap day ends each year.
    const int64_t nShifted = nDays + 719468;
    const int64_t nEra = (nShifted >= 0 ? nShifted : nShifted - 146096) / 146097;
    const int64_t nDayOfEra = nShifted - nEra * 146097;
    const int64_t nYearOfEra = (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    const int64_t nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    const int64_t nMonthFromMarch = (5 * nDayOfYear + 2) / 153;
    const int64_t nDay = nDayOfYear - (153 * nMonthFromMarch + 2) / 5 + 1;
    const int64_t nMonth = nMonthFromMarch < 10 ? nMonthFromMarch + 3 : nMonthFromMarch - 9;
    const int64_t nYear = nYearOfEra + nEra * 400 + (nMonth <= 2 ? 1 : 0);

    date.year = static_cast<HPDF_INT>(nYear);
    date.month = static_cast<HPDF_INT>(nMonth);
    date.day = static_cast<HPDF_INT>(nDay);
    date.hour = static_cast<HPDF_INT>(nTime / 3600);
    date.minutes = static_cast<HPDF_INT>(nTime / 60 % 60);
    date.seconds = static_cast<HPDF_INT>(nTime % 60);
    date.ind = 'Z';
    date.off_hour = 0;
    date.off_minutes = 0;
    return true;
}
