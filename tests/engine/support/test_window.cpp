#include "test_window.h"

void TestJobList::remove(int index) {
    entries.removeAt(index);
    selected.erase(selected.begin() + index);
}

void TestJobList::set(const QStringList& list) {
    entries = list;
    selected.assign(list.size(), false);
}
