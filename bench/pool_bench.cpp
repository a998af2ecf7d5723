// The granularity pool and KrString against glibc malloc/free and std::string, single-threaded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kr/KrGranularity.h"
#include "kr/KrString.h"

namespace {

// Blocks taken and returned per iteration: enough to walk the free lists, few enough to stay in
// the caches, like a program's working set of strings and nodes.
constexpr int kBatch = 64;

void BM_PoolAllocFree(benchmark::State& state) {
    const size_t stSize = static_cast<size_t>(state.range(0));
    KrGranularity& gran = *KrGranularity::ForSize(stSize);
    void* apv[kBatch];
    for (auto _ : state) {
        for (void*& pv : apv) pv = gran.Alloc(stSize, nullptr);
        benchmark::DoNotOptimize(apv);
        for (void* pv : apv) gran.Free(pv, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocFree(benchmark::State& state) {
    const size_t stSize = static_cast<size_t>(state.range(0));
    void* apv[kBatch];
    for (auto _ : state) {
        for (void*& pv : apv) pv = malloc(stSize);
        benchmark::DoNotOptimize(apv);
        for (void* pv : apv) free(pv);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Builds a text of the given length from 8-character pieces.
void BM_KrStringAppend(benchmark::State& state) {
    const int nPieces = static_cast<int>(state.range(0)) / 8;
    for (auto _ : state) {
        KrString str;
        for (int i = 0; i < nPieces; ++i) str += "abcdefgh";
        benchmark::DoNotOptimize(str.GetCharPtr());
    }
}

void BM_StdStringAppend(benchmark::State& state) {
    const int nPieces = static_cast<int>(state.range(0)) / 8;
    for (auto _ : state) {
        std::string str;
        for (int i = 0; i < nPieces; ++i) str += "abcdefgh";
        benchmark::DoNotOptimize(str.data());
    }
}

BENCHMARK(BM_PoolAllocFree)->RangeMultiplier(2)->Range(8, 1024);
BENCHMARK(BM_MallocFree)->RangeMultiplier(2)->Range(8, 1024);
BENCHMARK(BM_KrStringAppend)->RangeMultiplier(2)->Range(8, 1024);
BENCHMARK(BM_StdStringAppend)->RangeMultiplier(2)->Range(8, 1024);

}  // namespace
