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
//
// Each window takes its controls once, when it is built, through require<T>() into a
// typed set of its own (a struct of pointers): a name the definition lacks, or a control
// of another type than the window expects, is then a std::logic_error that names the
// window and the control, not a null pointer found later by some handler.
struct BuiltWindow {
    QString window;                     // the definition's name, for require()'s errors
    QHash<QString, QWidget*> controls;  // by control name
    QHash<QString, QAction*> actions;   // every menu item, the bar items included
    QHash<QString, QMenu*> menus;       // bar items that open a drop-down menu

    template <class T>
    T* control(const QString& name) const { return qobject_cast<T*>(controls.value(name)); }
    QAction* action(const QString& name) const { return actions.value(name); }

    template <class T>
    T* require(const char* name) const {
        QWidget* found = controls.value(QString::fromUtf8(name));
        T* typed = qobject_cast<T*>(found);
        if (!typed)
            throwWrongControl(name, found, T::staticMetaObject.className());
        return typed;
    }
    QAction* requireAction(const char* name) const;

private:
    [[noreturn]] void throwWrongControl(const char* name, const QWidget* found, const char* expected) const;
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
