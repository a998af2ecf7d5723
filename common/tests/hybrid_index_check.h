// Checks every invariant of the HybridList index against the element chain.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kr/HybridListIndex.h"

// Whether the marks from iMark on are all null: the marks before it were found among the node's
// entries in list order.
template <typename TLink>
bool MarksEndAt(TLink* const* apMark, int iMark) {
    return std::all_of(apMark + iMark, apMark + HYBRID_MARKS,
                       [](const TLink* pMark) { return pMark == nullptr; });
}

// Level by level from the root: sibling links, parent links only on first children, entry counts
// within their bounds, first-element pointers, the lowest level covering exactly the cElements
// elements of the chain from pHead, and the marks of every node on entries of that node, in list
// order. *pcNodes receives the number of index nodes.
inline ::testing::AssertionResult HybridIndexIsSound(const HybridIndexNode* pRoot,
                                                     const HybridListLink* pHead, int cElements,
                                                     int* pcNodes = nullptr) {
    if (pRoot->_pPrev != nullptr || pRoot->_pNext != nullptr || pRoot->_pParent != nullptr) {
        return ::testing::AssertionFailure() << "root has siblings or a parent";
    }
    if (pRoot->_pFirstElem != pHead) return ::testing::AssertionFailure() << "root misses the head";

    int cNodes = 0;
    std::vector<const HybridIndexNode*> level{pRoot};
    for (int nDepth = 0;; ++nDepth) {
        cNodes += static_cast<int>(level.size());
        const bool bLowest = level.front()->_pFirstChild == nullptr;
        for (size_t i = 0; i < level.size(); ++i) {
            const HybridIndexNode* p = level[i];
            if ((p->_pFirstChild == nullptr) != bLowest) {
                return ::testing::AssertionFailure() << "mixed level " << nDepth;
            }
            if (i + 1 < level.size() && (p->_pNext != level[i + 1] || level[i + 1]->_pPrev != p)) {
                return ::testing::AssertionFailure() << "sibling links broken on level " << nDepth;
            }
            const int32_t cMin =
                p == pRoot ? (bLowest ? 0 : 2) : (bLowest ? HYBRID_LEAF_MIN : HYBRID_NODE_MIN);
            const int32_t cMax = (bLowest ? HYBRID_LEAF_SPLIT : HYBRID_NODE_SPLIT) - 1;
            if (p->_cEntries < cMin || p->_cEntries > cMax) {
                return ::testing::AssertionFailure()
                       << "node with " << p->_cEntries << " entries on level " << nDepth;
            }
        }
        if (level.back()->_pNext != nullptr) {
            return ::testing::AssertionFailure() << "level " << nDepth << " runs on";
        }
        if (bLowest) break;

        std::vector<const HybridIndexNode*> below;
        const HybridIndexNode* pChild = level.front()->_pFirstChild;
        if (pChild->_pPrev != nullptr) return ::testing::AssertionFailure() << "level starts late";
        for (const HybridIndexNode* pParent : level) {
            if (pChild != pParent->_pFirstChild || pChild->_pFirstElem != pParent->_pFirstElem) {
                return ::testing::AssertionFailure() << "first child wrong below level " << nDepth;
            }
            int iMark = 0;
            for (int32_t c = 0; c < pParent->_cEntries; ++c, pChild = pChild->_pNext) {
                if (pChild == nullptr) return ::testing::AssertionFailure() << "too few children";
                if (pChild->_pParent != (c == 0 ? pParent : nullptr)) {
                    return ::testing::AssertionFailure()
                           << "parent link wrong below level " << nDepth;
                }
                if (iMark < HYBRID_MARKS && pParent->_apChildMark[iMark] == pChild) ++iMark;
                below.push_back(pChild);
            }
            if (!MarksEndAt(pParent->_apChildMark, iMark)) {
                return ::testing::AssertionFailure()
                       << "mark out of its node below level " << nDepth;
            }
        }
        level.swap(below);
    }

    const HybridListLink* pElem = pHead;
    int cCovered = 0;
    for (const HybridIndexNode* pLeaf : level) {
        if (pLeaf->_pFirstElem != pElem)
            return ::testing::AssertionFailure() << "leaf starts wrong";
        int iMark = 0;
        for (int32_t c = 0; c < pLeaf->_cEntries; ++c, pElem = pElem->_pNext) {
            if (pElem == nullptr) return ::testing::AssertionFailure() << "chain ends early";
            if (iMark < HYBRID_MARKS && pLeaf->_apMark[iMark] == pElem) ++iMark;
            ++cCovered;
        }
        if (!MarksEndAt(pLeaf->_apMark, iMark)) {
            return ::testing::AssertionFailure() << "mark out of its leaf";
        }
    }
    if (pElem != nullptr || cCovered != cElements) {
        return ::testing::AssertionFailure() << "leaves cover " << cCovered << " of " << cElements;
    }
    if (pcNodes != nullptr) *pcNodes = cNodes;
    return ::testing::AssertionSuccess();
}
