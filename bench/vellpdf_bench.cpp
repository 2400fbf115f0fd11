// vellpdf_bench: times VellPDF's writes against direct libharu calls.
//
// Every workload is written by the baseline (direct libharu calls from
// numbers converted beforehand), by the same calls with the fonts measuring
// text through the renderer's width tables, by the file writer from
// print-data lines and, where the records allow it, through the object
// interface. Each write
// runs in a child process of its own, forked once the input is in memory:
// its time is the wall time of the write call alone, its memory the growth
// of the peak resident set (VmHWM, reset through /proc/self/clear_refs just
// before the write) over the resident set just before the write, so the
// input itself is not counted. The variants run in rounds, one after the
// other; a ratio is the median over the rounds of the two times of one
// round, and the table shows each variant's best time. Each output is
// compared byte for byte with the baseline's, which proves that both draw
// the same.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <vellpdf/VellPDF.h>
#include <vellpdf/VellPDFTools.h>

#include "Baseline.h"
#include "Workloads.h"

namespace {

const char* const kUsage = "usage: vellpdf_bench [--quick] [--reps N] [--only TEXT] [--dir DIR] [--keep]\n"
                           "       vellpdf_bench --run WORKLOAD VARIANT [--dir DIR]\n"
                           "\n"
                           "Writes each workload with direct libharu calls (baseline; tables: the same\n"
                           "with the renderer's text width tables), with the file\n"
                           "writer and, for the object ledger, through the object interface, and\n"
                           "prints times, ratios to the baseline, lines per second and peak memory;\n"
                           "then times the vellpdf command rendering a batch with 1, 2, 4 and 8 jobs,\n"
                           "and batches of thousands of one-page inputs with 1, 8 and all cores.\n"
                           "  --quick    smaller workloads and 3 runs each (well under a minute)\n"
                           "  --reps N   runs per variant (default 5, 3 with --quick)\n"
                           "  --only T   only the workloads (kind:size) whose name contains T, or\n"
                           "             one of the comma-separated texts of T\n"
                           "             (\"batch\": only the batch; \"command\": only the\n"
                           "             command's memory; \"large\": only the ledger of\n"
                           "             100,000 pages, which --quick leaves out)\n"
                           "  --dir DIR  where the PDF files go (default: a new folder in $TMPDIR)\n"
                           "  --keep     keep the PDF files\n"
                           "  --run      one write in this process, for profilers: WORKLOAD is\n"
                           "             ledger:N, logo:N (the ledger with a PNG logo on every page),\n"
                           "             dense:N, text:N, object:N, embed:N (the ledger,\n"
                           "             with embedded fonts too) or invoices:N (N one-page\n"
                           "             documents, one after the other); VARIANT is baseline,\n"
                           "             tables, writer, object, compress, aes-256 or embedded\n";

// kTables: the baseline's libharu calls, its fonts measuring text through
// the renderer's width tables. kPlain: the file writer over the same lines
// without their image records (the logo ledger's plain ledger, measured in
// the same rounds). compress and aes-256: the tools interface's output
// options, through the same writer (their output differs from the
// baseline's by design).
// embedded: the tools interface with embedded fonts (the IPA fonts that
// fontconfig finds), over the same lines. An invoices:N workload writes N
// one-page documents one after the other in the same process, as a batch
// does: what the fonts cost a process that writes many documents.
enum Variant { kBaseline, kTables, kWriter, kObject, kPlain, kCompress, kAes256, kEmbedded };
const char* const kVariantNames[] = {"baseline", "tables",   "writer",  "object",
                                     "plain",    "compress", "aes-256", "embedded"};

// One workload with everything its variants need, made before any timing.
struct Prepared {
    std::string strWorkload;
    bench::Logo logo;
    bench::Workload workload;
    CStringArray lines;
    CStringArray plainLines;  // logo workloads: the lines without the logo
    std::unique_ptr<bench::Baseline> pBaseline;
    CLPVell<CVellPDFDocument1> doc;
    // invoices: the documents written after the first, to the same file.
    std::vector<CStringArray> moreLines;
    std::vector<std::unique_ptr<bench::Baseline>> moreBaselines;
    std::size_t nMoreLines = 0;
};

// strDir: where a workload's image files are written.
std::unique_ptr<Prepared> Prepare(const std::string& strWorkload, const std::string& strDir)
{
    std::string::size_type nColon = strWorkload.find(':');
    if (nColon == std::string::npos)
        throw std::runtime_error("workload without size: " + strWorkload);
    std::string strKind = strWorkload.substr(0, nColon);
    int n = std::atoi(strWorkload.c_str() + nColon + 1);
    std::unique_ptr<Prepared> p(new Prepared());
    p->strWorkload = strWorkload;
    if (strKind == "ledger" || strKind == "embed")
        p->workload = bench::MakeLedger(n, false);
    else if (strKind == "invoices" && n > 0) {
        std::vector<bench::Workload> documents = bench::MakeInvoices(n);
        for (std::size_t i = 1; i < documents.size(); ++i) {
            p->moreLines.emplace_back();
            bench::ToLines(documents[i], p->moreLines.back());
            p->moreBaselines.push_back(std::make_unique<bench::Baseline>(documents[i]));
            p->nMoreLines += bench::LineCount(documents[i]);
        }
        p->workload = std::move(documents[0]);
        p->workload.strName = std::to_string(n) + " invoices";
    } else if (strKind == "object")
        p->workload = bench::MakeLedger(n, true);
    else if (strKind == "dense")
        p->workload = bench::MakeDensePage(n);
    else if (strKind == "text")
        p->workload = bench::MakeTextHeavy(n);
    else if (strKind == "logo") {
        p->logo = bench::WriteLogo(strDir + "/logo.png");
        p->workload = bench::MakeLogoLedger(n, p->logo);
    } else
        throw std::runtime_error("unknown workload: " + strWorkload);
    bench::ToLines(p->workload, p->lines);
    if (!p->logo.strPath.empty())
        bench::ToLines(bench::MakeLedger(n, false), p->plainLines);
    p->pBaseline.reset(new bench::Baseline(p->workload, p->logo.strPath.empty() ? nullptr : &p->logo));
    if (p->workload.bObjects)
        p->doc = bench::ToDocument(p->workload);
    return p;
}

std::vector<Variant> VariantsOf(const Prepared& p)
{
    if (p.workload.bObjects)
        return {kBaseline, kTables, kWriter, kObject};
    if (p.plainLines.GetSize() > 0)
        return {kBaseline, kTables, kWriter, kPlain};
    if (p.strWorkload.compare(0, 7, "ledger:") == 0)
        return {kBaseline, kTables, kWriter, kCompress, kAes256, kEmbedded};
    if (p.strWorkload.compare(0, 6, "embed:") == 0)
        return {kBaseline, kTables, kWriter, kEmbedded};
    if (p.strWorkload.compare(0, 9, "invoices:") == 0)
        return {kBaseline, kWriter, kEmbedded};
    return {kBaseline, kTables, kWriter};
}

// One document's write.
bool RunWrite(const Prepared& p, const bench::Baseline& baseline, const CStringArray& lines, Variant nVariant,
              const std::string& strPath, CVellPDFFileWriter1* pWriter)
{
    switch (nVariant) {
    case kBaseline:
        return baseline.Write(strPath);
    case kTables:
        return baseline.Write(strPath, true);
    case kWriter:
        return pWriter->Write(0, CString(strPath.c_str()), lines, VELLPDF_PERMISSION_DEFAULT, CString(), CString()) ==
               1;
    case kObject:
        return p.doc->Write(strPath.c_str()) == 1;
    case kCompress:
    case kAes256: {
        VellPDFToolsOptions options;
        options.bCompress = nVariant == kCompress;
        options.nEncryption = VELLPDF_TOOLS_AES_256;
        bool bAes = nVariant == kAes256;
        return VellPDFToolsWriteEx(0, CString(strPath.c_str()), lines, VELLPDF_PERMISSION_DEFAULT, bAes ? "owner" : "",
                                   bAes ? "user" : "", nullptr, &options, nullptr) == 1;
    }
    case kEmbedded: {
        VellPDFToolsOptions options;
        options.bEmbedFonts = 1;
        return VellPDFToolsWriteEx(0, CString(strPath.c_str()), lines, VELLPDF_PERMISSION_DEFAULT, "", "", nullptr,
                                   &options, nullptr) == 1;
    }
    case kPlain:
        return pWriter->Write(0, CString(strPath.c_str()), p.plainLines, VELLPDF_PERMISSION_DEFAULT, CString(),
                              CString()) == 1;
    }
    return false;
}

// The write itself, the only part that is timed: the workload's document,
// then those of an invoices workload, each to the same file.
bool RunWrite(const Prepared& p, Variant nVariant, const std::string& strPath, CVellPDFFileWriter1* pWriter)
{
    bool bOk = RunWrite(p, *p.pBaseline, p.lines, nVariant, strPath, pWriter);
    for (std::size_t i = 0; bOk && i < p.moreLines.size(); ++i)
        bOk = RunWrite(p, *p.moreBaselines[i], p.moreLines[i], nVariant, strPath, pWriter);
    return bOk;
}

long ReadStatusKB(const char* pszKey)
{
    std::ifstream in("/proc/self/status");
    std::string strLine;
    std::size_t nKey = std::strlen(pszKey);
    while (std::getline(in, strLine)) {
        if (strLine.compare(0, nKey, pszKey) == 0 && strLine.size() > nKey && strLine[nKey] == ':')
            return std::atol(strLine.c_str() + nKey + 1);
    }
    return -1;
}

// Resets VmHWM to the current resident set; false where the kernel does not
// allow it.
bool ResetPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    bool bOk = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && bOk;
}

