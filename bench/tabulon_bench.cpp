// Tabulon on a table of character, numeric, date and memo fields: DbfToXml and XmlToDbf as whole
// processes, side by side with pgdbf (a DBF-to-SQL converter) on the same table, and the xBase
// engine's own reads of every field of every record (the floor under DbfToXml). Prints the
// medians of wall time, CPU time (user + system) and peak resident memory of each, and the ratio
// Tabulon / pgdbf for the DBF reading direction (goal: below 1). Run at two sizes, the peak
// memory shows whether it grows with the records (goal: it does not, both directions stream).
// The runs of one size are interleaved, so a busy machine weighs on all of them alike.
//
// Usage: tabulon_bench [-r REPEATS] [RECORDS ...]   (default 3 repeats of 100000 and 1000000
// records; files in /dev/shm)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/xbase_api.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
    double dSeconds = 0;
    double dCpuSeconds = 0;
    long lPeakKiB = 0;
    int nExit = -1;
};

double Seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec * 1e-6; }

double CpuSeconds(const rusage& usage) { return Seconds(usage.ru_utime) + Seconds(usage.ru_stime); }

// Runs the program in dir with standard output to outPath (or /dev/null).
Measure RunProcess(const std::vector<std::string>& vecArgs, const fs::path& dir,
                   const char* pszOut = "/dev/null") {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int fd = open(pszOut, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        std::vector<char*> vecArgv;
        for (const std::string& str : vecArgs) vecArgv.push_back(const_cast<char*>(str.c_str()));
        vecArgv.push_back(nullptr);
        execv(vecArgv[0], vecArgv.data());
        _exit(127);
    }
    Measure measure;
    int nStatus = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &nStatus, 0, &usage) == pid && WIFEXITED(nStatus)) {
        measure.nExit = WEXITSTATUS(nStatus);
    }
    measure.dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.dCpuSeconds = CpuSeconds(usage);
    measure.lPeakKiB = usage.ru_maxrss;
    return measure;
}

// Reads every field of every record in record order as DbfToXml does, in this process.
Measure ReadThroughEngine(const fs::path& base) {
    Measure measure;
    CODE4 code;
    code4initLow(&code, nullptr, 0, 0);
    code.readOnly = 1;
    code.autoOpen = 0;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    auto start = std::chrono::steady_clock::now();
    DATA4* pdata = d4open(&code, base.c_str());
    if (pdata != nullptr) {
        std::vector<FIELD4*> vecFields;
        for (short j = 1; j <= d4numFields(pdata); ++j) vecFields.push_back(d4fieldJ(pdata, j));
        unsigned long ulBytes = 0;
        int rc = d4top(pdata);
        for (; rc == 0; rc = d4skip(pdata, 1)) {
            for (FIELD4* pfield : vecFields) {
                std::string_view bytes(f4memoPtr(pfield), f4memoLen(pfield));
                ulBytes += bytes.size();
            }
        }
        measure.nExit = (rc < 0 || ulBytes == 0) ? 1 : 0;
        d4close(pdata);
    }
    measure.dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    measure.dCpuSeconds = CpuSeconds(after) - CpuSeconds(before);
    code4initUndo(&code);
    return measure;
}

// The median of each figure on its own; a failed run shows in the exit code.
Measure Median(std::vector<Measure> vecRuns) {
    auto median = [&](auto member) {
        std::sort(vecRuns.begin(), vecRuns.end(),
                  [&](const Measure& a, const Measure& b) { return a.*member < b.*member; });
        return vecRuns[vecRuns.size() / 2].*member;
    };
    Measure measure;
    measure.dSeconds = median(&Measure::dSeconds);
    measure.dCpuSeconds = median(&Measure::dCpuSeconds);
    measure.lPeakKiB = median(&Measure::lPeakKiB);
    measure.nExit = 0;
    for (const Measure& run : vecRuns) {
        if (run.nExit != 0) measure.nExit = run.nExit;
    }
    return measure;
}

