/*
 * Builds each view's columns from header labels and dialog-unit tab stops, redraws the whole tree
 * from a SelectionList on every Show, and copies the selection back with TakeSelection. Qt does
 * not apply drags inside the pattern list: dropEvent works out the move and emits ItemDragged, so
 * the owner changes the model and shows it again. The two subclasses differ in headers, tab stops,
 * selection mode and drag mode.
 */
#include "SelectionListBox.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace {

QStringList Fields(const std::string& strText) {
    return QString::fromLocal8Bit(strText.c_str()).split('\t');
}

}  // namespace

SelectionListBox::SelectionListBox(std::initializer_list<const char*> headers,
                                   std::initializer_list<int> nTabStopsDlu, QWidget* pParent)
    : QTreeWidget(pParent) {
    QStringList labels;
    for (const char* pszHeader : headers) labels << QString::fromLatin1(pszHeader);
    setColumnCount(static_cast<int>(labels.size()));
    setHeaderLabels(labels);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    // There are four dialog units per average character. For example, stops {140, 177} with an
    // 8-pixel character give the first two columns 280 and 74 pixels, each raised to its label's
    // width if that is larger; the last column stretches.
    const int nCharWidth = QFontMetrics(font()).averageCharWidth();
    int nColumn = 0;
    int nStartDlu = 0;
    for (const int nStopDlu : nTabStopsDlu) {
        // At least as wide as the column's label.
        setColumnWidth(nColumn, std::max((nStopDlu - nStartDlu) * nCharWidth / 4,
                                         header()->sectionSizeHint(nColumn)));
        ++nColumn;
        nStartDlu = nStopDlu;
    }
}

void SelectionListBox::Show(const SelectionList& list) {
    // Signals are blocked while the items are rebuilt and reselected, so the rebuild emits no
    // selection changes.
    const QSignalBlocker blocker(this);
    const int nScroll = verticalScrollBar()->value();
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(list.Count()));
    for (size_t st = 0; st < list.Count(); ++st) {
        auto pItem = std::make_unique<QTreeWidgetItem>(Fields(list.Text(st)));
        // Items are moved by the list, never dropped into one another.
        pItem->setFlags(pItem->flags() & ~Qt::ItemIsDropEnabled);
        items << pItem.release();
    }
    addTopLevelItems(items);
    for (size_t st = 0; st < list.Count(); ++st) {
        if (list.IsSelected(st)) topLevelItem(static_cast<int>(st))->setSelected(true);
    }
    // The scroll value is saved before clear() and restored after the refill, so the view stays at
    // the same rows when the count is unchanged.
    verticalScrollBar()->setValue(nScroll);
}

void SelectionListBox::TakeSelection(SelectionList& list) const {
    list.ClearSelection();
    // Only rows that exist both in the view and in the list are copied, so neither is read past
    // its end when their counts differ.
    for (int n = 0; n < topLevelItemCount() && static_cast<size_t>(n) < list.Count(); ++n) {
        if (topLevelItem(n)->isSelected()) list.SetSelected(static_cast<size_t>(n), true);
    }
}

void SelectionListBox::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    QTreeWidget::mouseDoubleClickEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton && itemAt(pEvent->position().toPoint()) != nullptr) {
        emit DoubleClickedItem();
    }
}

void SelectionListBox::dropEvent(QDropEvent* pEvent) {
    const QList<QTreeWidgetItem*> dragged = selectedItems();
    // Drops from other widgets, and drops of several items, are refused.
    if (pEvent->source() != this || dragged.size() != 1) {
        pEvent->ignore();
        return;
    }
    const int nFrom = indexOfTopLevelItem(dragged.front());
    QTreeWidgetItem* pTarget = itemAt(pEvent->position().toPoint());
    // Dropping below every item moves the item to the end.
    int nTo = pTarget != nullptr ? indexOfTopLevelItem(pTarget) : topLevelItemCount();
    if (pTarget != nullptr && dropIndicatorPosition() == QAbstractItemView::BelowItem) {
        ++nTo;
    }
    // For example, among five rows, dropping row 1 below row 3 gives nTo 4, then 3 once row 1 is
    // taken out; dropping row 3 on row 1 keeps nTo at 1.
    if (nTo > nFrom) --nTo;
    // The list is shown again from the model; Qt must not move the item itself.
    pEvent->setDropAction(Qt::IgnoreAction);
    pEvent->accept();
    if (nTo != nFrom) emit ItemDragged(nFrom, nTo);
}

CMyListBoxDbl::CMyListBoxDbl(QWidget* pParent)
    : SelectionListBox({" Point-ID  ", "Object-ID  ", "Description"}, {140, 177}, pParent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

CMyListBox::CMyListBox(QWidget* pParent)
    : SelectionListBox({"No.:", " Point-ID  ", "Object-ID  ", "Description"}, {20, 160, 197},
                       pParent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}
