/*
 * Settles the document information in options before it goes to the library. The four texts run
 * through one loop over pointers into options, so a converted text replaces the given one in
 * place; then the creation date is filled in if no option set it. It is to be run once for an
 * options object: with UTF-8 a second run would read the CP932 result as UTF-8.
 */
#include "Metadata.h"

#include <cstdio>
#include <cstdlib>

#include "Encoding.h"

namespace vellcli {

namespace {

// The longest text libharu takes, in UTF-8, as the library hands it over.
const std::size_t kMaxUtf8Bytes = 65535;

}  // namespace

bool PrepareDocumentInfo(CliOptions& options, std::string& strError)
{
    const struct {
        const char* pszOption;
        std::string* pText;
    } texts[] = {{"--title", &options.strTitle},
                 {"--author", &options.strAuthor},
                 {"--subject", &options.strSubject},
                 {"--keywords", &options.strKeywords}};
    for (const auto& text : texts) {
        if (text.pText->empty())
            continue;
        if (options.encoding == Encoding::Utf8) {
            CConverter converter("UTF-8", "CP932");
            std::string strCp932;
            std::size_t nBadOffset = 0;
            if (!converter.Convert(*text.pText, strCp932, nBadOffset)) {
                strError = std::string(text.pszOption) + ": " + DescribeUnconvertible(*text.pText, nBadOffset);
                return false;
            }
            *text.pText = std::move(strCp932);
        }
        // The library writes the text in UTF-8, character for character as
        // iconv reads CP932 (where it takes other characters, they are as
        // long in UTF-8).
        CConverter toUtf8("CP932", "UTF-8");
        // This second conversion serves as a test and a measure: it fails on bytes that are no
        // CP932, its size is checked, and the result is dropped.
        std::string strUtf8;
        std::size_t nBadOffset = 0;
        if (!toUtf8.Convert(*text.pText, strUtf8, nBadOffset)) {
            char szByte[8];
            // The offset counts from 0, the position in the message from 1.
            std::snprintf(szByte, sizeof szByte, "0x%02X", static_cast<unsigned char>((*text.pText)[nBadOffset]));
            strError = std::string(text.pszOption) + ": byte " + szByte + " at " + std::to_string(nBadOffset + 1) +
                       " is no CP932 character (is it UTF-8? see --encoding)";
            return false;
        }
        if (strUtf8.size() > kMaxUtf8Bytes) {
            strError = std::string(text.pszOption) + " holds more than 65535 bytes in UTF-8";
            return false;
        }
    }
    // An explicit date wins, and SOURCE_DATE_EPOCH is then not even looked at, so a malformed
    // value there does no harm.
    if (!options.bCreationDate) {
        const char* pszEpoch = std::getenv("SOURCE_DATE_EPOCH");
        if (pszEpoch && *pszEpoch) {
            if (!ParseEpochSeconds(pszEpoch, options.nCreationTime)) {
                strError = "SOURCE_DATE_EPOCH is not a number of seconds from 0 to 253402300799 (9999-12-31T23:59:59Z)";
                return false;
            }
            // The same flag as for the option, so a later reader of options need not ask where the
            // date came from.
            options.bCreationDate = true;
        }
    }
    return true;
}

}  // namespace vellcli
