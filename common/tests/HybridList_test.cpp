// HybridList against an ordered model, the placement of equal keys, the key kinds and Clear.
#include "kr/HybridList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "PoolReserved.h"
#include "hybrid_index_check.h"
#include "kr/KrString.h"
#include "pool_blocks.h"

namespace {

using HybridListTest = PoolReserved;

// The serial lets elements with equal keys be told apart in a walk.
struct Item : HybridListElement<int32_t> {
    int nSerial = 0;
};
using ItemList = HybridList<int32_t, Item>;

Item* NewItem(int32_t lKey, int nSerial) {
    auto* pItem = new Item;
    pItem->_key = lKey;
    pItem->nSerial = nSerial;
    return pItem;
}

// Collects the chain from head to tail by GetNext, the order that is compared with the model.
std::vector<const Item*> Walk(const ItemList& list) {
    std::vector<const Item*> items;
    for (const Item* p = list.GetHead(); p != nullptr; p = ItemList::GetNext(p)) items.push_back(p);
    return items;
}

// Where the list must place a new key: behind every element for which the mode's walk goes on.
bool WalkGoesOn(SortMode mode, int32_t lNew, int32_t lElem) {
    // For example, when 5 is inserted into 3, 5, 7 in AscendingAfterEqual, the walk goes on past 3
    // and the old 5 (5 >= 5) and stops at 7, so the new 5 lands behind the old one. In
    // AscendingBeforeEqual it stops at the old 5, because 5 < 5 is false, and the new 5 lands
    // before it.
    switch (mode) {
        case SortMode::AscendingAfterEqual:
            return lNew >= lElem;
        case SortMode::DescendingAfterEqual:
            return lElem >= lNew;
        case SortMode::AscendingBeforeEqual:
            return lElem < lNew;
        case SortMode::DescendingBeforeEqual:
            return lNew < lElem;
    }
    // Reached only for a mode value outside the four cases.
    return false;
}

// Random inserts, finds and removals, first growing the list to several index levels and then
// shrinking it to nothing; after every step the chain must equal the model and the index be sound.
class HybridListModel : public PoolReserved,
                        public ::testing::WithParamInterface<std::tuple<SortMode, int32_t>> {};

TEST_P(HybridListModel, MatchesTheModelAfterEveryStep) {
    const auto [mode, lKeyRange] = GetParam();
    // Pool counts taken before the list exists; at the end they must be back, so every element and
    // index node the list owned was released.
    const int64_t cItemsBefore = PoolBlocksInUse(sizeof(Item));
    const int64_t cNodesBefore = PoolBlocksInUse(sizeof(HybridIndexNode));
    {
        ItemList list(true, mode);
        std::vector<const Item*> model;
        // A fixed seed makes each failing sequence reproducible.
        std::mt19937 rng(1234);
        int nSerial = 0;
        int cMaxNodes = 0;
        auto step = [&](int nInsertPercent) {
            const int nDice = static_cast<int>(rng() % 100);
            // One key in five is drawn fresh from the range; the rest repeat a key already in the
            // list, so removals and finds mostly hit and equal keys pile up.
            const int32_t lKey = model.empty() || rng() % 5 == 0
                                     ? static_cast<int32_t>(rng() % lKeyRange)
                                     : model[rng() % model.size()]->_key;
            // The first element with lKey in list order, which Remove and Find must pick among
            // equal keys.
            auto firstEqual = std::find_if(model.begin(), model.end(),
                                           [lKey](const Item* p) { return p->_key == lKey; });
            if (nDice < nInsertPercent) {
                Item* pItem = NewItem(lKey, nSerial++);
                // The new item goes before the first element where the mode's walk stops, or at
                // the end when it never stops.
                auto at = std::find_if_not(model.begin(), model.end(), [&](const Item* p) {
                    return WalkGoesOn(mode, lKey, p->_key);
                });
                model.insert(at, pItem);
                list.Insert(pItem);
            } else if (nDice < nInsertPercent + (100 - nInsertPercent) / 2) {
                const bool bInModel = firstEqual != model.end();
                if (bInModel) model.erase(firstEqual);
                ASSERT_EQ(list.Remove(lKey), bInModel);
            } else {
                ASSERT_EQ(list.Find(lKey), firstEqual == model.end() ? nullptr : *firstEqual);
            }
            ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
            ASSERT_EQ(Walk(list), model);
            int cNodes = 0;
            // The soundness check also returns the index node count, which must equal the pool
            // blocks the list added, so the list holds no index node outside its tree.
            ASSERT_TRUE(
                HybridIndexIsSound(list.GetIndexRoot(), list.GetHead(), list.GetCount(), &cNodes));
            ASSERT_EQ(PoolBlocksInUse(sizeof(HybridIndexNode)), cNodesBefore + cNodes);
            cMaxNodes = std::max(cMaxNodes, cNodes);
        };
        // ASSERT_NO_FATAL_FAILURE stops the loop at the first failed step, since an ASSERT inside
        // the lambda only returns from that step.
        for (int i = 0; i < 4000; ++i) ASSERT_NO_FATAL_FAILURE(step(75));
        EXPECT_GT(cMaxNodes, 100);  // deep enough for splits and dissolves on upper levels
        while (!model.empty()) ASSERT_NO_FATAL_FAILURE(step(20));
        EXPECT_EQ(list.GetIndexRoot()->_cEntries, 0);
        for (int i = 0; i < 50; ++i) ASSERT_NO_FATAL_FAILURE(step(75));
    }
    EXPECT_EQ(PoolBlocksInUse(sizeof(Item)), cItemsBefore);
    EXPECT_EQ(PoolBlocksInUse(sizeof(HybridIndexNode)), cNodesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, HybridListModel,
    ::testing::Combine(::testing::Values(SortMode::AscendingAfterEqual,
                                         SortMode::DescendingAfterEqual,
                                         SortMode::AscendingBeforeEqual,
                                         SortMode::DescendingBeforeEqual),
                       // Wide: few equal keys; narrow: runs of equal keys across several leaves.
                       ::testing::Values(100000, 40)),
    [](const ::testing::TestParamInfo<HybridListModel::ParamType>& param) {
        // Test names carry the mode number, then FewKeys for the range 40 and ManyKeys for 100000.
        return "Mode" + std::to_string(static_cast<int>(std::get<0>(param.param))) +
               (std::get<1>(param.param) < 100 ? "FewKeys" : "ManyKeys");
    });

TEST_F(HybridListTest, PlacesEqualKeysByMode) {
    // Keys 5, 3, 5 inserted as serials 0, 1, 2; the expected walk in serials and the serial that
    // Find(5) returns, the first 5 in list order.
    const struct {
        SortMode mode;
        std::vector<int> anSerials;
        int nFound;
    } aCases[] = {
        {SortMode::AscendingAfterEqual, {1, 0, 2}, 0},
        {SortMode::DescendingAfterEqual, {0, 2, 1}, 0},
        {SortMode::AscendingBeforeEqual, {1, 2, 0}, 2},
        {SortMode::DescendingBeforeEqual, {2, 0, 1}, 2},
    };
    for (const auto& c : aCases) {
        ItemList list(true, c.mode);
        list.Insert(NewItem(5, 0));
        list.Insert(NewItem(3, 1));
        list.Insert(NewItem(5, 2));
        std::vector<int> anWalk;
        for (const Item* p : Walk(list)) anWalk.push_back(p->nSerial);
        EXPECT_EQ(anWalk, c.anSerials) << static_cast<int>(c.mode);
        EXPECT_EQ(list.Find(5)->nSerial, c.nFound) << static_cast<int>(c.mode);
    }
}

// As the test expects, 29 elements still fit in the root leaf and the 30th splits it into two
// leaves under a new root. The 31st goes to the right leaf, giving 15 on the left and 16 on the
// right, the right one starting at key 16.
TEST_F(HybridListTest, ThirtiethInsertSplitsTheLowestNodeAndMakesARoot) {
    ItemList list(true, SortMode::AscendingAfterEqual);
    for (int32_t l = 1; l <= 29; ++l) list.Insert(NewItem(l, 0));
    EXPECT_EQ(list.GetIndexRoot()->_pFirstChild, nullptr);
    EXPECT_EQ(list.GetIndexRoot()->_cEntries, 29);

    list.Insert(NewItem(30, 0));
    list.Insert(NewItem(31, 0));
    const HybridIndexNode* pRoot = list.GetIndexRoot();
    ASSERT_NE(pRoot->_pFirstChild, nullptr);
    EXPECT_EQ(pRoot->_cEntries, 2);
    EXPECT_EQ(pRoot->_pFirstChild->_cEntries, 15);
    EXPECT_EQ(pRoot->_pFirstChild->_pNext->_cEntries, 16);
    EXPECT_EQ(static_cast<const Item*>(pRoot->_pFirstChild->_pNext->_pFirstElem)->_key, 16);
    EXPECT_TRUE(HybridIndexIsSound(pRoot, list.GetHead(), 31));
}

// Inserts the keys in mode 0 and returns them in list order; every key must be found again.
template <typename K, typename TOrder = HybridKeyOrder<K>>
std::vector<K> SortedByList(const std::vector<K>& keys, const K& absent) {
    using List = HybridList<K, HybridListElement<K>, TOrder>;
    // Mode AscendingAfterEqual, so the walk yields the keys in TOrder's ascending order.
    List list(true, SortMode::AscendingAfterEqual);
    for (const K& key : keys) {
        auto* pElem = new HybridListElement<K>;
        pElem->_key = key;
        list.Insert(pElem);
    }
    std::vector<K> sorted;
    for (auto* p = list.GetHead(); p != nullptr; p = List::GetNext(p)) sorted.push_back(p->_key);
    // Every inserted key must be found again, and absent must not be.
    for (const K& key : keys) EXPECT_NE(list.Find(key), nullptr);
    EXPECT_EQ(list.Find(absent), nullptr);
    return sorted;
}

TEST_F(HybridListTest, OrdersTheIntegerKeyKinds) {
    EXPECT_EQ(SortedByList<int32_t>({5, INT32_MIN, INT32_MAX, -7, 0}, 1),
              (std::vector<int32_t>{INT32_MIN, -7, 0, 5, INT32_MAX}));
    // 0x80000000u must sort after 1, which holds only if uint32_t keys compare unsigned; read as
    // signed it would be negative and come first.
    EXPECT_EQ(SortedByList<uint32_t>({0xFFFFFFFFu, 1, 0x80000000u}, 2),
              (std::vector<uint32_t>{1, 0x80000000u, 0xFFFFFFFFu}));
    // 1 << 32 and 1 << 40 differ from 0 only above the low 32 bits, so they sort correctly only if
    // all 64 bits are compared.
    EXPECT_EQ(SortedByList<int64_t>({int64_t{1} << 40, -1, int64_t{1} << 32, 5}, 0),
              (std::vector<int64_t>{-1, 5, int64_t{1} << 32, int64_t{1} << 40}));
}

TEST_F(HybridListTest, OrdersTextsBytewiseWithNullAsEmpty) {
    // Each text is written once, so a pointer comparison could not pass by accident.
    const char* const pszB = "b";
    // "\xE4" has its high bit set, so unsigned bytewise order puts it after "b"; a signed char
    // comparison would put it first.
    const std::vector<const char*> texts{pszB, nullptr, "\xE4", "a", ""};
    std::vector<std::string> sorted;
    for (const char* psz : SortedByList<const char*>(texts, "c"))
        sorted.push_back(psz ? psz : "(null)");
    EXPECT_EQ(sorted, (std::vector<std::string>{"(null)", "", "a", "b", "\xE4"}));

    HybridList<const char*> list(true, SortMode::AscendingAfterEqual);
    auto* pElem = new HybridListElement<const char*>;
    list.Insert(pElem);
    EXPECT_EQ(list.Find(""), pElem);

    std::vector<std::string> sortedStrings;
    // KrString keys sort bytewise too: the empty string first, then "A", "ab" and "b", since 'A'
    // is below 'a'.
    for (const KrString& str : SortedByList<KrString>({"b", "", "A", "ab"}, "c")) {
        sortedStrings.push_back(str.GetCharPtr());
    }
    EXPECT_EQ(sortedStrings, (std::vector<std::string>{"", "A", "ab", "b"}));
}

// A 16-byte connection key ordered by source, source port, destination, destination port, then
// protocol with 17 before 6 before the rest.
struct ConnKey {
    int32_t lProtocol;
    uint32_t ulSrc;
    uint32_t ulDst;
    uint16_t usSrcPort;
    uint16_t usDstPort;
    bool operator==(const ConnKey&) const = default;
};
// Two 32-bit ints, two 32-bit unsigned and two 16-bit ports fill 16 bytes with no padding.
static_assert(sizeof(ConnKey) == 16);

struct ConnOrder {
    // Rank puts 17 first, 6 second and every other protocol after them. The protocol is compared
    // last, after both addresses and ports.
    static int Rank(int32_t lProtocol) { return lProtocol == 17 ? 0 : lProtocol == 6 ? 1 : 2; }
    static bool Less(const ConnKey& a, const ConnKey& b) {
        return std::tuple(a.ulSrc, a.usSrcPort, a.ulDst, a.usDstPort, Rank(a.lProtocol)) <
               std::tuple(b.ulSrc, b.usSrcPort, b.ulDst, b.usDstPort, Rank(b.lProtocol));
    }
};

TEST_F(HybridListTest, OrdersAKeyByTheCallersOrder) {
    const ConnKey tcp{6, 1, 2, 80, 90};
    const ConnKey udp{17, 1, 2, 80, 90};
    const ConnKey icmp{1, 1, 2, 80, 90};
    const ConnKey laterPort{6, 1, 2, 81, 0};
    // The first three keys differ only in protocol and sort udp, tcp, icmp by Rank. laterPort has
    // the higher source port, so it comes last even though its destination port is 0.
    EXPECT_EQ(
        (SortedByList<ConnKey, ConnOrder>({laterPort, icmp, tcp, udp}, ConnKey{6, 0, 0, 0, 0})),
        (std::vector<ConnKey>{udp, tcp, icmp, laterPort}));
}

TEST_F(HybridListTest, ClearReleasesOwnedElementsAndKeepsTheListUsable) {
    const int64_t cItemsBefore = PoolBlocksInUse(sizeof(Item));
    ItemList owning(true, SortMode::AscendingAfterEqual);
    std::vector<Item> kept(100);
    // borrowing does not own its elements, which live in kept; Clear must unlink them without
    // releasing them.
    ItemList borrowing(false, SortMode::DescendingBeforeEqual);
    for (int32_t l = 0; l < 100; ++l) {
        owning.Insert(NewItem(l, 0));
        kept[l]._key = l;
        borrowing.Insert(&kept[l]);
    }
    owning.Clear();
    borrowing.Clear();
    // Only the owning list's 100 items go back to the pool, while kept stays ordinary vector
    // storage.
    EXPECT_EQ(PoolBlocksInUse(sizeof(Item)), cItemsBefore);
    EXPECT_EQ(owning.GetCount(), 0);
    EXPECT_EQ(owning.GetHead(), nullptr);

    // Both lists must take inserts after Clear, so Clear leaves a usable empty index.
    borrowing.Insert(&kept[7]);
    owning.Insert(NewItem(3, 0));
    EXPECT_EQ(borrowing.Find(7), &kept[7]);
    EXPECT_TRUE(borrowing.Remove(7));
    EXPECT_EQ(kept[7]._key, 7);  // a borrowed element outlives its removal
    EXPECT_TRUE(HybridIndexIsSound(owning.GetIndexRoot(), owning.GetHead(), 1));
}

}  // namespace
