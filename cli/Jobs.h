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

// Runs fnJob(i, nWorker) for every i below nCount on up to nThreads threads,
// nWorker being the number, below nThreads, of the thread that runs it: no
// two jobs with the same nWorker run at once. Each report is printed as soon
// as it and every report before it are done: only the reports of jobs that
// ended before an earlier one are held, and only those with something to
// print. A job that throws reports
// the failure of its input. Once a stop is requested no further job starts,
// and the jobs that fail then report nothing (they failed because of the
// stop). Every job that ends is counted on the console. True when every job
// was ok.
bool RunJobs(std::size_t nCount, int nThreads, CConsole& console,
             const std::function<JobReport(std::size_t, std::size_t)>& fnJob);

}  // namespace vellcli

#endif
