// The multi-level index of HybridList: the part that does not depend on the key type.
//
// Elements form one singly linked chain in list order. Index nodes form levels; each level is one
// doubly linked sibling chain across all parents. A node of the lowest level covers _cEntries
// consecutive elements starting at _pFirstElem; a node above covers _cEntries consecutive nodes of
// the level below starting at _pFirstChild, and its _pFirstElem is that child's _pFirstElem.
//
// Invariants between operations:
//   - _pRoot is the only node of the top level; the root's _pFirstElem is the head of the chain.
//   - All lowest-level nodes lie at the same depth; the lowest level covers every element once.
//   - Where the list caches keys, _abFirstKey holds a copy of _pFirstElem's key on every node
//     that has a first element, so that the search reads siblings without touching elements.
//   - The marks of a node are entries it covers (elements on the lowest level, children above),
//     in list order, followed by nulls. A split spreads the marks of both halves evenly over
//     their entries and marks the new node in its parent where there is room; a removed entry's
//     mark passes to its predecessor in the same node or is dropped; a dissolved node's marks
//     join its neighbour's.
//   - _pParent is set exactly on a node that is its parent's first child; the parent of any other
//     node is found through its previous siblings.
//   - A lowest-level node other than the root holds HYBRID_LEAF_MIN .. HYBRID_LEAF_SPLIT - 1
//     elements (a lowest-level root 0 .. HYBRID_LEAF_SPLIT - 1); an upper node other than the root
//     holds HYBRID_NODE_MIN .. HYBRID_NODE_SPLIT - 1 children, an upper root 2 .. that bound.
// Transitions: a node that reaches its split size is split in two (the old node keeps
// count - count/2), the new node counted into the parent, which may split in turn; a split of the
// root makes a new root above the two halves. A non-root node that falls below its minimum is
// dissolved into a neighbour under the same parent (which splits when it reaches its split size),
// the parent losing one child and perhaps dissolving in turn; a root left with one child is
// removed and that child becomes the root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kr/KrPoolAllocated.h"

inline constexpr int32_t HYBRID_LEAF_SPLIT = 30;
inline constexpr int32_t HYBRID_LEAF_MIN = 10;
inline constexpr int32_t HYBRID_NODE_SPLIT = 8;
inline constexpr int32_t HYBRID_NODE_MIN = 3;

// The first member of every element: its link to the next element in list order.
struct HybridListLink : KrPoolAllocated {
    HybridListLink* _pNext = nullptr;
};

// Room for a cached key.
inline constexpr size_t HYBRID_CACHED_KEY_SIZE = 16;
// Entries of a node (elements on the lowest level, children above) from which the search may
// start its walk, so that it compares a few entries loaded together and follows a few links
// instead of walking the whole node link by link; with them the node fills the 128-byte size
// class.
inline constexpr int HYBRID_MARKS = 8;

struct HybridIndexNode : KrPoolAllocated {
    HybridIndexNode* _pPrev = nullptr;
    HybridIndexNode* _pNext = nullptr;
    int32_t _cEntries = 0;
    HybridIndexNode* _pParent = nullptr;
    HybridIndexNode* _pFirstChild = nullptr;  // null on the lowest level
    HybridListLink* _pFirstElem = nullptr;
    alignas(8) unsigned char _abFirstKey[HYBRID_CACHED_KEY_SIZE];
    union {
        HybridListLink* _apMark[HYBRID_MARKS] = {};   // lowest level: marked elements
        HybridIndexNode* _apChildMark[HYBRID_MARKS];  // upper levels: marked children
    };
};

// Links pNew between the siblings pLeft and pRight (null at the end of the level). When pRight does
// not follow pLeft the internal-error box reports it (source "HybridList", line 53) and the link is
// made anyway.
void HybridLinkBetween(HybridIndexNode* pLeft, HybridIndexNode* pRight, HybridIndexNode* pNew);

// Stores a copy of pElem's key in pNode->_abFirstKey.
using HybridCacheKeyFn = void (*)(HybridIndexNode* pNode, const HybridListLink* pElem);

// Owns the index nodes, not the elements. Not thread-safe.
class HybridIndex {
public:
    // pfnCacheKey (null: keys are not cached) is called whenever a node gets a new first element.
    explicit HybridIndex(HybridCacheKeyFn pfnCacheKey);
    ~HybridIndex();
    HybridIndex(const HybridIndex&) = delete;
    HybridIndex& operator=(const HybridIndex&) = delete;

    HybridIndexNode* GetRoot() const { return _pRoot; }
    HybridListLink* GetHead() const { return _pRoot->_pFirstElem; }

    // Links pElem behind pPred (at the head when pPred is null) and counts it into pLeaf, the
    // lowest-level node that covers pPred (the leftmost one when pPred is null).
    void Insert(HybridIndexNode* pLeaf, HybridListLink* pPred, HybridListLink* pElem);

    // Unlinks pElem, which pLeaf covers and pPred precedes (null: pElem is the head).
    void Remove(HybridIndexNode* pLeaf, HybridListLink* pPred, HybridListLink* pElem);

    // Drops every index node and starts again with an empty root; the elements are not touched.
    void Reset();

private:
    void SetFirstElem(HybridIndexNode* pNode, HybridListLink* pElem) const;
    void Split(HybridIndexNode* pNode);
    void Dissolve(HybridIndexNode* pNode);
    void FreeNodes();

    HybridIndexNode* _pRoot;
    HybridCacheKeyFn _pfnCacheKey;
};
