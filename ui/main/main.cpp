// velmora: the main window, the whole program. "/U" alone removes the stored settings;
// --help and --version print and end before Qt starts.
#include <QApplication>

#include <cstdio>

#include "ui/main/close_signals.h"
#include "ui/main/command_line.h"
#include "ui/main/frm_main.h"
#include "ui/main/qt_japanese.h"
#include "ui/main/velmora_help.h"

namespace {

constexpr int kBadUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    if (const char* text = VelmoraHelp_Requested(argc, argv)) {
        std::fputs(text, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QtJapanese_Install();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    const QString unknown = CommandLine_UnknownOption(arguments);
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "velmora: unknown option %s; try --help\n", unknown.toUtf8().constData());
        return kBadUsage;
    }
    FrmMain window;
    if (!window.load(arguments))
        return 0;
    CloseSignals_Watch(&window, [&window] { window.requestClose(); });
    return app.exec();
}
