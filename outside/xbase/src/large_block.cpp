/*
 * Serves pmr allocations in two ways: requests of half a block or more get their own anonymous
 * mapping, cut down to start on a kLargeBlock boundary and advised for huge pages, and smaller
 * ones go to the new/delete resource. Deallocation picks the path again from the size it is given,
 * so every buffer must be freed with the size it was allocated with. All callers share one static
 * resource.
 */
#include "large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace xbase {
namespace {

// Whole blocks: 1 byte gives 2 MiB, and 2 MiB + 1 gives 4 MiB. munmap in do_deallocate relies on
// the same rounding.
size_t roundedUp(size_t bytes) { return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock; }

void* allocateLarge(size_t bytes) {
    size_t size = roundedUp(bytes);
    // One block more than asked, so that an aligned range fits; the ends outside it go back.
    size_t mapped = size + kLargeBlock;
    void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(map);
    // Rounds the mapping's start up to the next block boundary. Because one spare block was
    // mapped, aligned + size never passes the mapping's end.
    uintptr_t aligned = (start + kLargeBlock - 1) & ~(uintptr_t{kLargeBlock} - 1);
    if (aligned > start) ::munmap(map, aligned - start);
    size_t after = start + mapped - (aligned + size);
    if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + size), after);
    auto* block = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the block works the same.
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

class LargeBlockResource final : public std::pmr::memory_resource {
    // Allocation and deallocation both decide by this test, so a 1 MiB request is mapped as a
    // whole 2 MiB block, while anything smaller stays on the heap.
    static bool small(size_t bytes) { return bytes < kLargeBlock / 2; }

    void* do_allocate(size_t bytes, size_t alignment) override {
        if (small(bytes)) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        return allocateLarge(bytes);
    }
    void do_deallocate(void* p, size_t bytes, size_t alignment) override {
        if (small(bytes)) {
            std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
        } else {
            ::munmap(p, roundedUp(bytes));
        }
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

}  // namespace

std::pmr::memory_resource* largeBlockResource() {
    static LargeBlockResource resource;
    return &resource;
}

}  // namespace xbase
