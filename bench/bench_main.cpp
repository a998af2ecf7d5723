// The main of every benchmark that uses the runtime library: the pool is reserved first, as the
// programs do.
#include <benchmark/benchmark.h>

#include "kr/KrGranularity.h"

int main(int argc, char** argv) {
    KrGranularity::_AllocMem(256 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
