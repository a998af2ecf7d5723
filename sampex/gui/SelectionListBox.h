// The two list boxes of the dialog as multi-column views of a SelectionList: each item's
// tab-separated fields fill the columns, whose widths are the list's tab stops. The view never
// changes the order or the texts itself; it reports what the user did and is shown again.
#pragma once

#include <QTreeWidget>
#include <initializer_list>
#include <vector>

#include "SelectionList.h"

class SelectionListBox : public QTreeWidget {
    Q_OBJECT

public:
    // headers: the column labels; nTabStopsDlu: where the columns after the first begin, in
    // dialog units (a quarter of the average character width).
    SelectionListBox(std::initializer_list<const char*> headers,
                     std::initializer_list<int> nTabStopsDlu, QWidget* pParent = nullptr);

    // Shows the list's items and selection; the current scroll position is kept.
    void Show(const SelectionList& list);
    // Copies the view's selection into the list.
    void TakeSelection(SelectionList& list) const;

signals:
    // A left double click over an item.
    void DoubleClickedItem();
    // Drag reordering: the item at nFrom is to end up at nTo (counted after it was taken out).
    void ItemDragged(int nFrom, int nTo);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
};

// The object list (sorted, several items selected at once).
class CMyListBoxDbl : public SelectionListBox {
    Q_OBJECT

public:
    explicit CMyListBoxDbl(QWidget* pParent = nullptr);
};

// The pattern list (the export's column order, one item selected, reordered by dragging).
class CMyListBox : public SelectionListBox {
    Q_OBJECT

public:
    explicit CMyListBox(QWidget* pParent = nullptr);
};
