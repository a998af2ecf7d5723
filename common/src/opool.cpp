// KrGranularity: creating the pool, taking and returning blocks, committing and carving.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "KrPoolLock.h"
#include "kr/KrAppPath.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrFormat.h"
#include "kr/KrGranularity.h"
#include "kr/KrGranularityMemoryWatcher.h"
#include "kr/KrThrow.h"
#include "platform/virtual_memory.h"

// Faults found while g_mtxKrPool is held; Raise throws them once the lock is released.
enum class KrGranularity::Fault {
    None,
    FreeListBefore,
    FreeListAfter,
    IllegalSize,
    NotInitialized,
    OutOfMemory,
    FreeNotInRange,
    FreeMisaligned,
};

namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;
constexpr size_t kCommitRounding = 4096;
// Block sizes are powers of two, so alignment checks are masks.
constexpr size_t kMaxAlignment = 8 * kKiB;

// Each entry pairs a block size with the blocks one carve takes; the {0, 0} entries at both ends
// hand out nothing. Every carve is a multiple of 8 KiB (8 × 1024, 4 KiB × 8, 1 MiB × 1), so each
// block lies at a multiple of min(size, 8 KiB) from the block area.
constexpr KrGranularity kaogranTable[KRGRAN_NUM_POOLS] = {
    {0, 0},          {8, 1024},     {16, 512},     {32, 256},      {64, 128},      {128, 64},
    {256, 32},       {512, 16},     {1024, 8},     {4 * kKiB, 8},  {16 * kKiB, 8}, {64 * kKiB, 4},
    {256 * kKiB, 4}, {1 * kMiB, 1}, {4 * kMiB, 1}, {16 * kMiB, 1}, {0, 0},
};

// The table in use until _AllocMem: its pools fail with "Memory not initialized".
KrGranularity s_aogranBeforeStart[KRGRAN_NUM_POOLS] = {
    kaogranTable[0],  kaogranTable[1],  kaogranTable[2],  kaogranTable[3],  kaogranTable[4],
    kaogranTable[5],  kaogranTable[6],  kaogranTable[7],  kaogranTable[8],  kaogranTable[9],
    kaogranTable[10], kaogranTable[11], kaogranTable[12], kaogranTable[13], kaogranTable[14],
    kaogranTable[15], kaogranTable[16],
};

// The program's file name, in front of every pool error; "" before _AllocMem.
char s_szErrorPrefix[KR_MAX_PATH];

// Prefixes the program's file name and throws through KrThrow; it never returns.
[[noreturn]] void RaisePoolError(const char* pszText) {
    char szMessage[KR_MAX_PATH];
    KrSFormat(szMessage, sizeof szMessage, "%s: %s", s_szErrorPrefix, pszText);
    KrThrow(szMessage);
}

// True only after _AllocMem, for addresses in the block area with at least 8 committed bytes from
// them, room for the next-free link: u must be below _pchNextCommit - 7.
bool InCommittedRange(const void* pv) {
    const KrGranularityInfo* poinf = KrGranularity::_poinf;
    if (poinf == nullptr || pv == nullptr) return false;
    const uintptr_t u = reinterpret_cast<uintptr_t>(pv);
    return u >= reinterpret_cast<uintptr_t>(poinf->_pchBlockArea) &&
           u < reinterpret_cast<uintptr_t>(poinf->_pchNextCommit) - 7;
}

// A free block holds the address of the next free block of its pool in its first bytes; nullptr
// ends the list.
void*& NextFree(void* pvBlock) { return *static_cast<void**>(pvBlock); }

}  // namespace

KrGranularityInfo* KrGranularity::_poinf = nullptr;
KrGranularity* KrGranularity::_aogran = s_aogranBeforeStart;
size_t KrGranularity::_stReservedSize = 0;