bool MakeTable(const fs::path& base, long cRecords) {
    static const FIELD4INFO kFields[] = {
        {"NAME", 'C', 30, 0, 0}, {"AMOUNT", 'N', 12, 2, 0}, {"WHEN", 'D', 8, 0, 0},
        {"NOTE", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0},
    };
    CODE4 code;
    code4initLow(&code, nullptr, 0, 0);
    code.safety = 0;
    code.accessMode = xbase::kAccessExclusive;
    DATA4* pdata = d4create(&code, base.c_str(), kFields, nullptr);
    if (pdata == nullptr) return false;
    FIELD4* apfield[4];
    for (short j = 0; j < 4; ++j) apfield[j] = d4fieldJ(pdata, static_cast<short>(j + 1));
    char achText[96];
    for (long l = 1; l <= cRecords; ++l) {
        d4appendBlank(pdata);
        std::snprintf(achText, sizeof achText, "customer %ld", l);
        f4assign(apfield[0], achText);
        f4assignDouble(apfield[1], static_cast<double>(l) * 0.25);
        std::snprintf(achText, sizeof achText, "20%02ld%02ld%02ld", l % 30, l % 12 + 1, l % 28 + 1);
        f4assign(apfield[2], achText);
        int n = std::snprintf(achText, sizeof achText, "order %ld\r\nshipped\tcomplete", l);
        f4memoAssignN(apfield[3], achText, static_cast<unsigned>(n));
    }
    int rc = d4close(pdata);
    code4initUndo(&code);
    return rc == 0;
}

// A peak of 0 stands for a measure taken inside this process, which has no peak of its own.
void Report(const char* pszWhat, long cRecords, const Measure& measure) {
    std::string strPeak = measure.lPeakKiB != 0 ? std::to_string(measure.lPeakKiB) : "-";
    std::printf("%-22s %9ld records  %7.2f s  cpu %7.2f s  peak %7s KiB  exit %d\n", pszWhat,
                cRecords, measure.dSeconds, measure.dCpuSeconds, strPeak.c_str(), measure.nExit);
}

}  // namespace

int main(int argc, char** argv) {
    int cRepeats = 3;
    std::vector<long> vecSizes;
    for (int n = 1; n < argc; ++n) {
        if (std::strcmp(argv[n], "-r") == 0 && n + 1 < argc) {
            cRepeats = std::max(1, std::atoi(argv[++n]));
        } else {
            vecSizes.push_back(std::atol(argv[n]));
        }
    }
    if (vecSizes.empty()) vecSizes = {100000, 1000000};
    fs::path dir = fs::path("/dev/shm") / ("tabulon_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (long cRecords : vecSizes) {
        if (!MakeTable(dir / "bench", cRecords)) {
            std::fprintf(stderr, "cannot write the table\n");
            fs::remove_all(dir);
            return 1;
        }
        std::vector<Measure> vecToXml, vecPgdbf, vecEngine, vecToDbf;
        for (int n = 0; n < cRepeats; ++n) {
            vecToXml.push_back(RunProcess({TABULON_PATH, "bench.dbf"}, dir));
            vecPgdbf.push_back(RunProcess({PGDBF_PATH, "-P", "-m", "bench.fpt", "bench.dbf"}, dir));
            vecEngine.push_back(ReadThroughEngine(dir / "bench"));
            vecToDbf.push_back(RunProcess({TABULON_PATH, "bench.dbf.xml"}, dir));
        }
        Measure toXml = Median(vecToXml);
        Measure pgdbf = Median(vecPgdbf);
        std::printf("median of %d runs\n", cRepeats);
        Report("Tabulon DbfToXml", cRecords, toXml);
        Report("pgdbf", cRecords, pgdbf);
        Report("xBase reads alone", cRecords, Median(vecEngine));
        Report("Tabulon XmlToDbf", cRecords, Median(vecToDbf));
        std::printf("ratio DbfToXml / pgdbf: %.2f wall, %.2f cpu (goal: below 1)\n\n",
                    toXml.dSeconds / pgdbf.dSeconds, toXml.dCpuSeconds / pgdbf.dCpuSeconds);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
