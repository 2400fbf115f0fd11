#include "Jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Stop.h"

namespace vellcli {

bool RunJobs(std::size_t nCount, int nThreads, CConsole& console, const std::function<JobReport(std::size_t)>& fnJob)
{
    std::vector<JobReport> reports(nCount);
    std::vector<bool> done(nCount, false);
    std::size_t nNextToPrint = 0;
    std::mutex mutex;
    std::atomic<std::size_t> nNextJob{0};
    bool bAllOk = true;

    auto work = [&] {
        for (std::size_t i = nNextJob++; i < nCount; i = nNextJob++) {
            JobReport report;
            const bool bRun = !StopRequested();
            try {
                if (bRun)
                    report = fnJob(i);
            } catch (const std::exception& e) {
                report.strErr += std::string("vellpdf: ") + e.what() + "\n";
                report.bOk = false;
            } catch (...) {
                report.strErr += "vellpdf: unexpected failure\n";
                report.bOk = false;
            }
            if (!bRun || (!report.bOk && StopRequested())) {
                // Not run, or failed for the stop: nothing to tell.
                report = JobReport();
                report.bOk = false;
            }
            std::lock_guard<std::mutex> lock(mutex);
            reports[i] = std::move(report);
            done[i] = true;
            // Print every finished report that no unfinished one precedes.
            while (nNextToPrint < nCount && done[nNextToPrint]) {
                JobReport& next = reports[nNextToPrint];
                console.Print(stdout, next.strOut);
                console.Print(stderr, next.strErr);
                bAllOk = bAllOk && next.bOk;
                next = JobReport();
                ++nNextToPrint;
            }
        }
    };

    std::size_t nWorkers = std::min<std::size_t>(nCount, static_cast<std::size_t>(std::max(nThreads, 1)));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < nWorkers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    return bAllOk;
}

}  // namespace vellcli
