// The xBase engine on a 10-field table of 1,000,000 records: appending through the C API against
// writing the same bytes with buffered fwrite, and scanning field by field against reading the
// file as cat does. Goals: both within 3x of their baseline.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "xbase/xbase_api.h"

namespace {

namespace fs = std::filesystem;

constexpr long kRecords = 1000000;

const FIELD4INFO kFields[] = {
    {"NAME", 'C', 20, 0, 0},   {"CODE", 'C', 8, 0, 0},    {"QTY", 'N', 8, 0, 0},
    {"AMOUNT", 'N', 12, 2, 0}, {"RATE", 'F', 10, 4, 0},   {"WHEN", 'D', 8, 0, 0},
    {"OK", 'L', 1, 0, 0},      {"REMARK", 'C', 30, 0, 0}, {"COUNT", 'N', 6, 0, 0},
    {"TOTAL", 'N', 14, 3, 0},  {nullptr, 0, 0, 0, 0},
};

// The folder of the table, made at start and removed at exit.
struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("xbase_bench_" + std::to_string(getpid()));
    BenchDir() { fs::create_directories(path); }
    ~BenchDir() { fs::remove_all(path); }
} gDir;

const fs::path& benchDir() { return gDir.path; }

// Fills the current record field by field, as a program appending rows does.
void fillRecord(DATA4* t, FIELD4* const* f, long i) {
    char name[21];
    std::snprintf(name, sizeof name, "name %ld", i);
    f4assign(f[0], name);
    f4assign(f[1], i % 2 ? "ODD" : "EVEN");
    f4assignLong(f[2], i);
    f4assignDouble(f[3], static_cast<double>(i) * 0.25);
    f4assignDouble(f[4], 1.0 / static_cast<double>(i + 1));
    f4assign(f[5], "20261214");
    f4assign(f[6], i % 3 ? "T" : "F");
    f4assign(f[7], "a remark of some length");
    f4assignLong(f[8], i % 100000);
    f4assignDouble(f[9], static_cast<double>(i) * 1.125);
    (void)t;
}

std::string tablePath() { return (benchDir() / "bench").string(); }

// Writes the table anew: appends under one lock-all, as a bulk loader does.
void makeTable() {
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.safety = 0;
    DATA4* t = d4create(&cb, tablePath().c_str(), kFields, nullptr);
    FIELD4* f[10];
    for (short j = 0; j < 10; ++j) f[j] = d4fieldJ(t, static_cast<short>(j + 1));
    d4lockAllInternal(t, xbase::kLockWrite);
    for (long i = 1; i <= kRecords; ++i) {
        d4appendBlank(t);
        fillRecord(t, f, i);
    }
    d4close(t);
    code4initUndo(&cb);
}

void ensureTable() {
    if (!fs::exists(tablePath() + ".dbf")) makeTable();
}

void BM_AppendThroughApi(benchmark::State& state) {
    for (auto _ : state) makeTable();
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(tablePath() + ".dbf")));
}
BENCHMARK(BM_AppendThroughApi)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string readWhole(const std::string& path) {
    std::string bytes(fs::file_size(path), '\0');
    FILE* in = std::fopen(path.c_str(), "rb");
    size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    bytes.resize(got);
    return bytes;
}

// The same bytes as the appends produce, written record by record through stdio's buffer.
void BM_FwriteSameBytes(benchmark::State& state) {
    ensureTable();
    const std::string table = readWhole(tablePath() + ".dbf");
    const size_t width = 1 + 20 + 8 + 8 + 12 + 10 + 8 + 1 + 30 + 6 + 14;
    const size_t header = table.size() - 1 - width * kRecords;
    for (auto _ : state) {
        FILE* out = std::fopen((benchDir() / "copy.dbf").c_str(), "wb");
        std::fwrite(table.data(), 1, header, out);
        for (long i = 0; i < kRecords; ++i)
            std::fwrite(table.data() + header + i * width, width, 1, out);
        std::fputc(0x1A, out);
        std::fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every record in record order, each of its ten fields read through the API: by pointer
// (converted = false) or, for the numeric fields, as long or double (converted = true).
void scan(benchmark::State& state, bool converted) {
    ensureTable();
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    DATA4* t = d4open(&cb, tablePath().c_str());
    FIELD4* f[10];
    for (short j = 0; j < 10; ++j) f[j] = d4fieldJ(t, static_cast<short>(j + 1));
    for (auto _ : state) {
        long records = 0;
        double sum = 0;
        unsigned bytes = 0;
        for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) {
            if (converted) {
                benchmark::DoNotOptimize(f4ptr(f[0]));
                benchmark::DoNotOptimize(f4ptr(f[1]));
                sum += static_cast<double>(f4long(f[2]));
                sum += f4double(f[3]);
                sum += f4double(f[4]);
                benchmark::DoNotOptimize(f4ptr(f[5]));
                benchmark::DoNotOptimize(*f4ptr(f[6]) == 'T');
                benchmark::DoNotOptimize(f4ptr(f[7]));
                sum += static_cast<double>(f4long(f[8]));
                sum += f4double(f[9]);
            } else {
                for (FIELD4* field : f) bytes += static_cast<unsigned char>(*f4ptr(field));
            }
            ++records;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
        if (records != kRecords) state.SkipWithError("record count differs");
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(tablePath() + ".dbf")));
    code4initUndo(&cb);
}

void BM_ScanFieldPointers(benchmark::State& state) { scan(state, false); }
BENCHMARK(BM_ScanFieldPointers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanFieldsConverted(benchmark::State& state) { scan(state, true); }
BENCHMARK(BM_ScanFieldsConverted)->Unit(benchmark::kMillisecond)->Iterations(3);

// What `cat file > /dev/null` does: 128 KiB reads of the whole file.
void BM_CatFile(benchmark::State& state) {
    ensureTable();
    std::vector<char> buffer(128 * 1024);
    int64_t bytes = 0;
    for (auto _ : state) {
        int fd = ::open((tablePath() + ".dbf").c_str(), O_RDONLY);
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) bytes += n;
        ::close(fd);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
