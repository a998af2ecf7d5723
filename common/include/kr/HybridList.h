// An ordered list of caller-built elements with a multi-level index for fast search.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "kr/HybridListIndex.h"
#include "kr/HybridListKeys.h"
#include "kr/KrPoolAllocated.h"

// The order of a list and where a new element goes among equal keys.
enum class SortMode : int32_t {
    AscendingAfterEqual = 0,
    DescendingAfterEqual = 1,
    AscendingBeforeEqual = 2,
    DescendingBeforeEqual = 3,
};

// An element: the link to the next element first, the key second. Callers derive their records
// from it; as a KrPoolAllocated, a record built with new lives in the pool.
template <typename K>
struct HybridListElement : HybridListLink {
    K _key{};
};

// Elements are linked into one chain in key order (walk it with GetHead and GetNext); the index
// above the chain is described in HybridListIndex.h. A list that owns its elements deletes them
// (as TElement) when they are removed and when the list is cleared or destroyed; otherwise the
// caller keeps them and must keep them alive while they are in the list. Not thread-safe.
template <typename K, typename TElement = HybridListElement<K>, typename TOrder = HybridKeyOrder<K>>
class HybridList : public KrPoolAllocated {
    static_assert(std::is_base_of_v<HybridListElement<K>, TElement>,
                  "elements derive from HybridListElement of the key type");

public:
    HybridList(bool bOwnsElements, SortMode mode)
        : _index(kCachesKeys ? &CacheKey : nullptr), _mode(mode), _bOwnsElements(bOwnsElements) {}
    ~HybridList() { DeleteElements(_index.GetHead()); }

    // Links pElem (not null, not in a list) at its place by key and sort mode.
    void Insert(TElement* pElem) {
        const Position pos = LocateForInsert(pElem->_key);
        ++_cElements;
        _index.Insert(pos.pLeaf, pos.pPred, pElem);
    }

    // The first element in list order whose key equals key; null when there is none.
    TElement* Find(const K& key) const {
        const Position pos = LocateFirstEqual(key);
        return pos.pAt != nullptr && Equal(KeyOf(pos.pAt), key) ? Element(pos.pAt) : nullptr;
    }

    // Removes the element Find would return (deleting it when the list owns it); false when there
    // is none.
    bool Remove(const K& key) {
        Position pos = LocateFirstEqual(key);
        if (pos.pAt == nullptr || !Equal(KeyOf(pos.pAt), key)) return false;
        // The search may stop on the first element of the next leaf.
        if (pos.pLeaf->_pNext != nullptr && pos.pLeaf->_pNext->_pFirstElem == pos.pAt) {
            pos.pLeaf = pos.pLeaf->_pNext;
        }
        _index.Remove(pos.pLeaf, pos.pPred, pos.pAt);
        --_cElements;
        if (_bOwnsElements) delete Element(pos.pAt);
        return true;
    }

    // Removes every element, deleting them when the list owns them; the list stays usable.
    void Clear() {
        HybridListLink* pHead = _index.GetHead();
        _index.Reset();
        _cElements = 0;
        DeleteElements(pHead);
    }

    int GetCount() const { return _cElements; }
    SortMode GetSortMode() const { return _mode; }
    bool OwnsElements() const { return _bOwnsElements; }

    TElement* GetHead() const { return Element(_index.GetHead()); }
    static TElement* GetNext(const TElement* pElem) { return Element(pElem->_pNext); }

    // The top of the index, for consistency checks.
    const HybridIndexNode* GetIndexRoot() const { return _index.GetRoot(); }

private:
    struct Position {
        HybridIndexNode* pLeaf;  // the lowest-level node the search ended in
        HybridListLink* pPred;   // null: the position is the head
        HybridListLink* pAt;     // the first element for which the walk condition failed
    };

    // Small plain keys are copied into the index nodes, so that walking the siblings touches no
    // element.
    static constexpr bool kCachesKeys =
        std::is_trivially_copyable_v<K> && sizeof(K) <= HYBRID_CACHED_KEY_SIZE && alignof(K) <= 8;

    static const K& KeyOf(const HybridListLink* pLink) {
        return static_cast<const HybridListElement<K>*>(pLink)->_key;
    }
    static void CacheKey(HybridIndexNode* pNode, const HybridListLink* pElem) {
        ::new (static_cast<void*>(pNode->_abFirstKey)) K(KeyOf(pElem));
    }
    // The key of the node's first element, which the node must have.
    static const K& FirstKeyOf(const HybridIndexNode* pNode) {
        if constexpr (kCachesKeys) {
            return *std::launder(reinterpret_cast<const K*>(pNode->_abFirstKey));
        } else {
            return KeyOf(pNode->_pFirstElem);
        }
    }
    static TElement* Element(HybridListLink* pLink) { return static_cast<TElement*>(pLink); }
    static bool Equal(const K& a, const K& b) { return !TOrder::Less(a, b) && !TOrder::Less(b, a); }