void KrGranularity::_AllocMem(size_t stBytes) {
    {
        const std::lock_guard lock(g_mtxKrPool);
        // Only the first call reserves; later calls, whatever stBytes they pass, only count
        // another attachment.
        if (_poinf != nullptr) {
            ++_poinf->_cAttach;
            return;
        }
    }
    // The range is reserved 64 KiB larger so that the base can be put on a 64 KiB boundary,
    // which the block alignment depends on.
    const bool bSizeUsable =
        stBytes >= KRGRAN_HEADER_SIZE && stBytes <= SIZE_MAX - KRGRAN_HEADER_SIZE;
    // A size below the header size, or one whose sum with it would overflow, gets no reservation
    // and ends in the out-of-memory error.
    char* pchRaw = bSizeUsable
                       ? static_cast<char*>(plat::ReserveAddressSpace(stBytes + KRGRAN_HEADER_SIZE))
                       : nullptr;
    // Rounds up to the next multiple of KRGRAN_HEADER_SIZE; the shift is less than the header size
    // added to the reservation, so stBytes bytes from the base stay inside it, the bound
    // MemPrepare checks.
    const uintptr_t uBase = (reinterpret_cast<uintptr_t>(pchRaw) + KRGRAN_HEADER_SIZE - 1) &
                            ~(uintptr_t{KRGRAN_HEADER_SIZE} - 1);
    char* pchBase = pchRaw + (uBase - reinterpret_cast<uintptr_t>(pchRaw));
    if (pchRaw == nullptr || !plat::CommitPages(pchBase, KRGRAN_HEADER_SIZE))
        RaisePoolError("Out of memory in KrGranularity::AllocMem()");

    const std::lock_guard lock(g_mtxKrPool);
    _stReservedSize = stBytes;
    KrGranularityInfo* poinf = std::construct_at(reinterpret_cast<KrGranularityInfo*>(pchBase));
    poinf->_pchBase = pchBase;
    poinf->_pchBlockArea = pchBase + KRGRAN_HEADER_SIZE;
    poinf->_pchNextFree = poinf->_pchBlockArea;
    poinf->_pchNextCommit = poinf->_pchBlockArea;
    poinf->_cAttach = 1;
    // From here the pools in use are the copies in the header, so free lists and counters live in
    // the reserved range.
    std::copy(std::begin(kaogranTable), std::end(kaogranTable), poinf->_aogran);
    poinf->_bStartup = 1;
    _poinf = poinf;
    _aogran = poinf->_aogran;
    KrGetAppFilename(s_szErrorPrefix);
}

char* KrGranularity::_GetBase() { return _poinf != nullptr ? _poinf->_pchBase : nullptr; }

// Smallest pool whose block holds stBytes: 9 bytes gives the 16-byte pool, 0 the 8-byte pool, more
// than 16 MiB nullptr.
KrGranularity* KrGranularity::ForSize(size_t stBytes) {
    for (int i = 1; i < KRGRAN_NUM_POOLS; ++i) {
        if (_aogran[i]._stSize >= stBytes) return &_aogran[i];
    }
    return nullptr;
}

void* KrGranularity::Alloc(size_t stSize, KrGranularityMemoryWatcher* pwatch) {
    if (_stSize == 0) return nullptr;
    void* pvBlock = nullptr;
    Fault fault;
    {
        const std::lock_guard lock(g_mtxKrPool);
        fault = TakeBlock(stSize, pwatch, pvBlock);
    }
    // Raised after the lock scope ends, so the message is formatted and thrown without the mutex
    // held.
    if (fault != Fault::None) Raise(fault, stSize);
    return pvBlock;
}

KrGranularity::Fault KrGranularity::TakeBlock(size_t stSize, KrGranularityMemoryWatcher* pwatch,
                                              void*& pvBlock) {
    // A head or link outside the committed block area is reported instead of followed.
    if (_pvFreeHead != nullptr && !InCommittedRange(_pvFreeHead)) return Fault::FreeListBefore;
    if (stSize > _stSize) return Fault::IllegalSize;
    // An empty list gets a fresh carve; before _AllocMem that fails with NotInitialized.
    if (_pvFreeHead == nullptr) {
        const Fault fault = MemPrepare();
        if (fault != Fault::None) return fault;
    }
    void* pvNext = NextFree(_pvFreeHead);
    if (pvNext != nullptr && !InCommittedRange(pvNext)) return Fault::FreeListAfter;
    pvBlock = _pvFreeHead;
    _pvFreeHead = pvNext;
    // The whole block comes zeroed, not just stSize bytes; KrString relies on this.
    memset(pvBlock, 0, _stSize);

    const int64_t i64Size = static_cast<int64_t>(_stSize);
    // While _bStartup is set a block counts as allocated, otherwise as static, in the pool, the
    // totals and the watcher if given.
    if (_poinf->_bStartup) {
        ++_i64Alloc;
        _poinf->_i64TotalAlloc += i64Size;
        if (pwatch != nullptr) ++pwatch->_i64Alloc;
    } else {
        ++_i64Static;
        _poinf->_i64TotalStatic += i64Size;
        if (pwatch != nullptr) ++pwatch->_i64Static;
    }
    return Fault::None;
}

