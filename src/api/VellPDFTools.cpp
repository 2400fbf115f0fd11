/*
 * Writes PDFs for the tools' entry points, from an array of lines, from lines fetched through a
 * callback, or from a document object. Each source is wrapped as a CLineSource and given to
 * WriteFromSource, which merges the caller's options with the defaults, runs a CPDFWriter and
 * fills the result. During the write a CToolsObserver stands between the writer and the caller's
 * callbacks, and it remembers the failed line for the result. Two small functions at the end give
 * error names and the version.
 */
#include <vellpdf/VellPDFTools.h>
#include <vellpdf/VellPDFVersion.h>

#include <vellpdf/CVellPDFDocument1.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "api/CVellPDFDocumentLines.h"
#include "api/VellErrors.h"
#include "hpdf/HPdfErrorNames.h"
#include "render/CLineSource.h"
#include "render/CPDFWriter.h"
#include "render/CWriteObserver.h"

namespace {

// Passes what the writer hears on to the tool's callbacks and keeps the line
// of a failure.
class CToolsObserver : public CWriteObserver {
public:
    // The structure is kept by pointer, not copied, so it must stay valid for the whole write.
    // Null means that the caller wants no callbacks.
    explicit CToolsObserver(const VellPDFToolsObserver* pCallbacks) : m_pCallbacks(pCallbacks) {}

    // As in the other callbacks, a null structure or a null function pointer is passed over, and
    // pContext goes back to the caller unchanged.
    void OnLineDropped(INT_PTR nLine, RecordFault fault) override
    {
        if (m_pCallbacks && m_pCallbacks->pfnLineDropped)
            m_pCallbacks->pfnLineDropped(m_pCallbacks->pContext, static_cast<long>(nLine), RecordFaultText(fault));
    }
    void OnLinesRead(INT_PTR nRead, INT_PTR nTotal) override
    {
        if (m_pCallbacks && m_pCallbacks->pfnLinesRead)
            m_pCallbacks->pfnLinesRead(m_pCallbacks->pContext, static_cast<long>(nRead), static_cast<long>(nTotal));
    }
    void OnPageDrawn(INT_PTR nDrawn, INT_PTR nTotal) override
    {
        if (m_pCallbacks && m_pCallbacks->pfnPageDrawn)
            m_pCallbacks->pfnPageDrawn(m_pCallbacks->pContext, static_cast<long>(nDrawn), static_cast<long>(nTotal));
    }
    // No callback is made here: the line is kept until the write has ended and then goes into the
    // result. The two numbers are left unnamed because the result takes its numbers from the
    // writer.
    void OnWriteFailed(INT_PTR nLine, uint32_t, uint32_t) override { m_nFailedLine = static_cast<long>(nLine); }
    bool ShouldStop() override
    {
        // Without a callback the answer is false, so the write is not stopped.
        return m_pCallbacks && m_pCallbacks->pfnShouldStop && m_pCallbacks->pfnShouldStop(m_pCallbacks->pContext);
    }

    long GetFailedLine() const { return m_nFailedLine; }

private:
    const VellPDFToolsObserver* m_pCallbacks;
    // Stays -1 when a write fails without OnWriteFailed being called, so -1 in the result means
    // that no line is known.
    long m_nFailedLine = -1;
};

// The lines a caller hands over through VellPDFToolsLines, each copied into
// one string that is reused from line to line.
class CCallerLineSource : public CLineSource {
public:
    explicit CCallerLineSource(const VellPDFToolsLines* pLines) : m_pLines(pLines) {}

