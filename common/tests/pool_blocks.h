// Blocks in use in the pool size class that serves objects of a given size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kr/KrGranularity.h"

// Allocations count upwards and releases downwards, so their sum is the blocks in use.
inline int64_t PoolBlocksInUse(std::size_t stObjectSize) {
    const KrGranularity* pgran = KrGranularity::ForSize(stObjectSize);
    return pgran->GetAllocCount() + pgran->GetFreeCount();
}
