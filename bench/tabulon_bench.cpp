// Tabulon on a table of character, numeric, date and memo fields: DbfToXml and XmlToDbf as whole
// processes, side by side with pgdbf (a DBF-to-SQL converter) on the same table. Prints wall time
// and peak resident memory of each run and the ratio Tabulon / pgdbf for the DBF reading
// direction (goal: below 1). Run at two sizes, the peak memory shows whether it grows with the
// records (goal: it does not, both directions stream).
//
// Usage: tabulon_bench [RECORDS ...]   (default 100000 1000000; files in /dev/shm)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "xbase/xbase_api.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
    double dSeconds = 0;
    long lPeakKiB = 0;
    int nExit = -1;
};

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
    measure.lPeakKiB = usage.ru_maxrss;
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

void Report(const char* pszWhat, long cRecords, const Measure& measure) {
    std::printf("%-22s %9ld records  %7.2f s  peak %7ld KiB  exit %d\n", pszWhat, cRecords,
                measure.dSeconds, measure.lPeakKiB, measure.nExit);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> vecSizes;
    for (int n = 1; n < argc; ++n) vecSizes.push_back(std::atol(argv[n]));
    if (vecSizes.empty()) vecSizes = {100000, 1000000};
    fs::path dir = fs::path("/dev/shm") / ("tabulon_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (long cRecords : vecSizes) {
        if (!MakeTable(dir / "bench", cRecords)) {
            std::fprintf(stderr, "cannot write the table\n");
            fs::remove_all(dir);
            return 1;
        }
        Measure toXml = RunProcess({TABULON_PATH, "bench.dbf"}, dir);
        Measure pgdbf = RunProcess({PGDBF_PATH, "-P", "-m", "bench.fpt", "bench.dbf"}, dir);
        Measure toDbf = RunProcess({TABULON_PATH, "bench.dbf.xml"}, dir);
        Report("Tabulon DbfToXml", cRecords, toXml);
        Report("pgdbf", cRecords, pgdbf);
        Report("Tabulon XmlToDbf", cRecords, toDbf);
        std::printf("ratio DbfToXml / pgdbf: %.2f (goal: below 1)\n\n",
                    toXml.dSeconds / pgdbf.dSeconds);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
