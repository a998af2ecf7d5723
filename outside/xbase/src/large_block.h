// Memory for large, short-lived buffers (keys and pages held back for an index): requests of half
// a block or more are taken from the system in blocks aligned to 2 MiB that the kernel may back
// with huge pages, smaller ones from the ordinary heap. Touching fresh memory page by page costs
// more than filling it, on a virtual machine many times more.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace xbase {

inline constexpr size_t kLargeBlock = size_t{2} << 20;

// For pmr containers, directly or as the upstream of a monotonic buffer resource. Throws
// std::bad_alloc when the system refuses.
std::pmr::memory_resource* largeBlockResource();

}  // namespace xbase