    // Walks down from the root. Below a node the walk starts at the last of its marked children
    // for which bGoOn holds for the child's first element (at its first child when there is none)
    // and goes along the siblings while bGoOn holds for the next sibling's first element; on the
    // lowest level it goes the same way along the elements. bGoOn must hold for a prefix of the
    // list, so the walk never passes its stopping point.
    template <typename TGoOn>
    Position Locate(TGoOn bGoOn) const {
        HybridIndexNode* pNode = _index.GetRoot();
        while (pNode->_pFirstChild != nullptr) {
            HybridIndexNode* pMarked = LastMarkGoingOn(
                pNode->_apChildMark,
                [&bGoOn](const HybridIndexNode* pChild) { return bGoOn(FirstKeyOf(pChild)); });
            pNode = pMarked != nullptr ? pMarked : pNode->_pFirstChild;
            Prefetch(pNode);
            for (HybridIndexNode* pNext = pNode->_pNext;
                 pNext != nullptr && bGoOn(FirstKeyOf(pNext)); pNext = pNext->_pNext) {
                pNode = pNext;
                Prefetch(pNode);
            }
        }
        HybridListLink* pPred = LastMarkGoingOn(
            pNode->_apMark, [&bGoOn](const HybridListLink* pElem) { return bGoOn(KeyOf(pElem)); });
        HybridListLink* pAt = pPred != nullptr ? pPred->_pNext : pNode->_pFirstElem;
        while (pAt != nullptr && bGoOn(KeyOf(pAt))) {
            pPred = pAt;
            pAt = pAt->_pNext;
        }
        return {pNode, pPred, pAt};
    }

    // The last of the marked entries for which bGoOnAt holds, null when it holds for none. The
    // marked entries are loaded together before the first of them is compared.
    template <typename TLink, typename TGoOnAt>
    static TLink* LastMarkGoingOn(TLink* const* apMark, TGoOnAt bGoOnAt) {
        for (int i = 0; i < HYBRID_MARKS && apMark[i] != nullptr; ++i) {
            __builtin_prefetch(apMark[i]);
        }
        TLink* pLast = nullptr;
        for (int i = 0; i < HYBRID_MARKS && apMark[i] != nullptr && bGoOnAt(apMark[i]); ++i) {
            pLast = apMark[i];
        }
        return pLast;
    }

    // Starts loading what the walk reads when it goes down from pNode (its marks and its first
    // entry), while the walk still looks at pNode's next sibling.
    static void Prefetch(const HybridIndexNode* pNode) {
        __builtin_prefetch(static_cast<const void*>(&pNode->_apMark));
        __builtin_prefetch(pNode->_pFirstChild != nullptr
                               ? static_cast<const void*>(pNode->_pFirstChild)
                               : static_cast<const void*>(pNode->_pFirstElem));
    }

    Position LocateForInsert(const K& key) const {
        switch (_mode) {
            case SortMode::AscendingAfterEqual:
                return Locate([&key](const K& e) { return !TOrder::Less(key, e); });
            case SortMode::DescendingAfterEqual:
                return Locate([&key](const K& e) { return !TOrder::Less(e, key); });
            case SortMode::AscendingBeforeEqual:
                return Locate([&key](const K& e) { return TOrder::Less(e, key); });
            case SortMode::DescendingBeforeEqual:
                break;
        }
        return Locate([&key](const K& e) { return TOrder::Less(key, e); });
    }

    // Stops on the first element that does not sort before key in the list's direction.
    Position LocateFirstEqual(const K& key) const {
        if (_mode == SortMode::DescendingAfterEqual || _mode == SortMode::DescendingBeforeEqual) {
            return Locate([&key](const K& e) { return TOrder::Less(key, e); });
        }
        return Locate([&key](const K& e) { return TOrder::Less(e, key); });
    }

    void DeleteElements(HybridListLink* pLink) {
        if (!_bOwnsElements) return;
        while (pLink != nullptr) {
            HybridListLink* pNext = pLink->_pNext;
            delete Element(pLink);
            pLink = pNext;
        }
    }

    HybridIndex _index;
    SortMode _mode;
    bool _bOwnsElements;
    int32_t _cElements = 0;
};
