#include "Jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Stop.h"

namespace vellcli {

bool RunJobs(std::size_t nCount, int nThreads, CConsole& console,
             const std::function<JobReport(std::size_t, std::size_t)>& fnJob)
{
    // The jobs that have ended, and of those that ended before an earlier
    // one the reports that have anything to print or are failures, by job.
    std::vector<bool> done(nCount, false);
    std::map<std::size_t, JobReport> waiting;
    std::size_t nNextToPrint = 0;
    std::mutex mutex;
    std::atomic<std::size_t> nNextJob{0};
    bool bAllOk = true;

    auto print = [&](const JobReport& report) {
        console.Print(stdout, report.strOut);
        console.Print(stderr, report.strErr);
        bAllOk = bAllOk && report.bOk;
    };
    auto work = [&](std::size_t nWorker) {
        for (std::size_t i = nNextJob++; i < nCount; i = nNextJob++) {
            JobReport report;
            const bool bRun = !StopRequested();
            try {
                if (bRun)
                    report = fnJob(i, nWorker);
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
            console.Print(stdout, report.strNow);
            console.CountDone();
            done[i] = true;
            if (i != nNextToPrint) {
                if (!report.bOk || !report.strOut.empty() || !report.strErr.empty()) {
                    report.strNow.clear();
                    waiting.emplace(i, std::move(report));
                }
                continue;
            }
            // This report, and every one that no unfinished one precedes.
            print(report);
            while (++nNextToPrint < nCount && done[nNextToPrint]) {
                auto it = waiting.find(nNextToPrint);
                if (it != waiting.end()) {
                    print(it->second);
                    waiting.erase(it);
                }
            }
        }
    };

    const std::size_t nWorkers = std::min<std::size_t>(nCount, static_cast<std::size_t>(std::max(nThreads, 1)));
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < nWorkers; ++k) {
        try {
            threads.emplace_back(work, k);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    work(0);
    for (std::thread& thread : threads)
        thread.join();
    return bAllOk;
}

}  // namespace vellcli
