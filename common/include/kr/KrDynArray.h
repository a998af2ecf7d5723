// A growable array in one pool block.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kr/KrArrayIndex.h"
#include "kr/KrGranularity.h"
#include "kr/KrPoolAllocated.h"
#include "kr/KrThrow.h"

// The elements live in one block of _pgran, the smallest size class that held them when the block
// was taken; _pgran is null exactly while there is no block. Elements are moved bytewise between
// blocks, hence trivially copyable. An element's address holds that element until an insertion
// before it or a growth into a new block. Not thread-safe.
template <typename T>
class KrDynArray : public KrPoolAllocated {
    static_assert(std::is_trivially_copyable_v<T>, "KrDynArray moves its elements bytewise");

public:
    KrDynArray() = default;
    ~KrDynArray() {
        if (_pBlock != nullptr) _pgran->Free(_pBlock, nullptr);
    }
    KrDynArray(const KrDynArray&) = delete;
    KrDynArray& operator=(const KrDynArray&) = delete;

    int GetCount() const { return _cElements; }

    // Raises "Arrayindex too large." unless 0 <= nIndex < GetCount().
    T& GetAt(int nIndex) {
        KrCheckArrayIndex(nIndex, _cElements - 1);
        return _pBlock[nIndex];
    }
    const T& GetAt(int nIndex) const {
        KrCheckArrayIndex(nIndex, _cElements - 1);
        return _pBlock[nIndex];
    }

    // Sets the count to cElements. The block is kept while its size class holds them; otherwise
    // the elements move to a block of the class that does and true is returned. Elements that come
    // into use are zero. More than the largest class holds raises "Arrayindex too large.".
    bool Reserve(int cElements) {
        KrCheckArrayIndex(cElements, INT32_MAX);
        const size_t stBytes = static_cast<size_t>(cElements) * sizeof(T);
        if (cElements == 0 || (_pgran != nullptr && stBytes <= _pgran->GetSize())) {
            if (cElements > _cElements) {
                std::memset(_pBlock + _cElements, 0, (cElements - _cElements) * sizeof(T));
            }
            _cElements = cElements;
            return false;
        }
        KrGranularity* pgranNew = KrGranularity::ForSize(stBytes);
        if (pgranNew == nullptr) KrThrow(KR_ARRAYINDEX_TOO_LARGE);
        T* pNew = static_cast<T*>(pgranNew->Alloc(stBytes, nullptr));
        if (_pBlock != nullptr) {
            std::memcpy(pNew, _pBlock, _cElements * sizeof(T));
            _pgran->Free(_pBlock, nullptr);
        }
        _pBlock = pNew;
        _pgran = pgranNew;
        _cElements = cElements;
        return true;
    }

    // Inserts at nPosition, or behind it when bAfter is set; the elements from there on move up by
    // one. A place outside 0 .. GetCount() raises "Arrayindex too large.". Returns the address of
    // the stored element.
    T* InsertAt(int nPosition, const T& element, bool bAfter) {
        const int nIndex = bAfter ? nPosition + 1 : nPosition;
        KrCheckArrayIndex(nIndex, _cElements);
        const T copy = element;  // element may live in this array
        Reserve(_cElements + 1);
        std::memmove(_pBlock + nIndex + 1, _pBlock + nIndex, (_cElements - 1 - nIndex) * sizeof(T));
        _pBlock[nIndex] = copy;
        return _pBlock + nIndex;
    }

    T* Add(const T& element) { return InsertAt(_cElements - 1, element, true); }

    // Index of an element given by its address.
    int IndexOf(const T* pElement) const { return static_cast<int>(pElement - _pBlock); }

private:
    int32_t _cElements = 0;
    T* _pBlock = nullptr;
    KrGranularity* _pgran = nullptr;
};
