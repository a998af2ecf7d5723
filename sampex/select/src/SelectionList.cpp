/*
 * Keeps list-box items as a vector of texts with selection flags; a sorted list inserts each item
 * at its ListTextLess place by binary search and refuses reordering, while a user-ordered list
 * inserts at a given index and can move items. Selecting in a single-selection list clears the
 * other flags. The mutators ignore or clamp out-of-range indexes, while Text and IsSelected do not
 * check theirs.
 */
#include "SelectionList.h"

#include <algorithm>

namespace {

// Letters fold to lower case so that "_" and the other punctuation below "a" sort before the
// letters, as users of the list boxes know it ("BH_TEMP" before "BHX").
unsigned char Fold(char ch) {
    // The unsigned cast makes bytes above 127 compare as 128 to 255, after all ASCII letters.
    const auto uch = static_cast<unsigned char>(ch);
    return (uch >= 'A' && uch <= 'Z') ? static_cast<unsigned char>(uch - 'A' + 'a') : uch;
}

}  // namespace

bool ListTextLess(const std::string& strLeft, const std::string& strRight) {
    const bool bLessFolded = std::lexicographical_compare(
        strLeft.begin(), strLeft.end(), strRight.begin(), strRight.end(),
        [](char chLeft, char chRight) { return Fold(chLeft) < Fold(chRight); });
    // When neither text is less after folding, they differ at most in letter case, and the plain
    // byte order decides: "Abc" before "abc" since 'A' is 65 and 'a' 97; only identical texts are
    // equal.
    if (bLessFolded) return true;
    const bool bGreaterFolded = std::lexicographical_compare(
        strRight.begin(), strRight.end(), strLeft.begin(), strLeft.end(),
        [](char chLeft, char chRight) { return Fold(chLeft) < Fold(chRight); });
    return !bGreaterFolded && strLeft < strRight;
}

SelectionList::SelectionList(Order order, Selection selection)
    : _order(order), _selection(selection) {}

std::vector<std::string> SelectionList::Texts() const {
    std::vector<std::string> vecTexts;
    vecTexts.reserve(_vecItems.size());
    for (const Item& item : _vecItems) vecTexts.push_back(item.strText);
    return vecTexts;
}

std::vector<size_t> SelectionList::SelectedIndexes() const {
    std::vector<size_t> vecIndexes;
    for (size_t st = 0; st < _vecItems.size(); ++st) {
        if (_vecItems[st].bSelected) vecIndexes.push_back(st);
    }
    return vecIndexes;
}

size_t SelectionList::Add(const std::string& strText) {
    // Add and Insert forward to each other only from the opposite order, so neither can loop.
    if (_order == Order::AsInserted) return Insert(_vecItems.size(), strText);
    // upper_bound finds the first item that sorts after the new text, so an identical text lands
    // behind its existing copies.
    const auto it = std::upper_bound(_vecItems.begin(), _vecItems.end(), strText,
                                     [](const std::string& strNew, const Item& item) {
                                         return ListTextLess(strNew, item.strText);
                                     });
    const auto itNew = _vecItems.insert(it, Item{strText});
    return static_cast<size_t>(itNew - _vecItems.begin());
}

size_t SelectionList::Insert(size_t stIndex, const std::string& strText) {
    if (_order == Order::Sorted) return Add(strText);
    // Indexes past the end are clamped, so any large stIndex appends.
    stIndex = std::min(stIndex, _vecItems.size());
    _vecItems.insert(_vecItems.begin() + static_cast<std::ptrdiff_t>(stIndex), Item{strText});
    return stIndex;
}

void SelectionList::SetText(size_t stIndex, const std::string& strText) {
    if (stIndex < _vecItems.size()) _vecItems[stIndex].strText = strText;
}

void SelectionList::Erase(size_t stIndex) {
    if (stIndex < _vecItems.size()) {
        _vecItems.erase(_vecItems.begin() + static_cast<std::ptrdiff_t>(stIndex));
    }
}

void SelectionList::SetSelected(size_t stIndex, bool bSelected) {
    if (stIndex >= _vecItems.size()) return;
    // Clearing first leaves this item as the only selected one in a single-selection list.
    if (bSelected && _selection == Selection::Single) ClearSelection();
    _vecItems[stIndex].bSelected = bSelected;
}

void SelectionList::ClearSelection() {
    for (Item& item : _vecItems) item.bSelected = false;
}

bool SelectionList::MoveItem(size_t stFrom, size_t stTo) {
    if (_order == Order::Sorted || stFrom >= _vecItems.size()) return false;
    Item item = std::move(_vecItems[stFrom]);
    // stTo is clamped against the shortened vector: for A B C, MoveItem(0, 2) takes A, leaves B C,
    // clamps 2 to 2 and inserts at the end, giving B C A.
    _vecItems.erase(_vecItems.begin() + static_cast<std::ptrdiff_t>(stFrom));
    stTo = std::min(stTo, _vecItems.size());
    _vecItems.insert(_vecItems.begin() + static_cast<std::ptrdiff_t>(stTo), std::move(item));
    return true;
}
