// Kr1List: order, the empty-list rules and node ownership.
#include "kr/Kr1List.h"

#include <gtest/gtest.h>

#include <vector>

#include "PoolReserved.h"
#include "kr/KrString.h"
#include "kr/QueueEntry.h"
#include "pool_blocks.h"

namespace {

using Kr1ListTest = PoolReserved;

template <typename T>
std::vector<T> Contents(const Kr1List<T>& list) {
    std::vector<T> values;
    for (const Kr1Node<T>* p = list.GetHead(); p != nullptr; p = p->_pNext)
        values.push_back(p->_data);
    return values;
}

TEST_F(Kr1ListTest, KeepsHeadAndTailOrderAcrossEmptying) {
    Kr1List<int> list;
    list.AddTail(2);
    list.AddHead(1);
    list.AddTail(3);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.GetCount(), 3);

    // Each RemoveHead returns the value of the node it unlinks; after the last one the count is 0
    // and the head is null.
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveHead(), 2);
    EXPECT_EQ(list.RemoveHead(), 3);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);

    // A stale tail would make this element unreachable from the head.
    list.AddTail(4);
    list.AddTail(5);
    EXPECT_EQ(Contents(list), (std::vector<int>{4, 5}));
}

TEST_F(Kr1ListTest, RemoveHeadOfEmptyListYieldsZeroWords) {
    Kr1List<QueueEntry> list;
    // An empty list yields a value rather than a failure: every field of the QueueEntry is zero
    // and the count stays 0.
    const QueueEntry entry = list.RemoveHead();
    EXPECT_EQ(entry._lKind, 0);
    EXPECT_EQ(entry._lValue1, 0);
    EXPECT_EQ(entry._lValue2, 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(Kr1ListTest, NodesAndPayloadsGoBackToThePool) {
    const int64_t cNodesBefore = PoolBlocksInUse(sizeof(Kr1Node<KrString>));
    // The texts are counted in 40-byte pool blocks beside the node blocks; both counts must be
    // back once the list is gone.
    const int64_t cTextsBefore = PoolBlocksInUse(40);
    {
        Kr1List<KrString> list;
        for (int i = 0; i < 100; ++i) list.AddTail("a text of more than thirty-two bytes");
        // Each AddTail takes one node block from the pool, 100 more after the loop.
        EXPECT_EQ(PoolBlocksInUse(sizeof(Kr1Node<KrString>)), cNodesBefore + 100);
        EXPECT_STREQ(list.RemoveHead().GetCharPtr(), "a text of more than thirty-two bytes");
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        // This element is left for the destructor, which must release its node and its text.
        list.AddTail("kept until the destructor");
    }
    EXPECT_EQ(PoolBlocksInUse(sizeof(Kr1Node<KrString>)), cNodesBefore);
    EXPECT_EQ(PoolBlocksInUse(40), cTextsBefore);
}

}  // namespace