struct Sample {
    bool bOk = false;
    bool bPeakReset = false;
    double fSeconds = 0.0;
    double fUserSeconds = 0.0;  // CPU time of the write
    double fSystemSeconds = 0.0;
    long nMinorFaults = 0;
    long nRssBeforeKB = 0;
    long nPeakKB = 0;
};

double Seconds(const timeval& tv)
{
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

// One write in the calling process.
Sample MeasureHere(const Prepared& p, Variant nVariant, const std::string& strPath)
{
    CLPVell<CVellPDFFileWriter1> writer;
    VellPDFCreateInstance(CIDPDF_FILEWRITER, writer.ReceiveBase());
    Sample s;
    malloc_trim(0);
    s.bPeakReset = ResetPeak();
    s.nRssBeforeKB = ReadStatusKB("VmRSS");
    rusage ru0, ru1;
    ::getrusage(RUSAGE_SELF, &ru0);
    auto t0 = std::chrono::steady_clock::now();
    s.bOk = RunWrite(p, nVariant, strPath, writer);
    auto t1 = std::chrono::steady_clock::now();
    ::getrusage(RUSAGE_SELF, &ru1);
    s.nPeakKB = ReadStatusKB("VmHWM");
    s.fSeconds = std::chrono::duration<double>(t1 - t0).count();
    s.fUserSeconds = Seconds(ru1.ru_utime) - Seconds(ru0.ru_utime);
    s.fSystemSeconds = Seconds(ru1.ru_stime) - Seconds(ru0.ru_stime);
    s.nMinorFaults = ru1.ru_minflt - ru0.ru_minflt;
    return s;
}

// One write in a child process forked for it.
Sample MeasureInChild(const Prepared& p, Variant nVariant, const std::string& strPath)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(fds[0]);
        Sample s = MeasureHere(p, nVariant, strPath);
        ssize_t n = ::write(fds[1], &s, sizeof s);
        ::_exit(n == static_cast<ssize_t>(sizeof s) ? 0 : 1);
    }
    ::close(fds[1]);
    Sample s;
    ssize_t n = ::read(fds[0], &s, sizeof s);
    ::close(fds[0]);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    if (n != static_cast<ssize_t>(sizeof s) || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        s.bOk = false;
    return s;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

struct Result {
    double fBest = 0.0;         // seconds
    std::vector<double> times;  // seconds, one per round
    std::vector<double> cpus;   // CPU seconds (user and system), one per round
    long nPeakKB = 0;           // growth, the largest of the runs
    bool bOk = true;
    bool bSame = true;  // output equal to the baseline's
    bool bPeakReset = true;
    long long nFileBytes = 0;  // size of the PDF file
};

struct Row {
    std::string strName;
    std::string strWorkload;
    std::size_t nLines = 0;
    std::map<Variant, Result> results;
};

Row Measure(const Prepared& p, int nReps, const std::string& strDir, bool bKeep)
{
    Row row;
    row.strName = p.workload.strName;
    row.strWorkload = p.strWorkload;
    row.nLines = bench::LineCount(p.workload) + p.nMoreLines;
    std::vector<Variant> variants = VariantsOf(p);
    std::map<Variant, std::string> firstPaths;
    std::string strStem = strDir + "/" + p.strWorkload;
    std::replace(strStem.begin() + static_cast<std::ptrdiff_t>(strDir.size()), strStem.end(), ':', '-');
    for (int nRep = 0; nRep < nReps; ++nRep) {
        for (Variant v : variants) {
            std::string strPath = strStem + "-" + kVariantNames[v] + "-" + std::to_string(nRep) + ".pdf";
            Sample s = MeasureInChild(p, v, strPath);
            Result& r = row.results[v];
            r.bOk = r.bOk && s.bOk;
            r.bPeakReset = r.bPeakReset && s.bPeakReset;
            if (nRep == 0 || s.fSeconds < r.fBest)
                r.fBest = s.fSeconds;
            r.times.push_back(s.fSeconds);
            r.cpus.push_back(s.fUserSeconds + s.fSystemSeconds);
            r.nPeakKB = std::max(r.nPeakKB, s.nPeakKB - s.nRssBeforeKB);
            if (nRep == 0) {
                firstPaths[v] = strPath;
                std::ifstream file(strPath, std::ios::binary | std::ios::ate);
                r.nFileBytes = file ? static_cast<long long>(file.tellg()) : -1;
            } else if (!bKeep)
                std::remove(strPath.c_str());
        }
    }
    for (Variant v : variants) {
        if (v != kBaseline && v < kPlain)
            row.results[v].bSame = SameFile(firstPaths[kBaseline], firstPaths[v]);
    }
    if (!bKeep) {
        for (auto& entry : firstPaths)
            std::remove(entry.second.c_str());
    }
    return row;
}

// The median over the rounds of a's time over b's time in the same round:
// the variants of a round run one after the other, so a slower spell of the
// machine weighs on both.
double PairedRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (b[i] > 0)
            ratios.push_back(a[i] / b[i]);
    }
    if (ratios.empty())
        return 0.0;
    std::sort(ratios.begin(), ratios.end());
    std::size_t n = ratios.size();
    return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2.0;
}

