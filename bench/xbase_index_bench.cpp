// The CDX index layer on a large table: appending with three tags against appending without an
// index, index pages read per exact seek, and records per second skipped through a tag.
// Usage: xbase_index_bench [records] [directory]   (defaults: 1000000, a temporary directory)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "api_context.h"
#include "xbase/xbase_api.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time of this process: on a shared machine the ratio of two phases drifts less in
// it than in wall time.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

struct Timing {
    double wall;
    double cpu;
};

std::string nameOf(long i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%07ld", (i * 7919) % 1000003);
    return name;
}

// Appends count records; gives the seconds taken, flush included.
Timing fill(CODE4& cb, const std::string& path, long count, bool tagged) {
    Field4info fields(cb);
    fields.add("NAME", 'C', 10);
    fields.add("QTY", 'N', 8);
    fields.add("FLAG", 'C', 1);
    Tag4info tags(cb);
    tags.add("NAME", "NAME");
    tags.add("QTY", "STR(QTY,8,0)");
    tags.add("FLAGGED", "NAME", "FLAG='T'");
    DATA4* t = d4create(&cb, path.c_str(), fields.fields(), tagged ? tags.tags() : nullptr);
    if (t == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(1);
    }
    FIELD4* name = d4field(t, "NAME");
    FIELD4* qty = d4field(t, "QTY");
    FIELD4* flag = d4field(t, "FLAG");
    auto start = Clock::now();
    double cpuStart = cpuSeconds();
    for (long i = 1; i <= count; ++i) {
        d4appendBlank(t);
        f4assign(name, nameOf(i).c_str());
        f4assignLong(qty, i);
        f4assign(flag, i % 3 == 0 ? "T" : "F");
    }
    d4close(t);
    return {seconds(start), cpuSeconds() - cpuStart};
}

constexpr int kTurns = 5;

// Wall and processor time each the median of their own.
Timing median(std::vector<Timing> timings) {
    auto middle = timings.begin() + static_cast<long>(timings.size() / 2);
    std::nth_element(timings.begin(), middle, timings.end(),
                     [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    double wall = middle->wall;
    std::nth_element(timings.begin(), middle, timings.end(),
                     [](const Timing& a, const Timing& b) { return a.cpu < b.cpu; });
    return {wall, middle->cpu};
}

}  // namespace

int main(int argc, char** argv) {
    long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    if (count <= 0 || argc > 3) {
        std::fprintf(stderr, "usage: xbase_index_bench [records] [directory]\n");
        return 2;
    }
    std::filesystem::path dir = argc > 2 ? std::filesystem::path(argv[2])
                                         : std::filesystem::temp_directory_path() /
                                               ("xbase_index_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.accessMode = xbase::kAccessExclusive;
    cb.safety = 0;

    // This machine's speed drifts by half between runs of a second: the two appends take turns
    // and each figure is the median of its turns.
    std::vector<Timing> plains;
    std::vector<Timing> taggeds;
    for (int turn = 0; turn < kTurns; ++turn) {
        plains.push_back(fill(cb, (dir / "plain").string(), count, false));
        taggeds.push_back(fill(cb, (dir / "tagged").string(), count, true));
    }
    Timing plain = median(plains);
    Timing tagged = median(taggeds);
    std::printf("records                       %ld (appends: medians of %d turns)\n", count,
                kTurns);
    std::printf("append without index          %.2f s (%.2f us/record), cpu %.2f s\n", plain.wall,
                plain.wall * 1e6 / double(count), plain.cpu);
    std::printf(
        "append with three tags        %.2f s (%.2f us/record), %.1fx (goal <= 5x); "
        "cpu %.2f s, %.1fx\n",
        tagged.wall, tagged.wall * 1e6 / double(count), tagged.wall / plain.wall, tagged.cpu,
        tagged.cpu / plain.cpu);

    DATA4* t = d4open(&cb, (dir / "tagged").string().c_str());
    std::mt19937 random(42);
    std::uniform_int_distribution<long> pick(1, count);
    // NAME's keys arrived in random order, QTY's in ascending order (full nodes at the right edge).
    for (const char* tag : {"NAME", "QTY"}) {
        d4tagSelect(t, d4tag(t, tag));
        xbase::cdx::CdxFile& file = d4tagSelected(t)->index->cdx->file();
        const int seeks = 10000;
        uint64_t visits = 0;
        uint64_t reads = 0;
        int found = 0;
        for (int i = 0; i < seeks; ++i) {
            long r = pick(random);
            char qty[16];
            std::snprintf(qty, sizeof qty, "%8ld", r);
            std::string key = tag[0] == 'N' ? nameOf(r) : std::string(qty);
            file.dropCache();  // a cold seek: every page from the file
            file.resetCounts();
            found += d4seek(t, key.c_str()) == 0 ? 1 : 0;
            visits += file.nodeVisits();
            reads += file.pageReads();
        }
        std::printf(
            "exact seek in %-6s          %.2f pages visited, %.2f read from the file "
            "(goal <= 4), %d/%d found\n",
            tag, double(visits) / seeks, double(reads) / seeks, found, seeks);
        auto start = Clock::now();
        long skipped = 0;
        for (int rc = d4top(t); rc == 0 && !d4eof(t); rc = d4skip(t, 1)) ++skipped;
        double skipTime = seconds(start);
        std::printf(
            "skip through tag %-6s       %ld records in %.2f s: %.0f records/s "
            "(goal >= 500000)\n",
            tag, skipped, skipTime, double(skipped) / skipTime);
    }
    d4close(t);
    code4initUndo(&cb);
    if (argc <= 2) std::filesystem::remove_all(dir);
    return 0;
}
