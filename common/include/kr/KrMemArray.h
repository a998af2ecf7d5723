// A fixed-size array in one pool block.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kr/KrArrayIndex.h"
#include "kr/KrGranularity.h"
#include "kr/KrGranularityMemoryWatcher.h"
#include "kr/KrPoolAllocated.h"
#include "kr/KrThrow.h"
#include "kr/KrTypeName.h"

// The size is fixed at construction; the elements start zero-filled and live in one block of
// _pgran, the smallest size class that holds them (no block for a count of 0 or less). The block
// is charged to the watcher of this array type, described as "InternalAlloc". Not thread-safe.
template <typename T>
class KrMemArray : public KrPoolAllocated {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "KrMemArray elements start as zero bytes");

public:
    // More elements than the largest class holds raise "Arrayindex too large.".
    explicit KrMemArray(int cElements) {
        if (cElements <= 0) return;
        const size_t stBytes = static_cast<size_t>(cElements) * sizeof(T);
        _pgran = KrGranularity::ForSize(stBytes);
        if (_pgran == nullptr) KrThrow(KR_ARRAYINDEX_TOO_LARGE);
        _pBlock = static_cast<T*>(_pgran->Alloc(stBytes, &Watcher()));
        _cElements = cElements;
    }
    ~KrMemArray() {
        if (_pBlock != nullptr) _pgran->Free(_pBlock, &Watcher());
    }
    KrMemArray(const KrMemArray&) = delete;
    KrMemArray& operator=(const KrMemArray&) = delete;

    int GetCount() const { return _cElements; }

    // Raises "Arrayindex too large." unless 0 <= nIndex < GetCount().
    T& GetAt(int nIndex) {
        KrCheckArrayIndex(nIndex, _cElements - 1);
        return _pBlock[nIndex];
    }

    // The elements one after the other; null for an empty array.
    T* GetData() { return _pBlock; }

    // Registered on first use, when the pool exists.
    static KrGranularityMemoryWatcher& Watcher() {
        static KrGranularityMemoryWatcher watcher(KrTypeName(typeid(KrMemArray)), "InternalAlloc",
                                                  sizeof(T));
        return watcher;
    }

private:
    int32_t _cElements = 0;
    T* _pBlock = nullptr;
    KrGranularity* _pgran = nullptr;
};
