// Base for the containers' own objects (nodes, index nodes, events, queues, arrays): new and delete
// take their blocks from the granularity pool, each from the smallest size class that holds it.
#pragma once

#include <cstddef>

// The pool must exist (KrGranularity::_AllocMem) before the first new; pool errors are raised
// through KrThrow. delete receives the size of the object's dynamic type (through a virtual
// destructor where the class has one), which selects the same size class again.
class KrPoolAllocated {
public:
    static void* operator new(std::size_t stSize);
    static void operator delete(void* pv, std::size_t stSize) noexcept;

    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) = delete;
};