void KrGranularity::Free(void* pv, KrGranularityMemoryWatcher* pwatch) {
    Fault fault = Fault::None;
    {
        const std::lock_guard lock(g_mtxKrPool);
        // The range check comes first, so a foreign or null pointer raises even in a zero-size
        // pool.
        if (!InCommittedRange(pv)) {
            fault = Fault::FreeNotInRange;
        } else if (_stSize == 0) {
            return;
        } else if ((reinterpret_cast<uintptr_t>(pv) & (std::min(_stSize, kMaxAlignment) - 1)) !=
                   0) {
            // pv must be a multiple of min(_stSize, 8 KiB): a 4 KiB pool rejects an address ending
            // in 0x800, a 16 KiB pool accepts one ending in 0x2000.
            _DebugOutputFormat("KrGranularity::Free: pv=0x%lx _stSize=0x%zx base=0x%lx\n",
                               reinterpret_cast<unsigned long>(pv), _stSize,
                               reinterpret_cast<unsigned long>(_poinf->_pchBase));
            fault = Fault::FreeMisaligned;
        } else {
            // Pushed on the front, so the block freed last is handed out next.
            NextFree(pv) = _pvFreeHead;
            _pvFreeHead = pv;
            const int64_t i64Size = static_cast<int64_t>(_stSize);
            if (_poinf->_bStartup) {
                --_i64Free;
                _poinf->_i64TotalFree -= i64Size;
                if (pwatch != nullptr) --pwatch->_i64Free;
            } else {
                --_i64Static;
                _poinf->_i64TotalStatic -= i64Size;
                if (pwatch != nullptr) --pwatch->_i64Static;
            }
        }
    }
    if (fault != Fault::None) Raise(fault, 0);
}

KrGranularity::Fault KrGranularity::MemPrepare() {
    _DebugOutputFormat(
        "MemPrepare: GranSize=%zx  _pchNextCommit=%8.8lx", _stSize,
        _poinf != nullptr ? reinterpret_cast<unsigned long>(_poinf->_pchNextCommit) : 0UL);
    if (_poinf == nullptr) return Fault::NotInitialized;

    // All pools carve from the one bump pointer _pchNextFree, and carved memory only returns to
    // its own pool's list. A 4 KiB pool carves 8 × 4096 = 32768 bytes; with 0x10000 bytes used,
    // the commit must reach base + 0x18000.
    const size_t stCarve = _cPerCommit * _stSize;
    const size_t stUsed = static_cast<size_t>(_poinf->_pchNextFree - _poinf->_pchBase);
    const size_t stCommitted = (stUsed + stCarve + kCommitRounding - 1) & ~(kCommitRounding - 1);
    // stCommitted counts from the base, header included, and may not pass the stBytes given to
    // _AllocMem.
    if (stCommitted > _stReservedSize) return Fault::OutOfMemory;

    char* pchCommitEnd = _poinf->_pchBase + stCommitted;
    // Only the part beyond _pchNextCommit is committed, so pages an earlier carve of any pool
    // committed are not committed again; on failure nothing changes.
    if (pchCommitEnd > _poinf->_pchNextCommit) {
        if (!plat::CommitPages(_poinf->_pchNextCommit,
                               static_cast<size_t>(pchCommitEnd - _poinf->_pchNextCommit))) {
            _DebugOutputFormat("MemPrepare:VirtualAlloc-Error: _pchNextCommit=%8.8lx",
                               reinterpret_cast<unsigned long>(_poinf->_pchNextCommit));
            KrDebugCommit();
            return Fault::OutOfMemory;
        }
        _poinf->_pchNextCommit = pchCommitEnd;
    }

    // Links the carved blocks in address order; TakeBlock calls this only on an empty list, so no
    // free block is dropped when the head is replaced.
    char* pchBlock = _poinf->_pchNextFree;
    for (size_t i = 0; i + 1 < _cPerCommit; ++i, pchBlock += _stSize)
        NextFree(pchBlock) = pchBlock + _stSize;
    NextFree(pchBlock) = nullptr;
    _pvFreeHead = _poinf->_pchNextFree;
    _poinf->_pchNextFree += stCarve;
    return Fault::None;
}

// Every case but None calls RaisePoolError, which does not return, so none falls through; Free
// passes 0 as stRequested, which only the IllegalSize text uses.
void KrGranularity::Raise(Fault fault, size_t stRequested) const {
    switch (fault) {
        case Fault::FreeListBefore:
            RaisePoolError("KrGranularity::Alloc(): b4: next free pointer not in committed range");
        case Fault::FreeListAfter:
            RaisePoolError(
                "KrGranularity::Alloc(): after: next free pointer not in committed range");
        case Fault::IllegalSize: {
            char szText[160];
            KrSFormat(szText, sizeof szText,
                      "KrGranularity::Alloc(): Illegal attempt to\tallocate 0x%zx bytes from "
                      "Granularity with 0x%zx bytes",
                      stRequested, _stSize);
            RaisePoolError(szText);
        }
        case Fault::NotInitialized:
            RaisePoolError("KrGranularity::MemPrepare(): Memory not initialized");
        case Fault::OutOfMemory:
            RaisePoolError("KrGranularity::MemPrepare(): Out of Memory");
        case Fault::FreeNotInRange:
            RaisePoolError("KrGranularity::Free(): pointer not in committed range");
        case Fault::FreeMisaligned:
            RaisePoolError("KrGranularity::Free(): pointer does not match granularity size");
        case Fault::None:
            break;
    }
    // Callers raise only real faults.
    __builtin_unreachable();
}
