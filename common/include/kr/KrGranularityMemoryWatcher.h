// Named counters that a class registers for the pool blocks of its objects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

// Registers itself at the head of the pool's watcher list on construction (the pool must exist)
// and writes its new GUID to the debug output. A watcher normally is a static object and stays
// registered until the program ends; one that is destroyed earlier leaves the list.
class KrGranularityMemoryWatcher {
public:
    KrGranularityMemoryWatcher(const char* pszType, const char* pszDescr, size_t stSize);
    ~KrGranularityMemoryWatcher();
    KrGranularityMemoryWatcher(const KrGranularityMemoryWatcher&) = delete;
    KrGranularityMemoryWatcher& operator=(const KrGranularityMemoryWatcher&) = delete;

    const char* GetType() const { return _szType; }
    const char* GetDescr() const { return _szDescr; }
    size_t GetSize() const { return _stSize; }
    int64_t GetAllocCount() const { return _i64Alloc; }
    int64_t GetFreeCount() const { return _i64Free; }

private:
    friend class KrGranularity;
    friend class KrGranularityState;

    GUID _guid;
    char _szType[512];
    char _szDescr[512];
    size_t _stSize;
    int64_t _i64Alloc = 0;
    int64_t _i64Free = 0;  // counted downwards
    int64_t _i64Static = 0;
    KrGranularityMemoryWatcher* _pNext = nullptr;
    bool _bRegistered = false;
};
