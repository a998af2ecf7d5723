// Growth and shrinking of the HybridList index (see the state description in the header).
#include "kr/HybridListIndex.h"

#include <algorithm>
#include <memory>

#include "kr/KrAssert.h"

namespace {

// Only a first child knows its parent; the others reach it through their previous siblings.
// Null for the root.
HybridIndexNode* ParentOf(HybridIndexNode* pNode) {
    while (pNode->_pParent == nullptr && pNode->_pPrev != nullptr) pNode = pNode->_pPrev;
    return pNode->_pParent;
}

bool IsLowest(const HybridIndexNode* pNode) { return pNode->_pFirstChild == nullptr; }

int32_t SplitSize(const HybridIndexNode* pNode) {
    return IsLowest(pNode) ? HYBRID_LEAF_SPLIT : HYBRID_NODE_SPLIT;
}

int32_t MinSize(const HybridIndexNode* pNode) {
    return IsLowest(pNode) ? HYBRID_LEAF_MIN : HYBRID_NODE_MIN;
}

// The marks serve both kinds of node: TLink is HybridListLink on the lowest level (the entries
// are elements) and HybridIndexNode above it (the entries are children).

// Spreads the marks evenly over the cEntries entries from pFirst, leaving out pFirst itself,
// where the search starts anyway; returns the entry behind them.
template <typename TLink>
TLink* SpreadMarks(TLink** apMark, TLink* pFirst, int32_t cEntries) {
    int iMark = 0;
    TLink* pEntry = pFirst;
    for (int32_t i = 0; i < cEntries; ++i, pEntry = pEntry->_pNext) {
        if (i > 0 && iMark < HYBRID_MARKS && (iMark + 1) * cEntries / (HYBRID_MARKS + 1) <= i) {
            apMark[iMark++] = pEntry;
        }
    }
    std::fill(apMark + iMark, apMark + HYBRID_MARKS, nullptr);
    return pEntry;
}

// pEntry is about to leave its node; pPred precedes it there unless bFirst says that pEntry is
// the node's first entry. Its mark goes to pPred unless pPred is marked already.
template <typename TLink>
void Unmark(TLink** apMark, bool bFirst, TLink* pPred, const TLink* pEntry) {
    int i = 0;
    while (i < HYBRID_MARKS && apMark[i] != nullptr && apMark[i] != pEntry) ++i;
    if (i == HYBRID_MARKS || apMark[i] == nullptr) return;
    if (!bFirst && (i == 0 || apMark[i - 1] != pPred)) {
        apMark[i] = pPred;
        return;
    }
    std::copy(apMark + i + 1, apMark + HYBRID_MARKS, apMark + i);
    apMark[HYBRID_MARKS - 1] = nullptr;
}

// pNew has just become the entry behind pPrev (the node's first entry when bPrevFirst); it is
// marked there where pPrev is marked or first and a mark is free.
template <typename TLink>
void MarkBehind(TLink** apMark, bool bPrevFirst, const TLink* pPrev, TLink* pNew) {
    if (apMark[HYBRID_MARKS - 1] != nullptr) return;
    int i = 0;
    while (apMark[i] != nullptr && apMark[i] != pPrev) ++i;
    if (apMark[i] == pPrev) {
        ++i;
    } else if (!bPrevFirst) {
        return;
    } else {
        i = 0;
    }
    std::copy_backward(apMark + i, apMark + HYBRID_MARKS - 1, apMark + HYBRID_MARKS);
    apMark[i] = pNew;
}

// Gives apInto the marks of two neighbouring nodes, apLeft's before apRight's with pRightFirst,
// the first entry of the right-hand node, between them; thinned out evenly where they are more
// than a node holds. apInto is one of the two.
template <typename TLink>
void MergeMarks(TLink** apInto, TLink* const* apLeft, TLink* pRightFirst, TLink* const* apRight) {
    TLink* apAll[2 * HYBRID_MARKS + 1];
    int cAll = 0;
    for (int i = 0; i < HYBRID_MARKS && apLeft[i] != nullptr; ++i) apAll[cAll++] = apLeft[i];
    apAll[cAll++] = pRightFirst;
    for (int i = 0; i < HYBRID_MARKS && apRight[i] != nullptr; ++i) {
        // A removal can leave a mark on the first entry.
        if (apRight[i] != pRightFirst) apAll[cAll++] = apRight[i];
    }
    const int cKeep = std::min(cAll, HYBRID_MARKS);
    for (int i = 0; i < cKeep; ++i) apInto[i] = apAll[i * cAll / cKeep];
    std::fill(apInto + cKeep, apInto + HYBRID_MARKS, nullptr);
}

void UnlinkSibling(HybridIndexNode* pNode) {
    if (pNode->_pPrev != nullptr) pNode->_pPrev->_pNext = pNode->_pNext;
    if (pNode->_pNext != nullptr) pNode->_pNext->_pPrev = pNode->_pPrev;
}

}  // namespace

