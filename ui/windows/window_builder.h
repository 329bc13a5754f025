// Makes Qt widgets from a window definition (window_def.h) at the screen's DPI.
#pragma once

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>

#include "ui/windows/window_def.h"

class QAction;
class QMenu;
class QWidget;

namespace win {

// control<T>() casts to the kinds the builder makes, so their headers come with this one.
struct BuiltWindow {
    QHash<QString, QWidget*> controls;  // by control name
    QHash<QString, QAction*> actions;   // every menu item, the bar items included
    QHash<QString, QMenu*> menus;       // bar items that open a drop-down menu

    template <class T>
    T* control(const QString& name) const { return qobject_cast<T*>(controls.value(name)); }
    QAction* action(const QString& name) const { return actions.value(name); }
};

// Builds the controls of def into client (the window's client area, whose designed size
// it gets) and, when menuBar is given, the menu bar's titles as its actions (a title
// with sub-items as the menu action of a QMenu). Sets the window's font, icon and
// designed caption on client->window(). Menu actions carry their help context number as
// their data().
BuiltWindow buildWindow(const WindowDef& def, QWidget* client, QWidget* menuBar = nullptr);

// Places the docked panels of def in a client area of the given size (twips).
void dockClient(const WindowDef& def, const BuiltWindow& built, int clientWidth, int clientHeight);

// A Win16 "Description|pattern|..." filter as Qt name filters ("Description (pattern)").
// DOS names ignore case, so each pattern also matches its lower-case spelling; "*.*"
// matches every name, as on DOS.
QStringList qtNameFilters(const char* win16Filter);

}  // namespace win
