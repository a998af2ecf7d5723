// The set of PC times found in an archive table: a two-level table in which any 32-bit key is
// marked in constant time, and whose smallest and largest keys come from a scan of the pages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Key k lives in page k >> 16 at slot k & 0xFFFF. The directory of 65,536 page pointers exists
// from construction; a page of 65,536 slots (256 KiB) is created, zero-filled, when the first key
// in its range is marked. A key is present when its slot is not zero. One thread uses a map.
class TimeKeyMap {
public:
    static constexpr uint32_t kPageCount = 65536;
    static constexpr uint32_t kSlotsPerPage = 65536;

    TimeKeyMap();
    TimeKeyMap(const TimeKeyMap&) = delete;
    TimeKeyMap& operator=(const TimeKeyMap&) = delete;

    // ORs nBits, sign-extended from 16 bits, into the key's slot, creating its page if needed.
    // Throws std::bad_alloc when the page cannot be had.
    void Mark(uint32_t ulKey, int16_t nBits);
    bool IsPresent(uint32_t ulKey) const;

    // The smallest and the largest present key; 0 when the map is empty.
    uint32_t First() const;
    uint32_t Last() const;

    // Pages created so far (each 256 KiB).
    size_t PageCount() const { return _cPages; }

private:
    std::vector<std::unique_ptr<int32_t[]>> _apPages;
    size_t _cPages = 0;
};
