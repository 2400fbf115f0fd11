#include "qpdf/QpdfEncrypt.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <hpdf.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "hpdf/HPdfException.h"
#include "hpdf/HPdfPermission.h"
#include "platform/COutputFile.h"

namespace {

// libqpdf's output, gathered into large writes (it writes token by token)
// and handed to the output file; or, for an output written in place, kept
// whole until libqpdf is done. libqpdf finishes its pipelines in
// destructors too, so nothing here throws: the first failure is kept, the
// bytes after it are dropped, and the caller reports it once the writer has
// returned (Complete).
class COutputPipeline : public Pipeline {
public:
    COutputPipeline(COutputFile& output, bool bWhole)
        : Pipeline("vellpdf output", nullptr), m_output(output), m_bWhole(bWhole)
    {
        if (!bWhole)
            m_buffer.reserve(kBufferBytes);
    }

    void write(unsigned char const* pData, size_t nBytes) override
    {
        if (m_nError)
            return;
        if (!m_bWhole && m_buffer.size() + nBytes > kBufferBytes && !Flush())
            return;
        if (!m_bWhole && nBytes >= kBufferBytes) {
            m_nError = m_output.Write(pData, nBytes);
            return;
        }
        try {
            m_buffer.insert(m_buffer.end(), pData, pData + nBytes);
        } catch (const std::bad_alloc&) {
            m_nError = ENOMEM;
            m_bNoMemory = true;
            std::vector<unsigned char>().swap(m_buffer);
        }
    }
    void finish() override
    {
        if (!m_bWhole)
            Flush();
    }

    // After the writer: the rest of the bytes written, the whole output
    // first reserved when it is kept whole. 0 or the first errno value.
    int Complete()
    {
        if (m_bWhole && !m_nError) {
            m_nError = m_output.Reserve(m_buffer.size());
            if (!m_nError && !m_buffer.empty())
                m_nError = m_output.Write(m_buffer.data(), m_buffer.size());
            m_buffer.clear();
        }
        if (!m_bWhole)
            Flush();
        return m_nError;
    }
    // Whether the failure was that the bytes did not fit into memory.
    bool OutOfMemory() const { return m_bNoMemory; }

private:
    static constexpr std::size_t kBufferBytes = 256 * 1024;

    bool Flush()
    {
        if (!m_buffer.empty() && !m_nError)
            m_nError = m_output.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return m_nError == 0;
    }

    COutputFile& m_output;
    const bool m_bWhole;
    std::vector<unsigned char> m_buffer;
    int m_nError = 0;
    bool m_bNoMemory = false;
};

// The most bytes of an AES-256 password.
const std::size_t kMaxAes256PasswordBytes = 127;

// Whether the text is UTF-8: shortest forms only, no surrogates, nothing
// beyond U+10FFFF.
bool IsUtf8(const unsigned char* p)
{
    while (*p) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int nMore = 0;
        unsigned char nLow = 0x80, nHigh = 0xBF;  // the bounds of the byte after the first
        if (c >= 0xC2 && c <= 0xDF) {
            nMore = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nMore = 2;
            if (c == 0xE0)
                nLow = 0xA0;
            else if (c == 0xED)
                nHigh = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nMore = 3;
            if (c == 0xF0)
                nLow = 0x90;
            else if (c == 0xF4)
                nHigh = 0x8F;
        } else {
            return false;
        }
        for (int i = 0; i < nMore; ++i, ++p) {
            if (*p < nLow || *p > nHigh)
                return false;
            nLow = 0x80;
            nHigh = 0xBF;
        }
    }
    return true;
}

// Whether bit nBit (from 1) of the P entry is set.
bool Allows(uint32_t nEntry, int nBit)
{
    return (nEntry & HPdfPermissionBit(nBit)) != 0;
}

}  // namespace

void QpdfEncryptAes256(const unsigned char* pData, std::size_t nBytes, const char* pszOwnerPassword,
                       const char* pszUserPassword, int nPermission, COutputFile& output)
{
    QPDF pdf;
    // The library never prints: libqpdf's warnings stay inside it.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("vellpdf", reinterpret_cast<char const*>(pData), nBytes);

    COutputPipeline pipeline(output, output.WritesInPlace());
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&pipeline);
    // libharu's streams as they are: compressed only when asked.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    // The rights of the P entry that RC4 gets for the same permission, bit by
    // bit: 3 printing (12 at full quality), 4 modifying, 5 copying, 6
    // annotations and form fields, 9 filling in forms, 11 assembling. Bit 10,
    // extraction for accessibility, is always set: revision 6 allows it
    // whatever P says.
    const uint32_t nEntry = HPdfPermissionEntry(nPermission);
    const qpdf_r3_print_e nPrint = !Allows(nEntry, 3)   ? qpdf_r3p_none
                                   : Allows(nEntry, 12) ? qpdf_r3p_full
                                                        : qpdf_r3p_low;
    writer.setR6EncryptionParameters(pszUserPassword, pszOwnerPassword, true, Allows(nEntry, 5), Allows(nEntry, 11),
                                     Allows(nEntry, 6), Allows(nEntry, 9), Allows(nEntry, 4), nPrint, true);
    writer.write();
    if (pipeline.OutOfMemory())
        throw std::bad_alloc();
    if (int nError = pipeline.Complete())
        throw new HPdfException(HPDF_FILE_IO_ERROR, static_cast<uint32_t>(nError));
}

const char* QpdfAes256PasswordFault(const char* pszPassword)
{
    if (!pszPassword)
        return nullptr;
    if (std::strlen(pszPassword) > kMaxAes256PasswordBytes)
        return "AES-256 password longer than 127 bytes";
    if (!IsUtf8(reinterpret_cast<const unsigned char*>(pszPassword)))
        return "AES-256 password is not UTF-8";
    return nullptr;
}
