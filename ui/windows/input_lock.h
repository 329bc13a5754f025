// The lock of a window during a long command: while an InputLock lives, the user's input
// to the window goes nowhere except to the controls it lets through. Keys, mouse buttons,
// the wheel, context menus and shortcuts are refused alike, whether they are aimed at the
// window, one of its controls, one of its drop-downs or a menu item's shortcut, so a
// handler of the window never runs during the lock unless its control is let through.
// Other windows (the window's dialogs and message boxes, the help viewer) stay usable: a
// message shown during the lock can be answered.
//
// It is one application event filter, installed after (and so asked before) every other.
#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace win {

class InputLock : public QObject {
    Q_OBJECT
public:
    InputLock(QWidget& window, QList<QWidget*> letThrough);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inLockedWindow(const QObject* receiver) const;

    QWidget& window_;
    QList<QWidget*> letThrough_;
};

}  // namespace win
