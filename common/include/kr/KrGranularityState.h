// Snapshot of the pool's counters and the memory state report.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kr/KrGranularity.h"

// About 394,000 bytes: keep it off small stacks.
class KrGranularityState {
public:
    struct Section {
        int64_t _i64Total;
        int64_t _ai64Gran[KRGRAN_MAX_POOLS];
        int64_t _ai64Watcher[KRGRAN_NUM_WATCHERS];
    };

    void Clear();
    // Copies every counter and the watcher count under the pool lock (all zero without a pool).
    void Take();
    // "Memory State:" and the totals, pool and watcher lines, each as one debug output line.
    void ReportToDebugOutput() const;
    // The short form on standard output: totals and the pools and watchers that allocated.
    void ReportToStdout() const { ReportShort(stdout); }
    // The same short form into pFile; after an error it goes to standard error, so that what a
    // program wrote on standard output stays clean for a pipe.
    void ReportShort(FILE* pFile) const;

    Section _alloc;
    Section _free;  // counted downwards
    Section _static;
    long _cWatchers;
};
