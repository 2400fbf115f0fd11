#include "WriteJob.h"

#include "InputFile.h"
#include "Stop.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vellcli {

namespace {

// libharu's numbers for a file it cannot open and for a failed write; the
// detail of both is errno.
const unsigned long kHpdfFileOpenError = 0x1017;
const unsigned long kHpdfFileIoError = 0x1016;

struct WriteContext {
    ProgressSlot* pSlot;
    WriteOutcome* pOutcome;
    bool bCollectDropped;
};

void OnLineDropped(void* pContext, long nLineIndex, const char* pszReason)
{
    auto* pWrite = static_cast<WriteContext*>(pContext);
    if (pWrite->bCollectDropped)
        pWrite->pOutcome->dropped.push_back({nLineIndex, pszReason ? pszReason : "dropped"});
}

void OnLinesRead(void* pContext, long nRead, long nTotal)
{
    ProgressSlot* pSlot = static_cast<WriteContext*>(pContext)->pSlot;
    pSlot->nLinesTotal.store(nTotal, std::memory_order_relaxed);
    pSlot->nLinesRead.store(nRead, std::memory_order_relaxed);
}

void OnPageDrawn(void* pContext, long nDrawn, long nTotal)
{
    auto* pWrite = static_cast<WriteContext*>(pContext);
    pWrite->pSlot->nPagesTotal.store(nTotal, std::memory_order_relaxed);
    pWrite->pSlot->nPagesDrawn.store(nDrawn, std::memory_order_relaxed);
    pWrite->pOutcome->nPages = nDrawn;
}

int ShouldStop(void*)
{
    return StopRequested() ? 1 : 0;
}

}  // namespace

bool ReadJobInput(const CliOptions& options, const std::string& strInput, CStringArray& lines, JobReport& report,
                  ProgressSlot& slot)
{
    std::string strError, strWarning;
    if (!ReadInput(strInput, options.encoding, lines, strError, strWarning)) {
        slot.Finish();
        report.strErr = "vellpdf: " + strError + "\n";
        report.bOk = false;
        return false;
    }
    if (!strWarning.empty())
        report.strErr += "vellpdf: warning: " + DisplayName(strInput) + ": " + strWarning + "\n";
    return true;
}

WriteOutcome RunWrite(const CliOptions& options, const Passwords& passwords, const std::string& strOutput,
                      const CStringArray& lines, ProgressSlot& slot, bool bCollectDropped)
{
    WriteOutcome outcome;
    WriteContext context{&slot, &outcome, bCollectDropped};
    VellPDFToolsObserver observer;
    observer.pContext = &context;
    observer.pfnLineDropped = &OnLineDropped;
    observer.pfnLinesRead = &OnLinesRead;
    observer.pfnPageDrawn = &OnPageDrawn;
    observer.pfnShouldStop = &ShouldStop;
    VellPDFToolsOptions toolsOptions;
    if (strOutput == "-")
        toolsOptions.nOutputDescriptor = STDOUT_FILENO;
    toolsOptions.bCompress = options.bCompress ? 1 : 0;
    toolsOptions.nEncryption = options.bAes256 ? VELLPDF_TOOLS_AES_256 : VELLPDF_TOOLS_RC4_128;
    toolsOptions.nMaxImageBytes = options.nMaxImageBytes;

    slot.Start();
    VellPDFToolsWriteEx(options.bColor ? 1 : 0, strOutput.c_str(), lines,
                        static_cast<VELLPDF_PERMISSION>(options.nPermission), passwords.strOwner, passwords.strUser,
                        &observer, &toolsOptions, &outcome.result);
    slot.Finish();
    return outcome;
}

std::string DescribeFailure(const VellPDFToolsResult& result)
{
    if (result.szReason[0])
        return result.szReason;
    if (result.nErrorNo != 0)
        return DescribeLibharuError(result.nErrorNo, result.nDetailNo);
    return std::string();
}

std::string DescribeLibharuError(unsigned long nErrorNo, unsigned long nDetailNo)
{
    char szNumber[32];
    std::snprintf(szNumber, sizeof szNumber, "0x%04lX", nErrorNo);
    const char* pszName = VellPDFToolsErrorName(nErrorNo);
    std::string strText = std::string("libharu error ") + szNumber + " " + (pszName ? pszName : "(unknown)");
    if ((nErrorNo == kHpdfFileOpenError || nErrorNo == kHpdfFileIoError) && nDetailNo != 0)
        strText += std::string(" (") + std::strerror(static_cast<int>(nDetailNo)) + ")";
    else if (nDetailNo != 0)
        strText += " (detail " + std::to_string(nDetailNo) + ")";
    return strText;
}

}  // namespace vellcli
