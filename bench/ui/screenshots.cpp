// Takes the README's screenshots on a display with a window manager (run by
// bench/ui/screenshot.sh under Xvfb and openbox): the main window at the size stored in
// the demo tree's KORBEL.INI and at the default width, the four dialogs, and the file and
// font dialogs in Japanese. Each picture is the window with its frame, from the screen.
//   screenshots DOCS_DIR [job directories...]
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "ui/dialogs/dialog_set.h"
#include "ui/main/frm_main.h"
#include "ui/main/qt_japanese.h"
#include "ui/windows/prompter.h"
#include "ui/windows/twips.h"

namespace {

QString g_docs;

// Once the window manager has framed the window and it has settled, its frame from the
// screen.
bool shoot(QWidget* window, const QString& name) {
    if (!QTest::qWaitFor([&] { return window->windowHandle() && !window->windowHandle()->frameMargins().isNull(); },
                         5000))
        std::fprintf(stderr, "%s: no window manager framed the window\n", qPrintable(name));
    QTest::qWait(700);
    const QRect frame = window->frameGeometry();
    const QPixmap picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(g_docs).filePath(name);
    const bool saved = picture.save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path), frame.width(),
                frame.height());
    return saved;
}

// Runs command, which shows a modal window, and shoots that window while it is up.
bool shootModal(const std::function<void()>& command, const QString& name) {
    bool ok = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = nullptr;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) && modal->isVisible(); }, 5000))
            return;
        ok = shoot(modal, name);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        modal->hide();
    });
    command();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtJapanese_Install();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots DOCS_DIR [job directories...]\n");
        return 3;
    }
    g_docs = arguments.takeFirst();

    FrmMain window;
    window.load(arguments);
    bool ok = shoot(&window, QStringLiteral("main-window.png"));
    ok &= shootModal([&] { window.dialogs().showOption(); }, QStringLiteral("dialog-option.png"));
    ok &= shootModal([&] { window.dialogs().showDefault(); }, QStringLiteral("dialog-default.png"));
    ok &= shootModal([&] { window.dialogs().showMkdir(); }, QStringLiteral("dialog-mkdir.png"));
    ok &= shootModal([&] { window.dialogs().showAbout(); }, QStringLiteral("dialog-about.png"));
    ok &= shootModal([&] { window.dialogs().chooseFont(); }, QStringLiteral("dialog-font.png"));
    ok &= shootModal([&] { prompter().openFileName(&window, {QString(), QStringLiteral(".VLM"),
                                                             QStringLiteral("VelmoraFile(*.VLM)|*.VLM")}); },
                     QStringLiteral("dialog-file.png"));

    // The default width, where the menu bar wraps onto a second row.
    const int dpi = win::logicalDpi(&window);
    const int frameWidth = window.frameGeometry().width() - window.width();
    const int frameHeight = window.frameGeometry().height() - window.height();
    window.resize(win::twipsToPixels(5000, dpi) - frameWidth, win::twipsToPixels(5000, dpi) - frameHeight);
    ok &= shoot(&window, QStringLiteral("main-window-default.png"));
    return ok ? 0 : 1;
}