    INT_PTR GetCount() const override
    {
        // A missing structure, a missing function or a negative count reads as no lines. GetLine
        // uses m_pLines unchecked and relies on being called only with an index below this count.
        if (!m_pLines || !m_pLines->pfnGetLine || m_pLines->nCount < 0)
            return 0;
        return static_cast<INT_PTR>(m_pLines->nCount);
    }
    const CString& GetLine(INT_PTR nIndex) override
    {
        // Starts at 0, so a callback that does not set the length gives an empty line.
        long nLength = 0;
        const char* pLine = m_pLines->pfnGetLine(m_pLines->pContext, static_cast<long>(nIndex), &nLength);
        // SetString takes an int, so a length above INT_MAX cannot be passed on. Such a line, like
        // a null or negative one, gets length 0 instead of ending the write, and the lines after
        // it keep their index.
        if (!pLine || nLength < 0 || nLength > INT_MAX)
            nLength = 0;
        m_strLine.SetString(pLine, static_cast<int>(nLength));
        // The reference is to the one reused string: the next GetLine overwrites what it shows.
        return m_strLine;
    }

private:
    const VellPDFToolsLines* m_pLines;
    CString m_strLine;
};

// A text of the options: null reads as empty.
std::string OptionText(const char* pszText)
{
    // Building a std::string from a null pointer is undefined, hence the test.
    return pszText ? std::string(pszText) : std::string();
}

// The write of every entry point: the options the caller's structure has,
// the writer, and the result, with the reports of a failure.
int WriteFromSource(int nColorMode, const CString& strPath, CLineSource& lines, VELLPDF_PERMISSION nPermission,
                    const CString& strOwnerPassword, const CString& strUserPassword,
                    const VellPDFToolsObserver* pObserver, const VellPDFToolsOptions* pOptions,
                    const VellErrors::WriteReports& reports, VellPDFToolsResult* pResult, int& nError)
{
    // Fields the caller's structure does not have keep their defaults.
    VellPDFToolsOptions options;
    // A field counts as present only when it lies wholly within the nSize bytes the caller
    // declares: a 4-byte int at offset 8 needs nSize to be 12 or more. A caller with a shorter
    // structure is thus never read past its end, and null options have no fields at all.
    auto has = [pOptions](std::size_t nOffset, std::size_t nFieldSize) {
        return pOptions && pOptions->nSize >= nOffset + nFieldSize;
    };
    if (has(offsetof(VellPDFToolsOptions, nOutputDescriptor), sizeof(int)))
        options.nOutputDescriptor = pOptions->nOutputDescriptor;
    if (has(offsetof(VellPDFToolsOptions, bCompress), sizeof(int)))
        options.bCompress = pOptions->bCompress;
    if (has(offsetof(VellPDFToolsOptions, nEncryption), sizeof(int)))
        options.nEncryption = pOptions->nEncryption;
    // sizeof does not evaluate its operand, so naming the field through pOptions here is fine even
    // when the pointer is null.
    if (has(offsetof(VellPDFToolsOptions, nMaxImageBytes), sizeof(pOptions->nMaxImageBytes)))
        options.nMaxImageBytes = pOptions->nMaxImageBytes;
    if (has(offsetof(VellPDFToolsOptions, bEmbedFonts), sizeof(int)))
        options.bEmbedFonts = pOptions->bEmbedFonts;
    if (has(offsetof(VellPDFToolsOptions, pszGothicFontFile), sizeof(const char*)))
        options.pszGothicFontFile = pOptions->pszGothicFontFile;
    if (has(offsetof(VellPDFToolsOptions, pszMinchoFontFile), sizeof(const char*)))
        options.pszMinchoFontFile = pOptions->pszMinchoFontFile;
    if (has(offsetof(VellPDFToolsOptions, pszTitle), sizeof(const char*)))
        options.pszTitle = pOptions->pszTitle;
    if (has(offsetof(VellPDFToolsOptions, pszAuthor), sizeof(const char*)))
        options.pszAuthor = pOptions->pszAuthor;
    if (has(offsetof(VellPDFToolsOptions, pszSubject), sizeof(const char*)))
        options.pszSubject = pOptions->pszSubject;
    if (has(offsetof(VellPDFToolsOptions, pszKeywords), sizeof(const char*)))
        options.pszKeywords = pOptions->pszKeywords;
    if (has(offsetof(VellPDFToolsOptions, bCreationDate), sizeof(int)))
        options.bCreationDate = pOptions->bCreationDate;
    if (has(offsetof(VellPDFToolsOptions, nCreationTime), sizeof(pOptions->nCreationTime)))
        options.nCreationTime = pOptions->nCreationTime;
    if (has(offsetof(VellPDFToolsOptions, bStrict), sizeof(int)))
        options.bStrict = pOptions->bStrict;

    // The options travel once: from the caller's structure into the
    // writer's, which the session reads.
    VellPDFToolsResult result;
    // Declared before the writer runs and kept to the end of the function: the options hold its
    // address, and the failed line is read from it after the write.
    CToolsObserver observer(pObserver);
    WriteOptions write;
    write.nColorMode = nColorMode;
    write.pObserver = &observer;
    write.nOutputDescriptor = options.nOutputDescriptor;
    write.bCompress = options.bCompress != 0;
    // Any value other than VELLPDF_TOOLS_AES_256 leaves this false; an unknown value is not
    // reported here.
    write.bAes256 = options.nEncryption == VELLPDF_TOOLS_AES_256;
    write.nMaxImageBytes = options.nMaxImageBytes;
    write.bEmbedFonts = options.bEmbedFonts != 0;
    write.strGothicFile = OptionText(options.pszGothicFontFile);
    write.strMinchoFile = OptionText(options.pszMinchoFontFile);
    write.info.strTitle = OptionText(options.pszTitle);
    write.info.strAuthor = OptionText(options.pszAuthor);
    write.info.strSubject = OptionText(options.pszSubject);
    write.info.strKeywords = OptionText(options.pszKeywords);
    write.info.bDate = options.bCreationDate != 0;
    write.info.nDate = options.nCreationTime;
    write.bStrict = options.bStrict != 0;
    WriteSecurity security;
    security.strOwnerPassword = strOwnerPassword;
    security.strUserPassword = strUserPassword;
    security.nPermission = static_cast<PdfPermission>(nPermission);
    CPDFWriter writer;
    result.nWritten = writer.Write(lines, strPath, security, write) ? 1 : 0;
    // The raw kind goes back to the caller as well, since the report chosen below keeps only two
    // cases and VellPDFToolsWriteDocument passes the kind on to ReportFailure.
    nError = writer.GetError();
    if (!result.nWritten) {
        const VellErrors::Report& report = VellErrors::WriteFailureReport(reports, nError);
        // Code and message point at constants, so they stay valid after the writer is gone.
        result.pszCode = report.pszCode;
        result.pszMessage = report.pszMessage;
        result.nErrorNo = writer.GetErrorNo();
        result.nDetailNo = writer.GetDetailNo();
        result.nFailedLineIndex = observer.GetFailedLine();
        // Copied through "%s" so that a percent sign in the reason is not read as a format. A text
        // longer than szReason is cut to fit, with its terminator.
        std::snprintf(result.szReason, sizeof result.szReason, "%s", writer.GetFailureReason());
    } else {
        // After a successful write the same field carries the writer's warning, so a text in
        // szReason does not by itself mean failure; nWritten tells.
        std::snprintf(result.szReason, sizeof result.szReason, "%s", writer.GetWarning());
    }
    // The whole structure is replaced, so nothing from an earlier write remains in it. A null
    // pResult leaves only the return value.
    if (pResult)
        *pResult = result;
    return result.nWritten;
}

}  // namespace

