// Which bytes of the own address space can be read or written, from /proc/self/maps.
#pragma once

#include <cstdint>
#include <vector>

// A snapshot of the mappings taken at construction; queries never touch the memory itself.
class KrMemoryAccess {
public:
    KrMemoryAccess();

    bool CanRead(const void* pv) const;
    bool CanWrite(const void* pv) const;

private:
    struct Region {
        uintptr_t uStart;
        uintptr_t uEnd;
        bool bRead;
        bool bWrite;
    };
    const Region* Find(const void* pv) const;

    std::vector<Region> _vecRegions;
};