void HybridLinkBetween(HybridIndexNode* pLeft, HybridIndexNode* pRight, HybridIndexNode* pNew) {
    if (pLeft->_pNext != pRight || (pRight != nullptr && pRight->_pPrev != pLeft)) {
        KR_ASSERT_AT(false, "HybridList", 53);
    }
    pNew->_pPrev = pLeft;
    pNew->_pNext = pRight;
    pLeft->_pNext = pNew;
    if (pRight != nullptr) pRight->_pPrev = pNew;
}

HybridIndex::HybridIndex(HybridCacheKeyFn pfnCacheKey)
    : _pRoot(new HybridIndexNode), _pfnCacheKey(pfnCacheKey) {}

HybridIndex::~HybridIndex() { FreeNodes(); }

void HybridIndex::Insert(HybridIndexNode* pLeaf, HybridListLink* pPred, HybridListLink* pElem) {
    if (pPred != nullptr) {
        pElem->_pNext = pPred->_pNext;
        pPred->_pNext = pElem;
    } else {
        // The new head: pLeaf is the leftmost leaf, and every node above it is a first child.
        pElem->_pNext = pLeaf->_pFirstElem;
        for (HybridIndexNode* p = pLeaf; p != nullptr; p = p->_pParent) SetFirstElem(p, pElem);
    }
    if (++pLeaf->_cEntries >= HYBRID_LEAF_SPLIT) Split(pLeaf);
}

void HybridIndex::Remove(HybridIndexNode* pLeaf, HybridListLink* pPred, HybridListLink* pElem) {
    Unmark(pLeaf->_apMark, pElem == pLeaf->_pFirstElem, pPred, pElem);
    HybridListLink* pSucc = pElem->_pNext;
    if (pPred != nullptr) pPred->_pNext = pSucc;
    for (HybridIndexNode* p = pLeaf; p != nullptr && p->_pFirstElem == pElem; p = p->_pParent) {
        SetFirstElem(p, pSucc);
    }
    pElem->_pNext = nullptr;
    if (--pLeaf->_cEntries < HYBRID_LEAF_MIN && pLeaf != _pRoot) Dissolve(pLeaf);
}

void HybridIndex::Reset() {
    auto* pRoot = new HybridIndexNode;
    FreeNodes();
    _pRoot = pRoot;
}

void HybridIndex::SetFirstElem(HybridIndexNode* pNode, HybridListLink* pElem) const {
    pNode->_pFirstElem = pElem;
    if (_pfnCacheKey != nullptr && pElem != nullptr) _pfnCacheKey(pNode, pElem);
}

