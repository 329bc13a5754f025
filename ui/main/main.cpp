// velmora: the main window, the whole program. "/U" alone removes the stored settings.
#include <QApplication>

#include "ui/main/close_signals.h"
#include "ui/main/frm_main.h"
#include "ui/main/qt_japanese.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QtJapanese_Install();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    FrmMain window;
    if (!window.load(arguments))
        return 0;
    CloseSignals_Watch(&window, [&window] { window.requestClose(); });
    return app.exec();
}
