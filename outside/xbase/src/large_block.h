// Memory for large, short-lived buffers (keys held back for an index): taken from the system in
// blocks aligned to 2 MiB that the kernel may back with huge pages. Touching fresh memory page by
// page costs more than filling it, on a virtual machine many times more.
#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>

namespace xbase {

inline constexpr size_t kLargeBlock = size_t{2} << 20;

// Throws std::bad_alloc when the system refuses; bytes rounded up to whole blocks.
void* allocateLarge(size_t bytes);
void freeLarge(void* block, size_t bytes);

// A resource for containers of many small nodes that grow large (pages held back for an index):
// requests of half a block or more are served as for LargeBlockAllocator, smaller ones from the
// ordinary heap. Meant as the upstream of a monotonic buffer resource.
std::pmr::memory_resource* largeBlockResource();

// Buffers below half a block come from the ordinary heap.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n * sizeof(T) < kLargeBlock / 2) return std::allocator<T>().allocate(n);
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < kLargeBlock / 2) {
            std::allocator<T>().deallocate(p, n);
        } else {
            freeLarge(p, n * sizeof(T));
        }
    }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace xbase
