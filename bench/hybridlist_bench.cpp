// HybridList against std::multimap: inserting and finding 1,000,000 random int32 keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "kr/HybridList.h"
#include "kr/KrGranularity.h"

namespace {

// One million keys are used for both the inserts and the finds, and the per-key figures divide by
// this number.
constexpr int kKeys = 1000000;

using IntList = HybridList<int32_t>;

// The fixed seed 42 gives every run the same keys. They are built once, on the first call, into a
// function-local static. Duplicate keys can occur among 32-bit random values.
const std::vector<int32_t>& RandomKeys() {
    static const std::vector<int32_t> keys = [] {
        std::mt19937 rng(42);
        std::vector<int32_t> v(kKeys);
        for (int32_t& l : v) l = static_cast<int32_t>(rng());
        return v;
    }();
    return keys;
}

// The same keys in another order, so that finds do not follow the insertion order.
const std::vector<int32_t>& ShuffledKeys() {
    static const std::vector<int32_t> keys = [] {
        std::vector<int32_t> v = RandomKeys();
        // A separate seed, 7, fixes the find order across runs.
        std::shuffle(v.begin(), v.end(), std::mt19937(7));
        return v;
    }();
    return keys;
}

// Pool bytes in use in the size class of the index nodes.
int64_t IndexBytesInUse() {
    // Multiplies the sum of the size class's alloc and free counts by its block size. The
    // difference before and after a build is what the index added.
    const KrGranularity* pgran = KrGranularity::ForSize(sizeof(HybridIndexNode));
    return (pgran->GetAllocCount() + pgran->GetFreeCount()) *
           static_cast<int64_t>(pgran->GetSize());
}

std::unique_ptr<IntList> BuildList() {
    auto pList = std::make_unique<IntList>(true, SortMode::AscendingAfterEqual);
    for (int32_t lKey : RandomKeys()) {
        auto* pElem = new HybridListElement<int32_t>;
        pElem->_key = lKey;
        pList->Insert(pElem);
    }
    return pList;
}

std::multimap<int32_t, int32_t> BuildMap() {
    std::multimap<int32_t, int32_t> map;
    for (int32_t lKey : RandomKeys()) map.emplace(lKey, lKey);
    return map;
}

// Also reports the pool bytes that the index takes per key (the elements take 16).
void BM_HybridListInsert(benchmark::State& state) {
    // Building the keys here keeps their one-time generation out of the first timed iteration.
    RandomKeys();
    int64_t i64IndexBytes = 0;
    for (auto _ : state) {
        const int64_t i64BytesBefore = IndexBytesInUse();
        std::unique_ptr<IntList> pList = BuildList();
        // Measuring and destroying the list are left out of the time. Only the last iteration's
        // byte count is reported.
        state.PauseTiming();
        i64IndexBytes = IndexBytesInUse() - i64BytesBefore;
        pList.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    // For example, 24,000,000 index bytes become 24 bytes per key.
    state.counters["index_bytes_per_key"] = static_cast<double>(i64IndexBytes) / kKeys;
}

void BM_MultimapInsert(benchmark::State& state) {
    RandomKeys();
    for (auto _ : state) {
        std::multimap<int32_t, int32_t> map = BuildMap();
        state.PauseTiming();
        map.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_HybridListFind(benchmark::State& state) {
    const std::unique_ptr<IntList> pList = BuildList();
    const std::vector<int32_t>& keys = ShuffledKeys();
    for (auto _ : state) {
        // DoNotOptimize keeps each find result alive, so the lookups cannot be dropped.
        for (int32_t lKey : keys) benchmark::DoNotOptimize(pList->Find(lKey));
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_MultimapFind(benchmark::State& state) {
    const std::multimap<int32_t, int32_t> map = BuildMap();
    const std::vector<int32_t>& keys = ShuffledKeys();
    for (auto _ : state) {
        for (int32_t lKey : keys) benchmark::DoNotOptimize(map.find(lKey));
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

BENCHMARK(BM_HybridListInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultimapInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HybridListFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultimapFind)->Unit(benchmark::kMillisecond);

}  // namespace
