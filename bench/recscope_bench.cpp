// Recscope's record layout and object history on a sparse archive of 100,000 records, each
// against the minimal loop that preads the same 8- or 6-byte pieces (the physical limit of this
// access pattern). The counters give the loop's time and Recscope's time as a multiple of it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BinArch.h"
#include "archive_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kRecords = 100000;
constexpr int32_t kObjNo = 2;

// The archive, written once per run into a temporary folder and removed at exit. The folder is
// in memory where possible: freeing the 100,000 scattered blocks of a sparse file can take minutes
// on a disk file system mounted with discard.
class BenchArchive {
public:
    BenchArchive() {
        fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir_ = base / ("recscope_bench_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / "bench.bin").string();
        archgen::ArchivePlan plan;
        plan.interval = 10;
        plan.maxRecords = kRecords;
        plan.samples = kRecords + kRecords / 3;  // wrapped once
        for (int64_t n = 1; n <= 3; ++n) {
            archgen::ObjectPlan object;
            object.number = n;
            object.pointId = "OBJ_" + std::to_string(n);
            object.valueFormat = binarch::kFormatFloat;
            object.step = 0.5;
            plan.objects.push_back(object);
        }
        std::string error = archgen::WriteArchive(path_, plan);
        if (!error.empty()) std::fprintf(stderr, "recscope_bench: %s\n", error.c_str());
    }
    ~BenchArchive() { fs::remove_all(dir_); }
    const std::string& path() const { return path_; }

private:
    fs::path dir_;
    std::string path_;
};

const BenchArchive& Archive() {
    static BenchArchive archive;
    return archive;
}

// The reports write to standard output; while one is measured it goes to /dev/null.
class QuietStdout {
public:
    QuietStdout() : saved_(dup(STDOUT_FILENO)), null_(open("/dev/null", O_WRONLY)) {
        std::fflush(stdout);
        dup2(null_, STDOUT_FILENO);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        close(null_);
    }

private:
    int saved_;
    int null_;
};

template <typename F>
double Seconds(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: one positioned read of the logical record number per record and, for the
// history, one of the object's slot.
int64_t PreadLoop(bool bWithSlot) {
    int fd = open(Archive().path().c_str(), O_RDONLY);
    int64_t sum = 0;
    unsigned char ab[8];
    for (int64_t p = 0; p < kRecords; ++p) {
        if (pread(fd, ab, 8, binarch::RecordOffset(p)) == 8) sum += ab[0];
        if (bWithSlot &&
            pread(fd, ab, 6, binarch::RecordOffset(p) + binarch::SlotOffset(kObjNo)) == 6) {
            sum += ab[0];
        }
    }
    close(fd);
    return sum;
}

template <typename Report>
void CompareWithLoop(benchmark::State& state, bool bWithSlot, Report report) {
    double loopSeconds = 0;
    double reportSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loopSeconds += Seconds([&] { benchmark::DoNotOptimize(PreadLoop(bWithSlot)); });
        state.ResumeTiming();
        reportSeconds += Seconds([&] {
            QuietStdout quiet;
            BinArch binArch;
            binArch.Open(Archive().path().c_str());
            report(binArch);
        });
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["pread_loop_ms"] = loopSeconds / iterations * 1000;
    state.counters["recscope_ms"] = reportSeconds / iterations * 1000;
    state.counters["ratio"] = reportSeconds / loopSeconds;
}

void BM_RecordList(benchmark::State& state) {
    CompareWithLoop(state, false, [](BinArch& binArch) { binArch.PrintRecordList(); });
}

void BM_ObjectHistory(benchmark::State& state) {
    CompareWithLoop(state, true, [](BinArch& binArch) { binArch.PrintObjectHistory("obj_2"); });
}

BENCHMARK(BM_RecordList)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ObjectHistory)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
