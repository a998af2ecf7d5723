/*
 * Snapshots the pool's totals, the per-pool counts and the per-watcher counts into three parallel
 * sets (allocated, freed, static), then prints them to the debug output or to a FILE. Take copies
 * everything under the pool lock. Both reports later read the pool sizes and watcher names again
 * under the lock and match watchers to the stored counts by their position in the list. They
 * therefore expect the list to be unchanged since Take.
 */
#include "kr/KrGranularityState.h"

#include <cstdio>
#include <cstring>

#include "KrPoolLock.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularityMemoryWatcher.h"

// Zeroes every counter, so pools and watchers that Take does not fill read as 0.
void KrGranularityState::Clear() {
    memset(&_alloc, 0, sizeof _alloc);
    memset(&_free, 0, sizeof _free);
    memset(&_static, 0, sizeof _static);
    _cWatchers = 0;
}

void KrGranularityState::Take() {
    // Cleared before locking, so with no pool info the state stays all zero and _cWatchers is 0.
    Clear();
    const std::lock_guard lock(g_mtxKrPool);
    const KrGranularityInfo* poinf = KrGranularity::_poinf;
    if (poinf == nullptr) return;
    _alloc._i64Total = poinf->_i64TotalAlloc;
    _free._i64Total = poinf->_i64TotalFree;
    _static._i64Total = poinf->_i64TotalStatic;
    for (int i = 0; i < KRGRAN_NUM_POOLS; ++i) {
        _alloc._ai64Gran[i] = poinf->_aogran[i].GetAllocCount();
        _free._ai64Gran[i] = poinf->_aogran[i].GetFreeCount();
        _static._ai64Gran[i] = poinf->_aogran[i].GetStaticCount();
    }
    int i = 0;
    // At most KRGRAN_NUM_WATCHERS watchers are copied, starting from the list head, which holds
    // the most recently registered watcher; _cWatchers records how many were copied.
    for (const KrGranularityMemoryWatcher* pwatch = poinf->_pwatchFirst;
         pwatch != nullptr && i < KRGRAN_NUM_WATCHERS; pwatch = pwatch->_pNext, ++i) {
        _alloc._ai64Watcher[i] = pwatch->_i64Alloc;
        _free._ai64Watcher[i] = pwatch->_i64Free;
        _static._ai64Watcher[i] = pwatch->_i64Static;
    }
    _cWatchers = i;
}

void KrGranularityState::ReportToDebugOutput() const {
    _DebugOutput("Memory State:");
    // The allocated and freed totals carry the same label; only their order (allocated, then
    // freed, then static) tells them apart, and the per-pool and per-watcher lines below follow
    // the same order.
    _DebugOutputFormat("Total memory : %I64d bytes", _alloc._i64Total);
    _DebugOutputFormat("Total memory : %I64d bytes", _free._i64Total);
    _DebugOutputFormat("Total memory : %I64d static bytes", _static._i64Total);

    // The totals print without the lock; the pool sizes and watcher names below need it.
    const std::lock_guard lock(g_mtxKrPool);
    if (KrGranularity::_poinf == nullptr) return;
    for (int i = 0; i < KRGRAN_NUM_POOLS; ++i) {
        // A pool with neither allocations nor frees is skipped, even if it has static objects.
        if (_alloc._ai64Gran[i] == 0 && _free._ai64Gran[i] == 0) continue;
        const size_t stSize = KrGranularity::_aogran[i].GetSize();
        _DebugOutputFormat("Granularity 0x%zx : %I64d objects", stSize, _alloc._ai64Gran[i]);
        _DebugOutputFormat("Granularity 0x%zx : %I64d objects", stSize, _free._ai64Gran[i]);
        _DebugOutputFormat("Granularity 0x%zx : %I64d static objects", stSize,
                           _static._ai64Gran[i]);
    }
    int i = 0;
    for (const KrGranularityMemoryWatcher* pwatch = KrGranularity::_poinf->_pwatchFirst;
         pwatch != nullptr && i < _cWatchers; pwatch = pwatch->_pNext, ++i) {
        const char* pszType = pwatch->GetType();
        const char* pszDescr = pwatch->GetDescr();
        const size_t stSize = pwatch->GetSize();
        // Each count prints only when it is nonzero.
        if (_alloc._ai64Watcher[i] != 0)
            _DebugOutputFormat("%s : %s (size=0x%zx): %I64d objects", pszType, pszDescr, stSize,
                               _alloc._ai64Watcher[i]);
        if (_free._ai64Watcher[i] != 0)
            _DebugOutputFormat("%s : %s (size=0x%zx): %I64d objects", pszType, pszDescr, stSize,
                               _free._ai64Watcher[i]);
        if (_static._ai64Watcher[i] != 0)
            _DebugOutputFormat("%s : %s (size=0x%zx): %I64d static objects", pszType, pszDescr,
                               stSize, _static._ai64Watcher[i]);
    }
}

// pFile must be an open stream; the short form lists allocated counts only.
void KrGranularityState::ReportShort(FILE* pFile) const {
    // The short form prints every count as a 32-bit number.
    fprintf(pFile, "\nMemory State:\n");
    fprintf(pFile, "Total memory : %d bytes\n", static_cast<int>(_alloc._i64Total));

    const std::lock_guard lock(g_mtxKrPool);
    if (KrGranularity::_poinf == nullptr) return;
    for (int i = 0; i < KRGRAN_NUM_POOLS; ++i) {
        // Pools, and below them watchers, with no allocations are left out.
        if (_alloc._ai64Gran[i] == 0) continue;
        fprintf(pFile, "Granularity 0x%x : %d objects\n",
                static_cast<unsigned>(KrGranularity::_aogran[i].GetSize()),
                static_cast<int>(_alloc._ai64Gran[i]));
    }
    int i = 0;
    for (const KrGranularityMemoryWatcher* pwatch = KrGranularity::_poinf->_pwatchFirst;
         pwatch != nullptr && i < _cWatchers; pwatch = pwatch->_pNext, ++i) {
        if (_alloc._ai64Watcher[i] == 0) continue;
        fprintf(pFile, "%s : %s (size=0x%x): %d objects\n", pwatch->GetType(), pwatch->GetDescr(),
                static_cast<unsigned>(pwatch->GetSize()), static_cast<int>(_alloc._ai64Watcher[i]));
    }
}
