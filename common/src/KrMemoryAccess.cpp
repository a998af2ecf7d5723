/*
 * Reads /proc/self/maps once into a list of address ranges with read and write flags, then answers
 * each address query by a linear search of that list.
 */
#include "KrMemoryAccess.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

KrMemoryAccess::KrMemoryAccess() {
    // If the file cannot be opened the list stays empty, and every address reports neither
    // readable nor writable.
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen("/proc/self/maps", "re"), &fclose);
    if (!file) return;
    char szLine[512];
    while (fgets(szLine, sizeof szLine, file.get()) != nullptr) {
        uintptr_t uStart = 0;
        uintptr_t uEnd = 0;
        char szPerms[5] = {};
        // Each line starts "start-end perms"; for example "7f00-7f80 r-xp" gives a readable region
        // that is not writable. Lines that do not parse are skipped.
        if (sscanf(szLine, "%" SCNxPTR "-%" SCNxPTR " %4s", &uStart, &uEnd, szPerms) == 3)
            _vecRegions.push_back({uStart, uEnd, szPerms[0] == 'r', szPerms[1] == 'w'});
    }
}

const KrMemoryAccess::Region* KrMemoryAccess::Find(const void* pv) const {
    const uintptr_t u = reinterpret_cast<uintptr_t>(pv);
    for (const Region& region : _vecRegions) {
        // The end address is exclusive.
        if (u >= region.uStart && u < region.uEnd) return &region;
    }
    return nullptr;
}

bool KrMemoryAccess::CanRead(const void* pv) const {
    const Region* pRegion = Find(pv);
    return pRegion != nullptr && pRegion->bRead;
}

bool KrMemoryAccess::CanWrite(const void* pv) const {
    const Region* pRegion = Find(pv);
    return pRegion != nullptr && pRegion->bWrite;
}
