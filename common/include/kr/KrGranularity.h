// The granularity memory pool: fixed-size block pools carved from one reserved address range.
//
// Layout of the range: the pool header (KrGranularityInfo) in the first 64 KiB, blocks from
// base + 64 KiB on. The base is 64 KiB-aligned and every carve is a multiple of 8 KiB, so every
// block is aligned to its block size or to 8 KiB, whichever is smaller; Free relies on it. Memory
// is committed page-wise as pools grow and never given back. A free block holds the address of the
// next free block of its pool in its first pointer-sized bytes.
//
// Every error is raised through KrThrow with the program's file name and ": " in front.
// One process-wide lock guards every free list, the carving and all counters.
#pragma once

#include <cstddef>
#include <cstdint>

class KrGranularityMemoryWatcher;
struct KrGranularityInfo;

inline constexpr int KRGRAN_NUM_POOLS = 17;  // entries of the pool table
inline constexpr int KRGRAN_MAX_POOLS = 32;  // room for pool counters in a state snapshot
inline constexpr int KRGRAN_NUM_WATCHERS = 16384;
inline constexpr size_t KRGRAN_HEADER_SIZE = 64 * 1024;

// One pool: blocks of exactly _stSize bytes. Entries 0 and 16 of the table have size 0 and hand
// out nothing.
class KrGranularity {
public:
    constexpr KrGranularity() : KrGranularity(0, 0) {}
    constexpr KrGranularity(size_t stSize, size_t cPerCommit)
        : _stSize(stSize), _cPerCommit(cPerCommit) {}

    // Creates the pool in a reserved range of stBytes (the first 64 KiB hold the header). Called
    // first thing in main. A further call keeps the existing pool and counts one more attach.
    static void _AllocMem(size_t stBytes);
    // Base of the reserved range; null before _AllocMem.
    static char* _GetBase();

    // A zero-filled block; stSize must not exceed the block size. Null from a pool of size 0.
    // pwatch (may be null) is charged with the block.
    void* Alloc(size_t stSize, KrGranularityMemoryWatcher* pwatch);
    // Returns a block of this pool. Foreign, null and misaligned pointers are raised as errors.
    void Free(void* pv, KrGranularityMemoryWatcher* pwatch);

    // The smallest pool whose blocks hold stBytes (1 .. 16 MiB); null when none does.
    static KrGranularity* ForSize(size_t stBytes);

    size_t GetSize() const { return _stSize; }
    // Counters: allocations count upwards, releases downwards; their sum is the blocks in use.
    int64_t GetAllocCount() const { return _i64Alloc; }
    int64_t GetFreeCount() const { return _i64Free; }
    int64_t GetStaticCount() const { return _i64Static; }

    // The pool header; null before _AllocMem.
    static KrGranularityInfo* _poinf;
    // The pool table: the header's table once the pool exists (before that a table whose pools
    // report "Memory not initialized" on first use).
    static KrGranularity* _aogran;
    // Size of the reserved range.
    static size_t _stReservedSize;

private:
    enum class Fault;
    Fault TakeBlock(size_t stSize, KrGranularityMemoryWatcher* pwatch, void*& pvBlock);
    Fault MemPrepare();
    [[noreturn]] void Raise(Fault fault, size_t stRequested) const;

    void* _pvFreeHead = nullptr;
    size_t _stSize;
    size_t _cPerCommit;
    int64_t _i64Alloc = 0;
    int64_t _i64Free = 0;
    int64_t _i64Static = 0;
};

// The pool header at the base of the reserved range.
struct KrGranularityInfo {
    char* _pchNextFree = nullptr;                        // first byte not yet carved into blocks
    char* _pchNextCommit = nullptr;                      // end of the committed memory
    char* _pchBlockArea = nullptr;                       // base + 64 KiB
    KrGranularityMemoryWatcher* _pwatchFirst = nullptr;  // most recently registered first
    long _cAttach = 0;
    int64_t _i64TotalAlloc = 0;
    int64_t _i64TotalFree = 0;  // counted downwards
    int64_t _i64TotalStatic = 0;
    KrGranularity _aogran[KRGRAN_NUM_POOLS];
    char* _pchBase = nullptr;
    unsigned char _bStartup = 0;  // 1 while allocations count as dynamic, else as static
    long _cWatchers = 0;
};
