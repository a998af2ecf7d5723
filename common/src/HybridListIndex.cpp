// Growth and shrinking of the HybridList index (see the state description in the header).
#include "kr/HybridListIndex.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "kr/KrAssert.h"

namespace {

// Only a first child knows its parent; the others reach it through their previous siblings.
// Null for the root.
HybridIndexNode* ParentOf(HybridIndexNode* pNode) {
    while (pNode->_pParent == nullptr && pNode->_pPrev != nullptr) pNode = pNode->_pPrev;
    return pNode->_pParent;
}

template <typename TLink>
TLink* Advance(TLink* p, int32_t cSteps) {
    while (cSteps-- > 0) p = p->_pNext;
    return p;
}

bool IsLowest(const HybridIndexNode* pNode) { return pNode->_pFirstChild == nullptr; }

int32_t SplitSize(const HybridIndexNode* pNode) {
    return IsLowest(pNode) ? HYBRID_LEAF_SPLIT : HYBRID_NODE_SPLIT;
}

int32_t MinSize(const HybridIndexNode* pNode) {
    return IsLowest(pNode) ? HYBRID_LEAF_MIN : HYBRID_NODE_MIN;
}

// Spreads the marks evenly over the cEntries elements from pFirst, leaving out pFirst itself,
// where the scan starts anyway; returns the element behind them.
HybridListLink* SpreadMarks(HybridIndexNode* pLeaf, HybridListLink* pFirst, int32_t cEntries) {
    int iMark = 0;
    HybridListLink* pElem = pFirst;
    for (int32_t i = 0; i < cEntries; ++i, pElem = pElem->_pNext) {
        if (i > 0 && iMark < HYBRID_LEAF_MARKS &&
            (iMark + 1) * cEntries / (HYBRID_LEAF_MARKS + 1) <= i) {
            pLeaf->_apMark[iMark++] = pElem;
        }
    }
    std::fill(pLeaf->_apMark + iMark, std::end(pLeaf->_apMark), nullptr);
    return pElem;
}

// pElem is about to leave pLeaf, which covers it and in which pPred precedes it unless pElem is
// the first element. Its mark goes to pPred where pPred is in pLeaf and not marked already.
void Unmark(HybridIndexNode* pLeaf, HybridListLink* pPred, const HybridListLink* pElem) {
    HybridListLink** ppMark = pLeaf->_apMark;
    int i = 0;
    while (i < HYBRID_LEAF_MARKS && ppMark[i] != nullptr && ppMark[i] != pElem) ++i;
    if (i == HYBRID_LEAF_MARKS || ppMark[i] == nullptr) return;
    if (pElem != pLeaf->_pFirstElem && (i == 0 || ppMark[i - 1] != pPred)) {
        ppMark[i] = pPred;
        return;
    }
    std::copy(ppMark + i + 1, ppMark + HYBRID_LEAF_MARKS, ppMark + i);
    ppMark[HYBRID_LEAF_MARKS - 1] = nullptr;
}

// Gives pInto the marks of the neighbouring lowest-level nodes pLeft and pRight together with
// pRightFirst, the first element of pRight, between them; thinned out evenly where they are more
// than a node holds. pInto is one of the two.
void MergeMarks(HybridIndexNode* pInto, const HybridIndexNode* pLeft, HybridListLink* pRightFirst,
                const HybridIndexNode* pRight) {
    HybridListLink* apAll[2 * HYBRID_LEAF_MARKS + 1];
    int cAll = 0;
    for (HybridListLink* pMark : pLeft->_apMark) {
        if (pMark == nullptr) break;
        apAll[cAll++] = pMark;
    }
    apAll[cAll++] = pRightFirst;
    for (HybridListLink* pMark : pRight->_apMark) {
        if (pMark == nullptr) break;
        // A removal can leave a mark on the first element.
        if (pMark != pRightFirst) apAll[cAll++] = pMark;
    }
    const int cKeep = std::min(cAll, HYBRID_LEAF_MARKS);
    for (int i = 0; i < cKeep; ++i) pInto->_apMark[i] = apAll[i * cAll / cKeep];
    std::fill(pInto->_apMark + cKeep, std::end(pInto->_apMark), nullptr);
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
    Unmark(pLeaf, pPred, pElem);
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
        SetFirstElem(pNew.get(), SpreadMarks(pNode, pNode->_pFirstElem, cKeep));
        SpreadMarks(pNew.get(), pNew->_pFirstElem, cMove);
    } else {
        HybridIndexNode* pChild = Advance(pNode->_pFirstChild, cKeep);
        pChild->_pParent = pNew.get();
        pNew->_pFirstChild = pChild;
        SetFirstElem(pNew.get(), pChild->_pFirstElem);
    }
    pNode->_cEntries = cKeep;
    HybridLinkBetween(pNode, pNode->_pNext, pNew.release());

    if (pNewRoot != nullptr) {
        pNewRoot->_cEntries = 2;
        pNewRoot->_pFirstChild = pNode;
        SetFirstElem(pNewRoot.get(), pNode->_pFirstElem);
        pNode->_pParent = pNewRoot.get();
        _pRoot = pNewRoot.release();
    } else if (++pParent->_cEntries >= HYBRID_NODE_SPLIT) {
        Split(pParent);
    }
}

// pNode is not the root. Its entries go to the neighbour under the same parent: the previous
// sibling, or the next one when pNode is the first child.
void HybridIndex::Dissolve(HybridIndexNode* pNode) {
    HybridIndexNode* pParent = ParentOf(pNode);
    HybridIndexNode* pKeep;
    if (pNode->_pParent == nullptr) {
        pKeep = pNode->_pPrev;
        if (IsLowest(pNode)) {
            MergeMarks(pKeep, pKeep, pNode->_pFirstElem, pNode);
        } else {
            pNode->_pFirstChild->_pParent = nullptr;
        }
    } else {
        pKeep = pNode->_pNext;
        if (IsLowest(pNode)) MergeMarks(pKeep, pNode, pKeep->_pFirstElem, pKeep);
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
