// Timings of the main window: start-up to a shown window with an empty store (from the
// creation of the QApplication to the window shown after its load handler), the
// refill of lstDirIn for a directory with 20,000 subdirectories, and btnAllAdd of 1000
// entries. Everything runs in a temporary tree (own XDG_CONFIG_HOME, drive D: mapped
// into it). Goals: start-up < 0.5 s, refill < 0.5 s, add all < 0.2 s.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "platform/dos_platform.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"

namespace {

void makeSubdirs(const QString& parent, int count, const char* prefix) {
    QDir().mkpath(parent);
    for (int i = 0; i < count; ++i)
        QDir().mkdir(QStringLiteral("%1/%2%3").arg(parent, QString::fromUtf8(prefix)).arg(i, 5, 10, QChar(u'0')));
}

double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }
}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tree;
    qputenv("XDG_CONFIG_HOME", QDir(tree.path()).filePath(QStringLiteral("config")).toUtf8());
    const QString data = QDir(tree.path()).filePath(QStringLiteral("data"));
    QDir().mkpath(QDir(tree.path()).filePath(QStringLiteral("config/velmora")));
    QFile drives(QDir(tree.path()).filePath(QStringLiteral("config/velmora/DRIVES.INI")));
    if (!drives.open(QIODevice::WriteOnly))
        return 1;
    drives.write("[Drives]\r\nD=" + data.toUtf8() + "\r\n");
    drives.close();
    makeSubdirs(data + QStringLiteral("/BIG"), 20000, "dir");
    makeSubdirs(data + QStringLiteral("/K"), 1000, "k");
    dos::reloadDrives();

    QElapsedTimer startup;
    startup.start();
    QApplication app(argc, argv);
    auto window = std::make_unique<FrmMain>();
    window->load({});
    QApplication::processEvents();
    const double startupSeconds = seconds(startup);

    window->dlbDriveIn()->setDrive(QStringLiteral("D:"));
    QElapsedTimer refill;
    refill.start();
    window->dlbDirIn()->setPath(QStringLiteral("D:\\BIG"));
    const double refillSeconds = seconds(refill);
    if (window->lstDirIn()->count() != 20000)
        return 1;

    window->dlbDirIn()->setPath(QStringLiteral("D:\\K"));
    QElapsedTimer add;
    add.start();
    window->btnAllAdd_Click();
    const double addSeconds = seconds(add);
    if (window->ltbDirListIn()->count() != 1000)
        return 1;

    std::printf("start-up to a shown window (empty store): %.3f s (goal < 0.5 s)\n", startupSeconds);
    std::printf("refill of lstDirIn, 20,000 subdirectories: %.3f s (goal < 0.5 s)\n", refillSeconds);
    std::printf("btnAllAdd of 1000 entries:                 %.3f s (goal < 0.2 s)\n", addSeconds);
    window->close();
    return 0;
}