void HybridIndex::Split(HybridIndexNode* pNode) {
    HybridIndexNode* pParent = ParentOf(pNode);
    // Both nodes are taken before anything changes, so a pool error leaves the index intact.
    auto pNew = std::unique_ptr<HybridIndexNode>(new HybridIndexNode);
    auto pNewRoot =
        std::unique_ptr<HybridIndexNode>(pParent == nullptr ? new HybridIndexNode : nullptr);

    const int32_t cMove = pNode->_cEntries / 2;
    const int32_t cKeep = pNode->_cEntries - cMove;
    pNew->_cEntries = cMove;
    if (IsLowest(pNode)) {
        SetFirstElem(pNew.get(), SpreadMarks(pNode->_apMark, pNode->_pFirstElem, cKeep));
        SpreadMarks(pNew->_apMark, pNew->_pFirstElem, cMove);
    } else {
        HybridIndexNode* pChild = SpreadMarks(pNode->_apChildMark, pNode->_pFirstChild, cKeep);
        pChild->_pParent = pNew.get();
        pNew->_pFirstChild = pChild;
        SpreadMarks(pNew->_apChildMark, pChild, cMove);
        SetFirstElem(pNew.get(), pChild->_pFirstElem);
    }
    pNode->_cEntries = cKeep;
    HybridIndexNode* pAdded = pNew.release();
    HybridLinkBetween(pNode, pNode->_pNext, pAdded);

    if (pNewRoot != nullptr) {
        pNewRoot->_cEntries = 2;
        pNewRoot->_pFirstChild = pNode;
        pNewRoot->_apChildMark[0] = pAdded;
        SetFirstElem(pNewRoot.get(), pNode->_pFirstElem);
        pNode->_pParent = pNewRoot.get();
        _pRoot = pNewRoot.release();
        return;
    }
    MarkBehind(pParent->_apChildMark, pNode->_pParent != nullptr, pNode, pAdded);
    if (++pParent->_cEntries >= HYBRID_NODE_SPLIT) Split(pParent);
}

// pNode is not the root. Its entries go to the neighbour under the same parent: the previous
// sibling, or the next one when pNode is the first child.
void HybridIndex::Dissolve(HybridIndexNode* pNode) {
    HybridIndexNode* pParent = ParentOf(pNode);
    const bool bFirstChild = pNode->_pParent != nullptr;
    Unmark(pParent->_apChildMark, bFirstChild, pNode->_pPrev, pNode);
    HybridIndexNode* pKeep;
    if (!bFirstChild) {
        pKeep = pNode->_pPrev;
        if (IsLowest(pNode)) {
            MergeMarks(pKeep->_apMark, pKeep->_apMark, pNode->_pFirstElem, pNode->_apMark);
        } else {
            MergeMarks(pKeep->_apChildMark, pKeep->_apChildMark, pNode->_pFirstChild,
                       pNode->_apChildMark);
            pNode->_pFirstChild->_pParent = nullptr;
        }
    } else {
        pKeep = pNode->_pNext;
        if (IsLowest(pNode)) {
            MergeMarks(pKeep->_apMark, pNode->_apMark, pKeep->_pFirstElem, pKeep->_apMark);
        } else {
            MergeMarks(pKeep->_apChildMark, pNode->_apChildMark, pKeep->_pFirstChild,
                       pKeep->_apChildMark);
        }
        SetFirstElem(pKeep, pNode->_pFirstElem);
        if (!IsLowest(pNode)) {
            pKeep->_pFirstChild->_pParent = nullptr;
            pKeep->_pFirstChild = pNode->_pFirstChild;
            pNode->_pFirstChild->_pParent = pKeep;
        }
        pKeep->_pParent = pParent;
        pParent->_pFirstChild = pKeep;
    }
    pKeep->_cEntries += pNode->_cEntries;
    UnlinkSibling(pNode);
    delete pNode;
    --pParent->_cEntries;

    // A split hands the parent its child back, so the parent's count is checked afterwards.
    if (pKeep->_cEntries >= SplitSize(pKeep)) Split(pKeep);
    if (pParent == _pRoot) {
        if (pParent->_cEntries == 1) {
            _pRoot = pParent->_pFirstChild;
            _pRoot->_pParent = nullptr;
            delete pParent;
        }
    } else if (pParent->_cEntries < MinSize(pParent)) {
        Dissolve(pParent);
    }
}

void HybridIndex::FreeNodes() {
    for (HybridIndexNode* pLevel = _pRoot; pLevel != nullptr;) {
        HybridIndexNode* pBelow = pLevel->_pFirstChild;
        while (pLevel != nullptr) {
            HybridIndexNode* pNext = pLevel->_pNext;
            delete pLevel;
            pLevel = pNext;
        }
        pLevel = pBelow;
    }
    _pRoot = nullptr;
}