void PrintHeader()
{
    std::printf("%-26s %-9s %9s %9s %11s %7s %7s %9s %8s %8s %6s %5s\n", "workload", "variant", "lines", "ms",
                "baseline ms", "ratio", "cpu x", "klines/s", "peak MB", "base MB", "mem x", "same");
}

void PrintRow(const Row& row)
{
    const Result& base = row.results.at(kBaseline);
    for (const auto& entry : row.results) {
        const Result& r = entry.second;
        double fRatio = PairedRatio(r.times, base.times);
        double fCpuRatio = PairedRatio(r.cpus, base.cpus);
        double fMemRatio = base.nPeakKB > 0 ? static_cast<double>(r.nPeakKB) / static_cast<double>(base.nPeakKB) : 0;
        std::printf("%-26s %-9s %9zu %9.1f %11.1f %7.3f %7.3f %9.0f %8.1f %8.1f %6.2f %5s%s\n", row.strName.c_str(),
                    kVariantNames[entry.first], row.nLines, r.fBest * 1e3, base.fBest * 1e3, fRatio, fCpuRatio,
                    static_cast<double>(row.nLines) / r.fBest / 1e3, static_cast<double>(r.nPeakKB) / 1024.0,
                    static_cast<double>(base.nPeakKB) / 1024.0, fMemRatio,
                    entry.first == kBaseline || entry.first >= kPlain ? "-" : (r.bSame ? "yes" : "NO"),
                    r.bOk ? "" : "  FAILED");
    }
    std::fflush(stdout);
}

// The dense page with one round of the mix (112 records): the reference for
// the marginal figures of the larger pages.
const char* const kDenseReference = "dense:112";

// Per-record figures of the dense page series: over all records, and net of
// the reference page (its fixed costs: the document, the fonts, the file).
// Returns, per variant, the spread (largest / smallest) of the net time and
// of the net memory per record.
std::map<Variant, std::pair<double, double>> PrintScaling(const std::vector<Row>& rows)
{
    std::map<Variant, std::pair<double, double>> spreads;
    const Row* pReference = nullptr;
    std::vector<const Row*> dense;
    for (const Row& row : rows) {
        if (row.strWorkload == kDenseReference)
            pReference = &row;
        else if (row.strWorkload.compare(0, 6, "dense:") == 0)
            dense.push_back(&row);
    }
    if (dense.empty() || !pReference)
        return spreads;
    const double fReferenceRecords = static_cast<double>(pReference->nLines - 1);
    std::printf("\nDense page scaling, per drawing record: 'all' divides the whole write by the records,\n"
                "'net' takes off the write of the page with %.0f records (fixed costs: document, fonts, file)\n",
                fReferenceRecords);
    std::printf("%-10s %-9s %11s %11s %11s %11s\n", "records", "variant", "all ns/rec", "net ns/rec", "all B/rec",
                "net B/rec");
    std::map<Variant, std::vector<double>> nets, mems;
    for (const Row* pRow : dense) {
        double fRecords = static_cast<double>(pRow->nLines - 1);
        for (const auto& entry : pRow->results) {
            const Result& r = entry.second;
            const Result& ref = pReference->results.at(entry.first);
            double fNet = (r.fBest - ref.fBest) * 1e9 / (fRecords - fReferenceRecords);
            double fNetMem = static_cast<double>(r.nPeakKB - ref.nPeakKB) * 1024.0 / (fRecords - fReferenceRecords);
            nets[entry.first].push_back(fNet);
            mems[entry.first].push_back(fNetMem);
            std::printf("%-10.0f %-9s %11.0f %11.0f %11.0f %11.0f\n", fRecords, kVariantNames[entry.first],
                        r.fBest * 1e9 / fRecords, fNet, static_cast<double>(r.nPeakKB) * 1024.0 / fRecords, fNetMem);
        }
    }
    for (const auto& entry : nets) {
        const std::vector<double>& t = entry.second;
        const std::vector<double>& m = mems[entry.first];
        auto tr = std::minmax_element(t.begin(), t.end());
        auto mr = std::minmax_element(m.begin(), m.end());
        spreads[entry.first] = {*tr.second / *tr.first, *mr.second / *mr.first};
        std::printf("%-9s net time per record %.0f..%.0f ns (largest/smallest %.2f), net memory per record "
                    "%.0f..%.0f B (largest/smallest %.2f)\n",
                    kVariantNames[entry.first], *tr.first, *tr.second, *tr.second / *tr.first, *mr.first, *mr.second,
                    *mr.second / *mr.first);
    }
    return spreads;
}

void PrintObjectRatios(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        auto it = row.results.find(kObject);
        if (it == row.results.end())
            continue;
        std::printf("%s: objects / file writer: time %.3f, peak memory %.2f\n", row.strName.c_str(),
                    PairedRatio(it->second.times, row.results.at(kWriter).times),
                    static_cast<double>(it->second.nPeakKB) / static_cast<double>(row.results.at(kWriter).nPeakKB));
    }
}

