#include "qpdf/QpdfEncrypt.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <hpdf.h>

#include <vector>

#include "hpdf/HPdfException.h"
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

bool Allows(int nPermission, unsigned nFlag)
{
    return nPermission == -1 || (static_cast<unsigned>(nPermission) & nFlag) != 0;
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
    const bool bCopy = Allows(nPermission, HPDF_ENABLE_COPY);
    const bool bEditAll = Allows(nPermission, HPDF_ENABLE_EDIT_ALL);
    const bool bEdit = Allows(nPermission, HPDF_ENABLE_EDIT);
    writer.setR6EncryptionParameters(pszUserPassword, pszOwnerPassword, true, bCopy, bEditAll, bEdit, bEdit, bEditAll,
                                     Allows(nPermission, HPDF_ENABLE_PRINT) ? qpdf_r3p_full : qpdf_r3p_none, true);
    try {
        writer.write();
        pipeline.finish();
    } catch (const COutputPipeline::WriteFailed& failed) {
        throw new HPdfException(HPDF_FILE_IO_ERROR, static_cast<uint32_t>(failed.nError));
    }
}
