/*
 * Reserves address space without backing memory and later makes page-rounded ranges inside it
 * readable and writable.
 */
#include "platform/virtual_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace plat {

size_t PageSize() {
    // Asked once and cached; 4096 is used if sysconf fails.
    static const size_t stPage = [] {
        long lPage = sysconf(_SC_PAGESIZE);
        return lPage > 0 ? static_cast<size_t>(lPage) : size_t{4096};
    }();
    return stPage;
}

void* ReserveAddressSpace(size_t stBytes) {
    if (stBytes == 0) return nullptr;
    // PROT_NONE with MAP_NORESERVE: no access and no swap accounted until pages are committed.
    void* pv =
        mmap(nullptr, stBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return pv == MAP_FAILED ? nullptr : pv;
}

bool CommitPages(void* pvAt, size_t stBytes) {
    if (pvAt == nullptr) return false;
    if (stBytes == 0) return true;
    const uintptr_t uPage = PageSize();
    // With 4096-byte pages, a call at base+3*4096+10 for 4096 bytes starts at base+3*4096, has a
    // raw end of base+4*4096+10, and rounds that end up to base+5*4096, so it commits two pages.
    const uintptr_t uStart = reinterpret_cast<uintptr_t>(pvAt) & ~(uPage - 1);
    const uintptr_t uEndRaw = reinterpret_cast<uintptr_t>(pvAt) + stBytes;
    if (uEndRaw < reinterpret_cast<uintptr_t>(pvAt)) return false;  // wraps around
    const uintptr_t uEnd = (uEndRaw + uPage - 1) & ~(uPage - 1);
    return mprotect(reinterpret_cast<void*>(uStart), uEnd - uStart, PROT_READ | PROT_WRITE) == 0;
}

}  // namespace plat