// The targets, as measured in this run.
void PrintTargets(const std::vector<Row>& rows, const std::map<Variant, std::pair<double, double>>& spreads)
{
    std::printf("\nTargets\n");
    for (const Row& row : rows) {
        const Result& base = row.results.at(kBaseline);
        const Result& writer = row.results.at(kWriter);
        double fTime = PairedRatio(writer.times, base.times);
        double fMem = static_cast<double>(writer.nPeakKB) / static_cast<double>(base.nPeakKB);
        if (row.strWorkload.compare(0, 7, "ledger:") == 0) {
            std::printf("  %-24s whole write <= 0.55 x baseline: %.3f %s\n", row.strName.c_str(), fTime,
                        fTime <= 0.55 ? "met" : "NOT met");
            double fTables = PairedRatio(writer.times, row.results.at(kTables).times);
            std::printf("  %-24s whole write <= 1.10 x baseline with width tables: %.3f %s\n", row.strName.c_str(),
                        fTables, fTables <= 1.10 ? "met" : "NOT met");
        }
        auto compressed = row.results.find(kCompress);
        if (compressed != row.results.end() && compressed->second.nFileBytes > 0) {
            double fSmaller =
                static_cast<double>(writer.nFileBytes) / static_cast<double>(compressed->second.nFileBytes);
            double f = PairedRatio(compressed->second.times, writer.times);
            std::printf("  %-24s compressed >= 4 x smaller: %.2f (%.1f MB -> %.1f MB) %s\n", row.strName.c_str(),
                        fSmaller, static_cast<double>(writer.nFileBytes) / 1e6,
                        static_cast<double>(compressed->second.nFileBytes) / 1e6, fSmaller >= 4 ? "met" : "NOT met");
            std::printf("  %-24s compressed write <= 1.5 x uncompressed: %.3f %s\n", row.strName.c_str(), f,
                        f <= 1.5 ? "met" : "NOT met");
        }
        auto aes = row.results.find(kAes256);
        if (aes != row.results.end()) {
            double f = PairedRatio(aes->second.times, writer.times);
            std::printf("  %-24s AES-256 write <= 1.5 x unencrypted: %.3f %s\n", row.strName.c_str(), f,
                        f <= 1.5 ? "met" : "NOT met");
        }
        auto embedded = row.results.find(kEmbedded);
        if (embedded != row.results.end() && embedded->second.nFileBytes > 0) {
            const double f = PairedRatio(embedded->second.times, writer.times);
            const double fGrowthKB = static_cast<double>(embedded->second.nFileBytes - writer.nFileBytes) / 1024.0;
            // The time targets are the long ledger's and that of many
            // invoices in one process; a page alone mostly measures finding
            // and reading the fonts.
            if (row.strWorkload.compare(0, 7, "ledger:") == 0 || row.strWorkload.compare(0, 9, "invoices:") == 0)
                std::printf("  %-24s embedded fonts write <= 1.5 x without: %.3f %s\n", row.strName.c_str(), f,
                            f <= 1.5 ? "met" : "NOT met");
            else
                std::printf("  %-24s embedded fonts write: %.3f x without\n", row.strName.c_str(), f);
            if (row.strWorkload == "embed:1" || row.strWorkload.compare(0, 9, "invoices:") == 0)
                std::printf("  %-24s embedded fonts grow one page by <= 150 KB: %.1f KB %s\n", row.strName.c_str(),
                            fGrowthKB, fGrowthKB <= 150 ? "met" : "NOT met");
            else
                std::printf("  %-24s embedded fonts grow the file by %.1f KB\n", row.strName.c_str(), fGrowthKB);
        }
        auto it = row.results.find(kObject);
        if (it != row.results.end()) {
            double f = PairedRatio(it->second.times, writer.times);
            std::printf("  %-24s objects <= 1.20 x file writer: %.3f %s\n", row.strName.c_str(), f,
                        f <= 1.20 ? "met" : "NOT met");
        }
        std::printf("  %-24s peak memory <= 1.3 x baseline: %.2f %s\n", row.strName.c_str(), fMem,
                    fMem <= 1.3 ? "met" : "NOT met");
    }
    // A logo on every page costs one image and a placement per page: the
    // PDF grows by what one page with the logo adds, plus a small placement
    // (content operators and a resource entry) for every further page, and
    // the write takes at most 5 % longer than the plain ledger's, measured
    // in the same rounds.
    const Row* pOnePage = nullptr;
    for (const Row& row : rows) {
        if (row.strWorkload == "logo:1")
            pOnePage = &row;
    }
    for (const Row& row : rows) {
        auto plain = row.results.find(kPlain);
        if (plain == row.results.end() || row.strWorkload == "logo:1")
            continue;
        const int nPages = std::atoi(row.strWorkload.c_str() + row.strWorkload.find(':') + 1);
        const Result& logo = row.results.at(kWriter);
        const double fTime = PairedRatio(logo.times, plain->second.times);
        std::printf("  %-24s write time <= 1.05 x the plain ledger's: %.3f %s\n", row.strName.c_str(), fTime,
                    fTime <= 1.05 ? "met" : "NOT met");
        if (!pOnePage)
            continue;
        const long long nFirst = pOnePage->results.at(kWriter).nFileBytes - pOnePage->results.at(kPlain).nFileBytes;
        const long long nExtra = logo.nFileBytes - plain->second.nFileBytes;
        const double fPerPage = static_cast<double>(nExtra - nFirst) / (nPages - 1);
        const double kMaxPlacement = 128.0;  // bytes
        std::printf("  %-24s PDF <= plain ledger + one logo + placements: %lld = %lld + %lld + %d x %.1f bytes %s\n",
                    row.strName.c_str(), logo.nFileBytes, plain->second.nFileBytes, nFirst, nPages - 1, fPerPage,
                    fPerPage <= kMaxPlacement ? "met" : "NOT met");
    }
    auto it = spreads.find(kWriter);
    if (it != spreads.end()) {
        // Constant within +-20 %: every value within 0.8..1.2 of some centre,
        // that is largest / smallest at most 1.2 / 0.8.
        const double kSpread = 1.2 / 0.8;
        std::printf("  dense page, net time per record constant within +-20 %%: spread %.2f %s\n", it->second.first,
                    it->second.first <= kSpread ? "met" : "NOT met");
        std::printf("  dense page, net memory per record constant within +-20 %%: spread %.2f %s\n", it->second.second,
                    it->second.second <= kSpread ? "met" : "NOT met");
    }
}

