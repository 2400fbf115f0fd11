// DocumentInfo: what a write puts into the PDF's document information
// beside the fixed creator and producer: title, author, subject, keywords
// and a creation date.
#ifndef VELLPDF_RENDER_DOCUMENTINFO_H
#define VELLPDF_RENDER_DOCUMENTINFO_H

#include <hpdf.h>

#include <cstdint>
#include <string>
#include <string_view>

struct DocumentInfo {
    // CP932 texts; an empty one is left out of the PDF.
    std::string strTitle;
    std::string strAuthor;
    std::string strSubject;
    std::string strKeywords;
    // With bDate, the PDF gets a CreationDate and a ModDate of nDate,
    // seconds since 1970-01-01T00:00:00Z; without it, no date at all.
    bool bDate = false;
    int64_t nDate = 0;

    // True when there is nothing to write: the PDF is then the one without
    // any information beyond creator and producer.
    bool IsEmpty() const
    {
        return strTitle.empty() && strAuthor.empty() && strSubject.empty() && strKeywords.empty() && !bDate;
    }
    // Why the information cannot be written, for the failure of the write
    // ("title longer than 65535 bytes in UTF-8", "creation date outside the
    // years 0 to 9999"); null when it can. libharu takes a text of at most
    // 65,535 bytes, and the texts go to it in UTF-8.
    const char* Fault() const;
};

// The UTF-8 form of a CP932 text of the document information, each
// character as CCp932Unicode maps it (the JIS forms where the tables
// differ, as the /ToUnicode maps of embedded fonts give them), and U+FFFD
// for a byte or a pair of bytes that is no CP932 character.
std::string InfoTextUtf8(std::string_view cp932);

// The UTC date and time nSeconds after 1970-01-01T00:00:00Z as libharu
// writes it ("D:20241031093000Z00'00'"); false outside the years 0 to 9999,
// which its four digits hold.
bool UtcDate(int64_t nSeconds, HPDF_Date& date);

#endif
