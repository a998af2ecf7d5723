// The items of a list box as texts with their selection: the object list (sorted, several items
// selected at once) and the pattern list (in the user's order, one item selected at a time).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The order of sorted lists and drop-downs: letters compared without regard to case (punctuation
// such as "_" before the letters), then the bytes; true when strLeft comes before strRight.
bool ListTextLess(const std::string& strLeft, const std::string& strRight);

class SelectionList {
public:
    enum class Order { Sorted, AsInserted };
    enum class Selection { Single, Extended };

    SelectionList(Order order, Selection selection);

    size_t Count() const { return _vecItems.size(); }
    bool IsEmpty() const { return _vecItems.empty(); }
    // stIndex must be below Count().
    const std::string& Text(size_t stIndex) const { return _vecItems[stIndex].strText; }
    bool IsSelected(size_t stIndex) const { return _vecItems[stIndex].bSelected; }
    std::vector<std::string> Texts() const;
    std::vector<size_t> SelectedIndexes() const;

    // Adds an unselected item: a sorted list puts it behind the items that do not sort after
    // it, the other list at its end. Returns the item's index.
    size_t Add(const std::string& strText);
    // Inserts an unselected item before stIndex (at the end when stIndex is Count() or more); a
    // sorted list adds it at its place instead. Returns the item's index.
    size_t Insert(size_t stIndex, const std::string& strText);
    // Replaces an item's text; its place and selection stay.
    void SetText(size_t stIndex, const std::string& strText);
    void Erase(size_t stIndex);
    void Clear() { _vecItems.clear(); }

    // Selecting an item of a single-selection list deselects all others. Out of range: no-op.
    void SetSelected(size_t stIndex, bool bSelected);
    void ClearSelection();

    // Drag reordering: the item at stFrom ends up at index stTo (counted after it was taken out;
    // stTo at or past the end moves it to the end), keeping its selection. False when stFrom is
    // out of range. Only lists in the user's order can be reordered.
    bool MoveItem(size_t stFrom, size_t stTo);

private:
    struct Item {
        std::string strText;
        bool bSelected = false;
    };

    Order _order;
    Selection _selection;
    std::vector<Item> _vecItems;
};
