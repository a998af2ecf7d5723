/*
 * Mark finds the page from the key's high 16 bits, creating and counting it on first use, and ORs
 * the bits into the slot at the low 16 bits. IsPresent and both scans read the same layout and
 * skip pages never created. Because an empty map also yields 0, only IsPresent(0) tells an empty
 * map apart from one holding key 0.
 */
#include "TimeKeyMap.h"

TimeKeyMap::TimeKeyMap() : _apPages(kPageCount) {}

void TimeKeyMap::Mark(uint32_t ulKey, int16_t nBits) {
    std::unique_ptr<int32_t[]>& pPage = _apPages[ulKey >> 16];
    if (!pPage) {
        pPage = std::make_unique<int32_t[]>(kSlotsPerPage);
        ++_cPages;
    }
    // Marking with nBits 0 creates the page but leaves the key absent; -1 sign-extends to all 32
    // bits set.
    pPage[ulKey & 0xFFFF] |= static_cast<int32_t>(nBits);
}

bool TimeKeyMap::IsPresent(uint32_t ulKey) const {
    const std::unique_ptr<int32_t[]>& pPage = _apPages[ulKey >> 16];
    return pPage && pPage[ulKey & 0xFFFF] != 0;
}

uint32_t TimeKeyMap::First() const {
    for (uint32_t ulPage = 0; ulPage < kPageCount; ++ulPage) {
        const int32_t* pSlots = _apPages[ulPage].get();
        if (pSlots == nullptr) continue;
        for (uint32_t ulSlot = 0; ulSlot < kSlotsPerPage; ++ulSlot) {
            if (pSlots[ulSlot] != 0) return (ulPage << 16) | ulSlot;
        }
    }
    return 0;
}

uint32_t TimeKeyMap::Last() const {
    // The test comes before the decrement, so pages run 65535 down to 0 and the unsigned counter
    // never wraps inside the body.
    for (uint32_t ulPage = kPageCount; ulPage-- > 0;) {
        const int32_t* pSlots = _apPages[ulPage].get();
        if (pSlots == nullptr) continue;
        for (uint32_t ulSlot = kSlotsPerPage; ulSlot-- > 0;) {
            if (pSlots[ulSlot] != 0) return (ulPage << 16) | ulSlot;
        }
    }
    return 0;
}
