#include "ui/windows/input_lock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace win {
namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

}  // namespace

InputLock::InputLock(QWidget& window, QList<QWidget*> letThrough)
    : window_(window), letThrough_(std::move(letThrough)) {
    qApp->installEventFilter(this);
}

// Up the parents to the window. Menu items (actions) and drop-downs belong to it; any
// other window met on the way (a dialog, a message box) is one of its own.
bool InputLock::inLockedWindow(const QObject* receiver) const {
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (o == &window_)
            return true;
        const auto* w = qobject_cast<const QWidget*>(o);
        if (w && w->isWindow() && w->windowType() != Qt::Popup)
            return false;
    }
    return false;
}

bool InputLock::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(event->type()) || !inLockedWindow(watched))
        return false;
    for (const QWidget* w : letThrough_) {
        if (w == watched)
            return false;
    }
    return true;
}

}  // namespace win
