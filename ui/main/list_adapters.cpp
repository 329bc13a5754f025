#include "ui/main/list_adapters.h"

#include <QListWidget>

int ListWidgetJobList::count() const { return list_.count(); }

QString ListWidgetJobList::entry(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? item->text() : QString();
}

bool ListWidgetJobList::isSelected(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item && item->isSelected();
}

void ListWidgetJobList::setSelected(int index, bool on) {
    if (QListWidgetItem* item = list_.item(index))
        item->setSelected(on);
}

void ListWidgetJobList::setAllSelected(bool on) {
    if (on)
        list_.selectAll();
    else
        list_.clearSelection();
}

void ListWidgetJobList::remove(int index) {
    delete list_.takeItem(index);
}

void ListWidgetJobList::showAt(int index) {
    if (QListWidgetItem* item = list_.item(index))
        list_.scrollToItem(item, QAbstractItemView::PositionAtTop);
    list_.viewport()->update();
}

void ListWidgetJobList::repaint() { list_.viewport()->update(); }

int ListWidgetLog::count() const { return list_.count(); }

int ListWidgetLog::selectedIndex() const { return list_.currentRow(); }

void ListWidgetLog::select(int index) {
    list_.setCurrentRow(index);
}

void ListWidgetLog::append(const QString& text) { list_.addItem(text); }

void ListWidgetLog::removeFirst() { delete list_.takeItem(0); }

void ListWidgetLog::clear() { list_.clear(); }

void ListWidgetLog::repaint() {
    if (QListWidgetItem* item = list_.currentItem())
        list_.scrollToItem(item);
    list_.viewport()->update();
}