int VellPDFToolsWrite(int nColorMode, const CString& strPath, const CStringArray& lines, VELLPDF_PERMISSION nPermission,
                      const CString& strOwnerPassword, const CString& strUserPassword,
                      const VellPDFToolsObserver* pObserver, VellPDFToolsResult* pResult)
{
    // With null options every field keeps the default of VellPDFToolsOptions.
    return VellPDFToolsWriteEx(nColorMode, strPath, lines, nPermission, strOwnerPassword, strUserPassword, pObserver,
                               nullptr, pResult);
}

int VellPDFToolsWriteEx(int nColorMode, const CString& strPath, const CStringArray& lines,
                        VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword, const CString& strUserPassword,
                        const VellPDFToolsObserver* pObserver, const VellPDFToolsOptions* pOptions,
                        VellPDFToolsResult* pResult)
{
    CArrayLineSource source(lines);
    int nError = 0;
    // Unlike CVellPDFFileWriter1::Write, this does not call SetVellErrorInfo itself: the same
    // reports are given through pResult. nError is needed only to satisfy the shared signature.
    return WriteFromSource(nColorMode, strPath, source, nPermission, strOwnerPassword, strUserPassword, pObserver,
                           pOptions, VellErrors::kFileWriterReports, pResult, nError);
}

int VellPDFToolsWriteLines(int nColorMode, const CString& strPath, const VellPDFToolsLines* pLines,
                           VELLPDF_PERMISSION nPermission, const CString& strOwnerPassword,
                           const CString& strUserPassword, const VellPDFToolsObserver* pObserver,
                           const VellPDFToolsOptions* pOptions, VellPDFToolsResult* pResult)
{
    // The source keeps the pointer and calls back while the write runs, so pLines and its context
    // must stay valid until this function returns.
    CCallerLineSource source(pLines);
    int nError = 0;
    return WriteFromSource(nColorMode, strPath, source, nPermission, strOwnerPassword, strUserPassword, pObserver,
                           pOptions, VellErrors::kFileWriterReports, pResult, nError);
}

int VellPDFToolsWriteDocument(CVellPDFDocument1* pDocument, const CString& strPath, VELLPDF_PERMISSION nPermission,
                              const CString& strOwnerPassword, const CString& strUserPassword,
                              const VellPDFToolsObserver* pObserver, const VellPDFToolsOptions* pOptions,
                              VellPDFToolsResult* pResult)
{
    // No writer runs for a null document, so the result is filled by hand with the fatal report.
    // The other fields keep their defaults, and ReportFailure is not reached because there are no
    // document lines to call it on.
    if (!pDocument) {
        VellPDFToolsResult result;
        result.pszCode = VellErrors::kDocumentReports.fatal.pszCode;
        result.pszMessage = VellErrors::kDocumentReports.fatal.pszMessage;
        std::snprintf(result.szReason, sizeof result.szReason, "no document");
        if (pResult)
            *pResult = result;
        return 0;
    }
    // Monochrome, as CVellPDFDocument1::Write writes.
    CVellPDFDocumentLines lines(*pDocument);
    int nError = 0;
    const int nWritten = WriteFromSource(0, strPath, lines, nPermission, strOwnerPassword, strUserPassword, pObserver,
                                         pOptions, VellErrors::kDocumentReports, pResult, nError);
    // Comes after the write has filled pResult, and gets the error kind rather than the chosen
    // report.
    if (!nWritten)
        lines.ReportFailure(nError);
    return nWritten;
}

const char* VellPDFToolsErrorName(unsigned long nErrorNo)
{
    // unsigned long can be 64 bits wide. Without this test the cast would cut 0x100000001 to 1 and
    // give the name of a different error.
    if (nErrorNo > UINT32_MAX)
        return nullptr;
    return HPdfErrorName(static_cast<uint32_t>(nErrorNo));
}

const char* VellPDFToolsVersion()
{
    return VELLPDF_VERSION_STRING;
}
