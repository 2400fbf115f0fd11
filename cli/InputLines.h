// CInputLines: the lines of one print-data input, held as one buffer of
// CP932 bytes and the places of the lines in it, and handed to the library
// from there one at a time: no string per line is ever made.
#ifndef VELLPDF_CLI_INPUTLINES_H
#define VELLPDF_CLI_INPUTLINES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vellpdf/VellPDFTools.h>

namespace vellcli {

class CInputLines {
public:
    // Takes bytes as the buffer (moved, not copied) and finds its lines:
    // split at LF, a CR before the LF dropped; a last line without LF
    // counts, an empty rest after the last LF does not.
    void Assign(std::string&& bytes);
    std::size_t GetCount() const { return m_starts.size(); }
    std::string_view Line(std::size_t nIndex) const
    {
        return std::string_view(m_bytes.data() + m_starts[nIndex], m_lengths[nIndex]);
    }

    // Makes line nIndex the nLength bytes at its start (at most its length)
    // with bytes dropped in front: for a byte-order mark.
    void DropFront(std::size_t nIndex, std::size_t nBytes);
    // Replaces line nIndex by text, which must be no longer than the line:
    // a conversion that shrinks the bytes in place. False, changing
    // nothing, when it is longer.
    bool Replace(std::size_t nIndex, std::string_view text);

    // The lines as the library's tools interface takes them; valid while
    // this object lives and is not changed.
    VellPDFToolsLines ForLibrary() const;

private:
    static const char* GetLine(void* pContext, long nIndex, long* pnLength);

    std::string m_bytes;
    // Where each line starts in m_bytes and how long it is: 12 bytes a
    // line, next to a ledger line's 90.
    std::vector<std::size_t> m_starts;
    std::vector<std::uint32_t> m_lengths;
};

}  // namespace vellcli

#endif
