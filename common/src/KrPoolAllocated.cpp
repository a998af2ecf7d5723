// Pool-backed new and delete for the containers' objects.
#include "kr/KrPoolAllocated.h"

#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"

void* KrPoolAllocated::operator new(std::size_t stSize) {
    // Picks the pool for the object's size; a size beyond every pool throws instead of returning
    // null.
    KrGranularity* pgran = KrGranularity::ForSize(stSize);
    if (pgran == nullptr) KrThrow("KrPoolAllocated: object larger than the largest pool block");
    return pgran->Alloc(stSize, nullptr);
}

void KrPoolAllocated::operator delete(void* pv, std::size_t stSize) noexcept {
    // Relies on the size being the same as at new, so the block returns to the pool it came from.
    if (pv != nullptr) KrGranularity::ForSize(stSize)->Free(pv, nullptr);
}