// Starts the vellpdf command with the arguments, its output to /dev/null.
pid_t StartCommand(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout))
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs the commands at the same time; false when one of them failed.
bool RunCommands(const std::vector<std::vector<std::string>>& commands, double& fSeconds)
{
    auto t0 = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (const std::vector<std::string>& args : commands)
        pids.push_back(StartCommand(args));
    bool bOk = true;
    for (pid_t pid : pids) {
        int nStatus = 0;
        bOk = bOk && pid > 0 && ::waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    }
    fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return bOk;
}

// Throughput of the vellpdf command's parallel batch (render -j N): the
// same inputs rendered with 1, 2, 4 and 8 jobs, each best of nReps runs. For
// comparison, the same inputs shared out to N separate processes of one job
// each: what the machine gives N independent writes. The command embeds no
// fonts here, so that its PDFs are the baseline's byte for byte: false when
// one is not, or a command failed.
bool MeasureBatch(const std::string& strDir, bool bQuick, int nReps)
{
    const int nFiles = bQuick ? 16 : 32;
    const int nPages = bQuick ? 20 : 50;
    bench::Workload w = bench::MakeLedger(nPages, false);
    CStringArray lines;
    bench::ToLines(w, lines);
    std::string strText;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        strText.append(lines[i].GetString(), static_cast<std::size_t>(lines[i].GetLength()));
        strText += '\n';
    }
    std::vector<std::string> inputs;
    for (int i = 0; i < nFiles; ++i) {
        std::string strPath = strDir + "/batch-" + std::to_string(i) + ".tsv";
        std::ofstream(strPath, std::ios::binary) << strText;
        inputs.push_back(strPath);
    }

    std::printf("\nParallel batch: vellpdf render -j N over %d inputs of %d ledger pages (%zu lines) each, best of "
                "%d runs;\n'N processes': the inputs shared out to N separate vellpdf render -j 1 at once\n",
                nFiles, nPages, bench::LineCount(w), nReps);
    std::printf("%-8s %10s %10s %10s %12s   %-14s %10s %12s\n", "workers", "seconds", "files/s", "speed-up",
                "speed-up / N", "N processes s", "speed-up", "speed-up / N");
    double fOne = 0.0;
    bool bAllOk = true;
    for (int nJobs : {1, 2, 4, 8}) {
        std::vector<std::string> batch = {VELLPDF_CLI_PATH, "render", "--no-embed-fonts", "-j", std::to_string(nJobs)};
        batch.insert(batch.end(), inputs.begin(), inputs.end());
        std::vector<std::vector<std::string>> shares(static_cast<std::size_t>(nJobs));
        for (std::size_t k = 0; k < shares.size(); ++k)
            shares[k] = {VELLPDF_CLI_PATH, "render", "--no-embed-fonts", "-j", "1"};
        for (std::size_t i = 0; i < inputs.size(); ++i)
            shares[i % shares.size()].push_back(inputs[i]);

        double fBest = 0.0, fBestShares = 0.0;
        bool bOk = true;
        for (int nRep = 0; nRep < nReps; ++nRep) {
            double f = 0.0, fShares = 0.0;
            bOk = RunCommands({batch}, f) && bOk;
            bOk = RunCommands(shares, fShares) && bOk;
            if (nRep == 0 || f < fBest)
                fBest = f;
            if (nRep == 0 || fShares < fBestShares)
                fBestShares = fShares;
        }
        if (nJobs == 1)
            fOne = fBest;
        std::printf("%-8d %10.3f %10.1f %10.2f %12.2f   %-14.3f %10.2f %12.2f%s\n", nJobs, fBest, nFiles / fBest,
                    fOne / fBest, fOne / fBest / nJobs, fBestShares, fOne / fBestShares, fOne / fBestShares / nJobs,
                    bOk ? "" : "  FAILED");
        std::fflush(stdout);
        bAllOk = bAllOk && bOk;
    }
    const std::string strBaseline = strDir + "/batch-baseline.pdf";
    bool bSame = bench::Baseline(w).Write(strBaseline);
    for (const std::string& strInput : inputs)
        bSame = bSame && SameFile(strBaseline, strInput.substr(0, strInput.size() - 4) + ".pdf");
    std::printf("  every PDF of the batch equal to the baseline's: %s\n", bSame ? "yes" : "NO");
    std::remove(strBaseline.c_str());
    for (const std::string& strInput : inputs) {
        std::remove(strInput.c_str());
        std::remove((strInput.substr(0, strInput.size() - 4) + ".pdf").c_str());
    }
    return bAllOk && bSame;
}

// Writes the lines of the workload into a print-data file at strPath, one
// record per line; returns its size in bytes.
long long WriteInputFile(const bench::Workload& w, const std::string& strPath)
{
    CStringArray lines;
    bench::ToLines(w, lines);
    std::ofstream out(strPath, std::ios::binary);
    long long nBytes = 0;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        out.write(lines[i].GetString(), lines[i].GetLength());
        out.put('\n');
        nBytes += lines[i].GetLength() + 1;
    }
    return out ? nBytes : -1;
}

// Removes the PDF files of a folder.
void RemovePdfs(const std::string& strDir)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(strDir, ec)) {
        if (entry.path().extension() == ".pdf")
            std::filesystem::remove(entry.path(), ec);
    }
}

// Writes names into a list of inputs at strPath, one a line.
void WriteList(const std::string& strPath, const std::vector<std::string>& names, std::size_t nFrom, std::size_t nTo)
{
    std::ofstream out(strPath, std::ios::binary);
    for (std::size_t i = nFrom; i < nTo; ++i)
        out << names[i] << '\n';
}

// The best time of nReps runs of the commands at the same time, each into an
// empty output folder; false when one of them failed.
bool BestOf(int nReps, const std::vector<std::vector<std::string>>& commands, const std::string& strOutDir,
            double& fBest)
{
    bool bOk = true;
    for (int nRep = 0; nRep < nReps; ++nRep) {
        RemovePdfs(strOutDir);
        double f = 0.0;
        bOk = RunCommands(commands, f) && bOk;
        if (nRep == 0 || f < fBest)
            fBest = f;
    }
    return bOk;
}

