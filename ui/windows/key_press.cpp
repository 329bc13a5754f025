#include "ui/windows/key_press.h"

#include <QKeyEvent>

namespace win {

int keyAscii(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 0;  // Tab moves the focus; it never reaches a key-press handler
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127)
        return text.at(0).unicode();
    return 0;
}

bool dispatchKeyPress(const KeyPressHandler& handler, const QKeyEvent* event) {
    int code = keyAscii(event);
    if (!handler || code == 0)
        return false;
    handler(code);
    return code == 0;
}

}  // namespace win
