// The JSON of --report json: one object a line.
#ifndef VELLPDF_CLI_JSON_H
#define VELLPDF_CLI_JSON_H

#include <string>
#include <string_view>

namespace vellcli {

// bytes as a JSON string, in quotes. File names are bytes, not text: valid
// UTF-8 is kept as it is, each byte that does not belong to a valid UTF-8
// character (overlong forms and surrogates included) becomes U+FFFD, and
// the control characters (U+0000 to U+001F, U+007F to U+009F) are escaped,
// as are '"' and '\'.
std::string JsonString(std::string_view bytes);

// One JSON object on one line, its members in the order they are added.
class CJsonObject {
public:
    CJsonObject& AddString(const char* pszName, std::string_view text);
    CJsonObject& AddBool(const char* pszName, bool bValue);
    CJsonObject& AddNumber(const char* pszName, long long nValue);
    // A number of thousandths: 1234 is 1.234.
    CJsonObject& AddThousandths(const char* pszName, long long nThousandths);
    // The object and a newline.
    std::string Line() const { return m_strText + "}\n"; }

private:
    std::string& Member(const char* pszName);

    std::string m_strText = "{";
};

}  // namespace vellcli

#endif
