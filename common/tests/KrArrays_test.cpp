// KrDynArray and KrMemArray: growth through the size classes, insertion and the index check.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PoolReserved.h"
#include "kr/KrDynArray.h"
#include "kr/KrGranularityMemoryWatcher.h"
#include "kr/KrMemArray.h"
#include "kr/KrThrow.h"
#include "pool_blocks.h"

namespace {

using KrDynArrayTest = PoolReserved;
using KrMemArrayTest = PoolReserved;

template <typename TCall>
std::string RaisedText(TCall call) {
    try {
        call();
    } catch (const KrError& err) {
        return err.GetCharPtr();
    }
    return "(nothing raised)";
}

TEST_F(KrDynArrayTest, ReserveTakesANewBlockOnlyWhenTheSizeClassIsOutgrown) {
    // {count, new block expected}: 8-byte class for 1-2 ints, 16 for 3-4, 32 for 5-8.
    const struct {
        int cElements;
        bool bNewBlock;
    } aSteps[] = {{1, true}, {2, false}, {3, true}, {4, false}, {1, false}, {4, false}, {5, true}};
    KrDynArray<int32_t> array;
    for (const auto& step : aSteps) {
        EXPECT_EQ(array.Reserve(step.cElements), step.bNewBlock) << step.cElements;
        EXPECT_EQ(array.GetCount(), step.cElements);
    }
}

TEST_F(KrDynArrayTest, InsertAtMatchesAVectorAcrossBlockChanges) {
    // 700 pointers end in the 16 KiB class; each block outgrown on the way went back to its class.
    const int64_t cSmallBefore = PoolBlocksInUse(4096);
    const int64_t cLargeBefore = PoolBlocksInUse(16384);
    {
        KrDynArray<int*> array;
        std::vector<int*> model;
        std::mt19937 rng(7);
        for (int i = 0; i < 700; ++i) {
            // Small integers cast to pointers serve as distinct values; they are compared, never
            // dereferenced.
            int* pValue = reinterpret_cast<int*>(static_cast<intptr_t>(i + 1));
            // nPosition runs from -1 to the last index. -1 always inserts after, at the front;
            // otherwise bAfter picks a side. With 3 elements, position 1 after gives index 2,
            // before gives index 1.
            const int nPosition = static_cast<int>(rng() % (model.size() + 1)) - 1;
            const bool bAfter = nPosition < 0 || rng() % 2 == 0;
            const int nIndex = bAfter ? nPosition + 1 : nPosition;
            int** ppStored = array.InsertAt(nPosition, pValue, bAfter);
            model.insert(model.begin() + nIndex, pValue);
            ASSERT_EQ(*ppStored, pValue);
            // IndexOf maps the returned element pointer back to its index, which must be where the
            // model put the value.
            ASSERT_EQ(array.IndexOf(ppStored), nIndex);
        }
        ASSERT_EQ(array.GetCount(), static_cast<int>(model.size()));
        for (int i = 0; i < array.GetCount(); ++i) ASSERT_EQ(array.GetAt(i), model[i]) << i;
        // Add appends at the end, so its element has index 700.
        EXPECT_EQ(array.IndexOf(array.Add(nullptr)), 700);
        EXPECT_EQ(PoolBlocksInUse(4096), cSmallBefore);
        // After 700 pointers the array holds one 16384-byte block, and the 4096-byte blocks it
        // passed through have been returned.
        EXPECT_EQ(PoolBlocksInUse(16384), cLargeBefore + 1);
    }
    EXPECT_EQ(PoolBlocksInUse(16384), cLargeBefore);
}

TEST_F(KrDynArrayTest, OutOfRangeIndexesRaise) {
    KrDynArray<int*> array;
    array.Add(nullptr);
    array.Add(nullptr);
    EXPECT_EQ(RaisedText([&] { array.GetAt(2); }), "Arrayindex too large.");
    EXPECT_EQ(RaisedText([&] { array.GetAt(-1); }), "Arrayindex too large.");
    EXPECT_EQ(RaisedText([&] { array.InsertAt(2, nullptr, true); }), "Arrayindex too large.");
    // A huge count is refused like a bad index, and the count stays 2.
    EXPECT_EQ(RaisedText([&] { array.Reserve(0x7FFFFFFF); }), "Arrayindex too large.");
    EXPECT_EQ(array.GetCount(), 2);
}

TEST_F(KrMemArrayTest, StartsZeroedAndChargesItsWatcher) {
    KrGranularityMemoryWatcher& watcher = KrMemArray<int64_t>::Watcher();
    const int64_t cAllocBefore = watcher.GetAllocCount();
    const int64_t cFreeBefore = watcher.GetFreeCount();
    {
        KrMemArray<int64_t> array(100);
        ASSERT_EQ(array.GetCount(), 100);
        // A new KrMemArray reads as zero in every slot.
        for (int i = 0; i < 100; ++i) ASSERT_EQ(array.GetAt(i), 0);
        array.GetAt(99) = 5;
        EXPECT_EQ(array.GetData()[99], 5);
        EXPECT_EQ(RaisedText([&] { array.GetAt(100); }), "Arrayindex too large.");
        KrMemArray<int64_t> empty(0);
        // A zero-length array has no data block.
        EXPECT_EQ(empty.GetData(), nullptr);
    }
    EXPECT_STREQ(watcher.GetType(), "KrMemArray<long>");
    EXPECT_STREQ(watcher.GetDescr(), "InternalAlloc");
    // One allocation was charged, for the 100-element array; the empty one charged none.
    EXPECT_EQ(watcher.GetAllocCount(), cAllocBefore + 1);
    EXPECT_EQ(watcher.GetFreeCount(), cFreeBefore - 1);
}

}  // namespace
