#include "dialogs_support.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

bool duringModal(const std::function<void()>& command, const std::function<void()>& steps) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        if (!QApplication::activeModalWidget()) return;
        ran = true;
        steps();
        if (QWidget* still = QApplication::activeModalWidget()) still->hide();
    });
    command();
    return ran;
}
