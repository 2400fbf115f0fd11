#include "qpdf/QpdfEncrypt.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <hpdf.h>

#include <cstdint>
#include <vector>

#include "hpdf/HPdfException.h"
#include "hpdf/HPdfPermission.h"
#include "platform/COutputFile.h"

namespace {

// libqpdf's output, gathered into large writes (it writes token by token)
// and handed to the output file; the first failure stops the writer by an
// exception that carries the errno value.
class COutputPipeline : public Pipeline {
public:
    explicit COutputPipeline(COutputFile& output) : Pipeline("vellpdf output", nullptr), m_output(output)
    {
        m_buffer.reserve(kBufferBytes);
    }

    void write(unsigned char const* pData, size_t nBytes) override
    {
        if (m_buffer.size() + nBytes > kBufferBytes)
            Flush();
        if (nBytes >= kBufferBytes)
            Check(m_output.Write(pData, nBytes));
        else
            m_buffer.insert(m_buffer.end(), pData, pData + nBytes);
    }
    void finish() override { Flush(); }

    struct WriteFailed {
        int nError;
    };

private:
    static constexpr std::size_t kBufferBytes = 256 * 1024;

    void Flush()
    {
        if (!m_buffer.empty())
            Check(m_output.Write(m_buffer.data(), m_buffer.size()));
        m_buffer.clear();
    }
    static void Check(int nError)
    {
        if (nError)
            throw WriteFailed{nError};
    }

    COutputFile& m_output;
    std::vector<unsigned char> m_buffer;
};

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

    COutputPipeline pipeline(output);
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
    try {
        writer.write();
        pipeline.finish();
    } catch (const COutputPipeline::WriteFailed& failed) {
        throw new HPdfException(HPDF_FILE_IO_ERROR, static_cast<uint32_t>(failed.nError));
    }
}