// Batches of one-page inputs, as a nightly run renders them: one vellpdf
// render --inputs-from LIST --output-dir DIR -j N for N of 1, 8 and all
// cores, without and with embedded fonts, against the same list split over N
// commands of one job at once; and the time per input of a batch of 5,000
// against one of 500 (without embedded fonts, -j 8), which stays when the
// command's work is linear in its inputs. False when a command failed or a
// PDF differs from the baseline's.
bool MeasureTinyBatch(const std::string& strDir, bool bQuick, int nReps)
{
    const std::size_t nSmall = 500, nLarge = 5000, nPlain = bQuick ? 1000 : 2000, nEmbedded = bQuick ? 100 : 500;
    const std::string strIn = strDir + "/tiny-in", strOut = strDir + "/tiny-out";
    ::mkdir(strIn.c_str(), 0700);
    ::mkdir(strOut.c_str(), 0700);
    const bench::Workload w = bench::MakeLedger(1, false);
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < nLarge; ++i) {
        inputs.push_back(strIn + "/page-" + std::to_string(i) + ".tsv");
        WriteInputFile(w, inputs.back());
    }
    const long nCores = ::sysconf(_SC_NPROCESSORS_ONLN);
    std::vector<int> workers = {1, 8};
    if (nCores > 0 && nCores != 1 && nCores != 8)
        workers.push_back(static_cast<int>(nCores));
    std::sort(workers.begin(), workers.end());

    std::printf("\nBatch of one-page inputs: vellpdf render -j N --inputs-from LIST --output-dir DIR over the one-page "
                "ledger\n(%zu lines) as files, best of %d runs; 'N processes': the list split over N commands of "
                "one job at once\n",
                bench::LineCount(w), nReps);
    std::printf("%-9s %7s %8s %10s %10s %14s %10s %12s\n", "fonts", "inputs", "workers", "seconds", "inputs/s",
                "N processes s", "inputs/s", "batch/procs");
    bool bAllOk = true;
    double fPlainEight = 0.0, fSharedEight = 0.0;
    for (bool bEmbed : {false, true}) {
        const std::size_t nCount = bEmbed ? nEmbedded : nPlain;
        const std::string strList = strDir + "/tiny-list.txt";
        WriteList(strList, inputs, 0, nCount);
        for (int nJobs : workers) {
            auto command = [&](int nCommandJobs, const std::string& strCommandList) {
                std::vector<std::string> args = {
                    VELLPDF_CLI_PATH, "render",       "-j",           std::to_string(nCommandJobs),
                    "--inputs-from",  strCommandList, "--output-dir", strOut};
                if (!bEmbed)
                    args.insert(args.begin() + 2, "--no-embed-fonts");
                return args;
            };
            double fBatch = 0.0, fShared = 0.0;
            bool bOk = BestOf(nReps, {command(nJobs, strList)}, strOut, fBatch);
            std::vector<std::vector<std::string>> shares;
            for (int k = 0; nJobs > 1 && k < nJobs; ++k) {
                const std::string strShare = strDir + "/tiny-share-" + std::to_string(k) + ".txt";
                WriteList(strShare, inputs, nCount * static_cast<std::size_t>(k) / static_cast<std::size_t>(nJobs),
                          nCount * static_cast<std::size_t>(k + 1) / static_cast<std::size_t>(nJobs));
                shares.push_back(command(1, strShare));
            }
            if (!shares.empty())
                bOk = BestOf(nReps, shares, strOut, fShared) && bOk;
            for (int k = 0; k < nJobs; ++k)
                std::remove((strDir + "/tiny-share-" + std::to_string(k) + ".txt").c_str());
            const double fCount = static_cast<double>(nCount);
            if (shares.empty())
                std::printf("%-9s %7zu %8d %10.3f %10.0f %14s %10s %12s%s\n", bEmbed ? "embedded" : "plain", nCount,
                            nJobs, fBatch, fCount / fBatch, "-", "-", "-", bOk ? "" : "  FAILED");
            else
                std::printf("%-9s %7zu %8d %10.3f %10.0f %14.3f %10.0f %12.2f%s\n", bEmbed ? "embedded" : "plain",
                            nCount, nJobs, fBatch, fCount / fBatch, fShared, fCount / fShared, fBatch / fShared,
                            bOk ? "" : "  FAILED");
            std::fflush(stdout);
            if (!bEmbed && nJobs == 8) {
                fPlainEight = fBatch;
                fSharedEight = fShared;
            }
            bAllOk = bAllOk && bOk;
        }
        std::remove(strList.c_str());
    }

    // The time per input of a small and a large batch.
    double fSmall = 0.0, fLarge = 0.0;
    for (std::size_t nCount : {nSmall, nLarge}) {
        const std::string strList = strDir + "/tiny-list.txt";
        WriteList(strList, inputs, 0, nCount);
        bAllOk = BestOf(nReps,
                        {{VELLPDF_CLI_PATH, "render", "--no-embed-fonts", "-j", "8", "--inputs-from", strList,
                          "--output-dir", strOut}},
                        strOut, nCount == nSmall ? fSmall : fLarge) &&
                 bAllOk;
        std::remove(strList.c_str());
    }
    const double fSmallMs = fSmall * 1e3 / static_cast<double>(nSmall);
    const double fLargeMs = fLarge * 1e3 / static_cast<double>(nLarge);
    const double fGrowth = fLargeMs / fSmallMs;
    std::printf("  -j 8 over %zu inputs (plain) within 1.5 x of 8 processes: %.2f %s\n", nPlain,
                fPlainEight / fSharedEight, fPlainEight <= 1.5 * fSharedEight ? "met" : "NOT met");
    std::printf("  time per input (plain, -j 8) of %zu inputs against %zu within +-25 %%: %.3f ms / %.3f ms = %.2f "
                "%s\n",
                nLarge, nSmall, fLargeMs, fSmallMs, fGrowth, fGrowth >= 0.75 && fGrowth <= 1.25 ? "met" : "NOT met");

    const std::string strBaseline = strDir + "/tiny-baseline.pdf";
    bool bSame = bench::Baseline(w).Write(strBaseline);
    for (std::size_t i : {std::size_t(0), nLarge - 1})
        bSame = bSame && SameFile(strBaseline, strOut + "/page-" + std::to_string(i) + ".pdf");
    std::printf("  the batch's PDFs (without embedded fonts) equal to the baseline's: %s\n", bSame ? "yes" : "NO");
    std::remove(strBaseline.c_str());
    RemovePdfs(strOut);
    for (const std::string& strInput : inputs)
        std::remove(strInput.c_str());
    ::rmdir(strIn.c_str());
    ::rmdir(strOut.c_str());
    return bAllOk && bSame;
}

