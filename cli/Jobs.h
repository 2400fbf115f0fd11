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
    std::string strOut;  // for stdout, in input order
    std::string strErr;  // for stderr, in input order
    // For stdout as soon as the job ends, before any report of a job that
    // ends later: the line of --report json.
    std::string strNow;
    bool bOk = true;
    // For a failure, its code ("EVP010") and the lines of strErr that tell
    // it, without "vellpdf: ", for --report json.
    std::string strCode;
    std::string strMessage;
};

// Runs fnJob(i, nWorker) for every i below nCount on up to nThreads threads,
// nWorker being the number, below nThreads, of the thread that runs it: no
// two jobs with the same nWorker run at once. Each report's strNow is printed
// as soon as its job ends, the rest as soon as it and every report before it
// are done: only the reports of jobs that ended before an earlier one are
// held, and only those with something to print. A job that throws reports
// the failure of its input. Once a stop is requested no further job starts,
// and the jobs that fail then report nothing (they failed because of the
// stop). Every job that ends is counted on the console. True when every job
// was ok.
bool RunJobs(std::size_t nCount, int nThreads, CConsole& console,
             const std::function<JobReport(std::size_t, std::size_t)>& fnJob);

}  // namespace vellcli

#endif
