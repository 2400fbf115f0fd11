// Running one job per input on several threads, with the reports printed in
// input order.
#ifndef VELLPDF_CLI_JOBS_H
#define VELLPDF_CLI_JOBS_H

#include <cstddef>
#include <functional>
#include <string>

#include "Console.h"

namespace vellcli {

struct JobReport {
    std::string strOut;  // for stdout
    std::string strErr;  // for stderr
    bool bOk = true;
};

// Runs fnJob(i) for every i below nCount on up to nThreads threads. Each
// report is printed as soon as it and every report before it are done. A job
// that throws reports the failure of its input. Once a stop is requested no
// further job starts, and the jobs that fail then report nothing (they
// failed because of the stop). True when every job was ok.
bool RunJobs(std::size_t nCount, int nThreads, CConsole& console, const std::function<JobReport(std::size_t)>& fnJob);

}  // namespace vellcli

#endif