// The peak resident set in KB of the command args run to its end, or -1
// when it failed. A child's peak starts at what its parent held when it was
// forked, so the command is started by a fresh small process, this program
// run again with --peak-of.
long CommandPeakKB(const std::vector<std::string>& args)
{
    std::vector<std::string> launcher = {"/proc/self/exe", "--peak-of"};
    launcher.insert(launcher.end(), args.begin(), args.end());
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    std::vector<char*> argv;
    for (std::string& a : launcher)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[64] = "";
    ssize_t n = pid > 0 ? ::read(fds[0], buffer, sizeof buffer - 1) : -1;
    ::close(fds[0]);
    int nStatus = 0;
    if (pid <= 0 || ::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0 || n <= 0)
        return -1;
    return std::atol(buffer);
}

// --peak-of: runs the command, its output to /dev/null, and prints its peak
// resident set in KB; exits 1 when it fails.
int PrintPeakOf(std::vector<std::string> args)
{
    pid_t pid = StartCommand(std::move(args));
    int nStatus = 0;
    rusage ru{};
    if (pid <= 0 || ::wait4(pid, &nStatus, 0, &ru) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return 1;
    std::printf("%ld\n", ru.ru_maxrss);
    return 0;
}

// The vellpdf command's whole process on the 2,000-page ledger as a file,
// without embedded fonts as the baseline: its peak resident set against the
// input's size and the baseline write's peak. The command's resident set
// before it reads anything (libraries: pages of files shared with other
// processes) is measured on an input of one empty page and told apart.
void MeasureCommandMemory(const std::string& strDir, const Row* pLedger, int nReps)
{
    const std::string strInput = strDir + "/command-ledger.tsv", strEmpty = strDir + "/command-empty.tsv";
    const std::string strOutput = strDir + "/command-out.pdf";
    const long long nInputBytes = WriteInputFile(bench::MakeLedger(2000, false), strInput);
    // A ■Page record of A4 in CP932: the command writes no PDF without pages.
    std::ofstream(strEmpty, std::ios::binary) << "\x81\xa1Page\tA4Y\t2970\t2100\n";
    long nPeakKB = -1, nFloorKB = -1;
    for (int i = 0; i < nReps; ++i) {
        long n = CommandPeakKB({VELLPDF_CLI_PATH, "render", "--no-embed-fonts", strInput, "-o", strOutput});
        long nFloor = CommandPeakKB({VELLPDF_CLI_PATH, "render", "--no-embed-fonts", strEmpty, "-o", strOutput});
        nPeakKB = n < 0 || (nPeakKB >= 0 && nPeakKB < n) ? nPeakKB : n;
        nFloorKB = nFloor < 0 || (nFloorKB >= 0 && nFloorKB < nFloor) ? nFloorKB : nFloor;
    }
    std::remove(strInput.c_str());
    std::remove(strEmpty.c_str());
    std::remove(strOutput.c_str());
    const double fInputMB = static_cast<double>(nInputBytes) / 1048576.0;
    const double fPeakMB = static_cast<double>(nPeakKB) / 1024.0, fFloorMB = static_cast<double>(nFloorKB) / 1024.0;
    std::printf(
        "\nThe vellpdf command, whole process, rendering the 2000-page ledger from a %.1f MB file (least of %d "
        "runs):\npeak resident set %.1f MB, of which %.1f MB before reading (a one-page input: the libraries)\n",
        fInputMB, nReps, fPeakMB, fFloorMB);
    if (!pLedger || nPeakKB < 0 || nFloorKB < 0) {
        std::printf("  (no 2000-page ledger row to compare with, or the command failed)\n");
        return;
    }
    const double fBaseMB = static_cast<double>(pLedger->results.at(kBaseline).nPeakKB) / 1024.0;
    const double fLimitMB = 1.3 * fInputMB + fBaseMB;
    std::printf("  command peak <= 1.3 x input + baseline's peak (%.1f MB): %.1f MB without the libraries %s, "
                "%.1f MB with them %s\n",
                fLimitMB, fPeakMB - fFloorMB, fPeakMB - fFloorMB <= fLimitMB ? "met" : "NOT met", fPeakMB,
                fPeakMB <= fLimitMB ? "met" : "NOT met");
}

// A ledger of 100,000 pages (the page tree then has a level of nodes),
// written once by the file writer: its time and memory per page against the
// 2,000-page ledger's.
void MeasureLargeLedger(const std::string& strDir, const Row* pLedger)
{
    std::unique_ptr<Prepared> p = Prepare("ledger:100000", strDir);
    const std::string strPath = strDir + "/ledger-100000.pdf";
    Sample s = MeasureInChild(*p, kWriter, strPath);
    std::remove(strPath.c_str());
    const double fMsPerPage = s.fSeconds * 1e3 / 100000.0;
    const double fCpuPerPage = (s.fUserSeconds + s.fSystemSeconds) * 1e3 / 100000.0;
    const double fKBPerPage = static_cast<double>(s.nPeakKB - s.nRssBeforeKB) / 100000.0;
    std::printf("\nLarge document: the ledger of 100000 pages (%zu lines), file writer, one run%s:\n"
                "%.1f s, %.3f ms per page (CPU %.3f ms), peak +%.1f MB, %.1f KB per page\n",
                bench::LineCount(p->workload), s.bOk ? "" : " FAILED", s.fSeconds, fMsPerPage, fCpuPerPage,
                static_cast<double>(s.nPeakKB - s.nRssBeforeKB) / 1024.0, fKBPerPage);
    if (!pLedger)
        return;
    const Result& ref = pLedger->results.at(kWriter);
    const double fRefMs = ref.fBest * 1e3 / 2000.0;
    const double fRefCpu = *std::min_element(ref.cpus.begin(), ref.cpus.end()) * 1e3 / 2000.0;
    const double fRefKB = static_cast<double>(ref.nPeakKB) / 2000.0;
    auto within = [](double f) { return f >= 0.8 && f <= 1.2 ? "met" : "NOT met"; };
    std::printf("  100000 pages, time per page within +-20 %% of the 2000-page ledger's (%.3f ms): %.2f %s; "
                "CPU %.2f %s\n",
                fRefMs, fMsPerPage / fRefMs, within(fMsPerPage / fRefMs), fCpuPerPage / fRefCpu,
                within(fCpuPerPage / fRefCpu));
    std::printf("  100000 pages, memory per page within +-20 %% of the 2000-page ledger's (%.1f KB): %.2f %s\n", fRefKB,
                fKBPerPage / fRefKB, within(fKBPerPage / fRefKB));
}

// Whether the workload's name contains one of the comma-separated texts of
// --only (all are selected without it).
bool Selected(const std::string& strWorkload, const std::string& strOnly)
{
    std::string::size_type nStart = 0;
    for (;;) {
        std::string::size_type nComma = strOnly.find(',', nStart);
        if (strWorkload.find(strOnly.substr(nStart, nComma - nStart)) != std::string::npos)
            return true;
        if (nComma == std::string::npos)
            return false;
        nStart = nComma + 1;
    }
}

std::string MakeTempDir()
{
    const char* pszTmp = std::getenv("TMPDIR");
    std::string strTemplate = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/vellpdf-bench-XXXXXX";
    std::vector<char> buf(strTemplate.begin(), strTemplate.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("cannot make a folder in " + strTemplate);
    return buf.data();
}

int RunOne(const std::string& strWorkload, const std::string& strVariant, std::string strDir)
{
    Variant nVariant;
    if (strVariant == "baseline")
        nVariant = kBaseline;
    else if (strVariant == "tables")
        nVariant = kTables;
    else if (strVariant == "writer")
        nVariant = kWriter;
    else if (strVariant == "object")
        nVariant = kObject;
    else if (strVariant == "plain")
        nVariant = kPlain;
    else if (strVariant == "compress")
        nVariant = kCompress;
    else if (strVariant == "aes-256")
        nVariant = kAes256;
    else if (strVariant == "embedded")
        nVariant = kEmbedded;
    else
        throw std::runtime_error("unknown variant: " + strVariant);
    bool bOwnDir = strDir.empty();
    if (bOwnDir)
        strDir = MakeTempDir();
    std::unique_ptr<Prepared> p = Prepare(strWorkload, strDir);
    if (nVariant == kObject && !p->workload.bObjects)
        throw std::runtime_error("only object:N workloads have an object variant");
    std::string strPath = strDir + "/run.pdf";
    Sample s = MeasureHere(*p, nVariant, strPath);
    std::printf("%s %s: %zu lines, %.1f ms (user %.1f, system %.1f; %ld page faults), peak +%.1f MB%s\n",
                p->workload.strName.c_str(), strVariant.c_str(), bench::LineCount(p->workload) + p->nMoreLines,
                s.fSeconds * 1e3, s.fUserSeconds * 1e3, s.fSystemSeconds * 1e3, s.nMinorFaults,
                static_cast<double>(s.nPeakKB - s.nRssBeforeKB) / 1024.0, s.bOk ? "" : ", FAILED");
    if (bOwnDir) {
        std::remove(strPath.c_str());
        if (!p->logo.strPath.empty())
            std::remove(p->logo.strPath.c_str());
        ::rmdir(strDir.c_str());
    }
    return s.bOk ? 0 : 1;
}

int Main(int argc, char** argv)
{
    bool bQuick = false, bKeep = false;
    int nReps = 0;
    std::string strOnly, strDir, strRunWorkload, strRunVariant;
    if (argc > 2 && std::strcmp(argv[1], "--peak-of") == 0)
        return PrintPeakOf(std::vector<std::string>(argv + 2, argv + argc));
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quick") {
            bQuick = true;
        } else if (a == "--keep") {
            bKeep = true;
        } else if (a == "--reps" && i + 1 < argc) {
            nReps = std::atoi(argv[++i]);
        } else if (a == "--only" && i + 1 < argc) {
            strOnly = argv[++i];
        } else if (a == "--dir" && i + 1 < argc) {
            strDir = argv[++i];
        } else if (a == "--run" && i + 2 < argc) {
            strRunWorkload = argv[++i];
            strRunVariant = argv[++i];
        } else {
            std::fputs(kUsage, a == "--help" || a == "-h" ? stdout : stderr);
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    if (!strRunWorkload.empty())
        return RunOne(strRunWorkload, strRunVariant, strDir);
    if (nReps <= 0)
        nReps = bQuick ? 3 : 5;

    std::vector<std::string> workloads;
    if (bQuick)
        workloads = {"ledger:200", "embed:1",     "invoices:150", "logo:1",  "logo:200",  "dense:112",
                     "dense:1000", "dense:10000", "dense:100000", "text:20", "object:200"};
    else
        workloads = {"ledger:200",    "ledger:2000", "embed:1",    "invoices:150", "logo:1",
                     "logo:2000",     "dense:112",   "dense:1000", "dense:10000",  "dense:100000",
                     "dense:1000000", "text:200",    "object:200", "object:2000"};

    bool bOwnDir = strDir.empty();
    if (bOwnDir)
        strDir = MakeTempDir();

    std::printf("VellPDF benchmark: %ld CPUs online, best of %d runs per variant, one child process per run;\n"
                "ms = best wall time of the write; ratio = median over the rounds of its time over the baseline's\n"
                "in the same round; cpu x = the same for CPU time (user and system); peak MB = growth of the peak\n"
                "resident set over the resident set just before the write.\n\n",
                ::sysconf(_SC_NPROCESSORS_ONLN), nReps);
    PrintHeader();
    std::vector<Row> rows;
    bool bAllOk = true;
    for (const std::string& strWorkload : workloads) {
        if (!Selected(strWorkload, strOnly))
            continue;
        std::unique_ptr<Prepared> p = Prepare(strWorkload, strDir);
        // The largest workloads take a while: fewer runs.
        int n = bench::LineCount(p->workload) > 500000 ? std::min(nReps, 3) : nReps;
        rows.push_back(Measure(*p, n, strDir, bKeep));
        if (!p->logo.strPath.empty() && !bKeep)
            std::remove(p->logo.strPath.c_str());
        PrintRow(rows.back());
        for (const auto& entry : rows.back().results) {
            bAllOk = bAllOk && entry.second.bOk && entry.second.bSame;
            if (!entry.second.bPeakReset)
                std::printf("  (the peak could not be reset: peak MB includes the input)\n");
        }
    }
    std::map<Variant, std::pair<double, double>> spreads = PrintScaling(rows);
    std::printf("\n");
    PrintObjectRatios(rows);
    PrintTargets(rows, spreads);
    const Row* pLedger = nullptr;
    for (const Row& row : rows) {
        if (row.strWorkload == "ledger:2000")
            pLedger = &row;
    }
    if (strOnly.empty() || Selected("command", strOnly))
        MeasureCommandMemory(strDir, pLedger, std::min(nReps, 3));
    if (!bQuick && (strOnly.empty() || Selected("large", strOnly)))
        MeasureLargeLedger(strDir, pLedger);
    if (strOnly.empty() || std::string("batch").find(strOnly) != std::string::npos) {
        bAllOk = MeasureBatch(strDir, bQuick, std::min(nReps, 3)) && bAllOk;
        bAllOk = MeasureTinyBatch(strDir, bQuick, std::min(nReps, 3)) && bAllOk;
    }
    if (bOwnDir && !bKeep)
        ::rmdir(strDir.c_str());
    return bAllOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vellpdf_bench: %s\n", e.what());
        return 2;
    }
}
