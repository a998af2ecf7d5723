// The list model: the sorted object list, the single-selection pattern list and drag reordering.
#include "SelectionList.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// The expected order shows that case is ignored. "B_1" comes before "BX" because '_' (0x5F) sorts
// below 'x' (0x78) once lower-cased. "A" precedes both "a" entries because it was added before
// them.
TEST(SelectionList, SortedListIgnoresCaseAndKeepsEqualTextsInArrivalOrder) {
    SelectionList list(SelectionList::Order::Sorted, SelectionList::Selection::Extended);
    for (const char* psz : {"b", "A", "a", "BX", "B_1", "C", "a"}) list.Add(psz);
    EXPECT_EQ(list.Texts(), (Texts{"A", "a", "a", "b", "B_1", "BX", "C"}));
    // A sorted list cannot be reordered by hand.
    EXPECT_FALSE(list.MoveItem(0, 3));
}

TEST(SelectionList, SingleSelectionKeepsOneItemExtendedKeepsMany) {
    SelectionList single(SelectionList::Order::AsInserted, SelectionList::Selection::Single);
    SelectionList extended(SelectionList::Order::AsInserted, SelectionList::Selection::Extended);
    for (SelectionList* pList : {&single, &extended}) {
        for (const char* psz : {"x", "y", "z"}) pList->Add(psz);
        pList->SetSelected(0, true);
        pList->SetSelected(2, true);
        // Index 7 is past the three items, and the expected selections show it changes nothing.
        pList->SetSelected(7, true);
    }
    // Single selection keeps only the last item selected, index 2, while extended selection keeps
    // both.
    EXPECT_EQ(single.SelectedIndexes(), (std::vector<size_t>{2}));
    EXPECT_EQ(extended.SelectedIndexes(), (std::vector<size_t>{0, 2}));
}

TEST(SelectionList, DraggedItemLandsAtTheTargetWithItsSelection) {
    struct Case {
        size_t stFrom;
        size_t stTo;
        Texts expected;
    };
    // Moving 1 to 99 puts "b" last, so the target is clamped to index 3. Moving 2 to 2 leaves the
    // order alone yet still reports success.
    for (const Case& c : {Case{0, 2, {"b", "c", "a", "d"}}, Case{3, 0, {"d", "a", "b", "c"}},
                          Case{1, 99, {"a", "c", "d", "b"}}, Case{2, 2, {"a", "b", "c", "d"}}}) {
        SelectionList list(SelectionList::Order::AsInserted, SelectionList::Selection::Single);
        for (const char* psz : {"a", "b", "c", "d"}) list.Add(psz);
        list.SetSelected(c.stFrom, true);
        ASSERT_TRUE(list.MoveItem(c.stFrom, c.stTo));
        EXPECT_EQ(list.Texts(), c.expected) << c.stFrom << " -> " << c.stTo;
        EXPECT_EQ(list.SelectedIndexes(), (std::vector<size_t>{std::min<size_t>(c.stTo, 3)}));
    }
    SelectionList list(SelectionList::Order::AsInserted, SelectionList::Selection::Single);
    // An empty list has no item to move, so the call reports failure.
    EXPECT_FALSE(list.MoveItem(0, 0));
}

}  // namespace
