#include "main_window_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>

#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "ui/main/frm_main.h"
#include "ui/windows/twips.h"

bool ScriptedPrompter::ask(QWidget*, const QString& text) {
    questions.append(text);
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPrompter::inform(QWidget*, const QString& text) { messages.append(text); }

QString ScriptedPrompter::openFileName(QWidget*, const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileNames.empty())
        return {};
    const QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

QString ScriptedPrompter::saveFileName(QWidget* owner, const FileDialogRequest& request) {
    return openFileName(owner, request);
}

void MainWindowTest::SetUp() {
    ASSERT_TRUE(tmp_.isValid());
    oldXdg_ = qgetenv("XDG_CONFIG_HOME");
    oldCwd_ = QDir::currentPath();
    qputenv("XDG_CONFIG_HOME", QDir(tmp_.path()).filePath(QStringLiteral("config")).toUtf8());
    hostDir(QStringLiteral("d"));
    hostDir(QStringLiteral("e"));
    writeDrives();
    // The process starts in the tree, on C: (the host root).
    QDir::setCurrent(hostDir(QStringLiteral("cwd")));
    dos::setCurrentDrive('C');
    dos::setCurrentDir(*dos::toDos(host(QStringLiteral("cwd")).toStdString()));
    dos::setSystemDirectory(VELMORA_SYSTEM_DIR);
    List_File.clear();
    setPrompter(&prompts);
}

void MainWindowTest::TearDown() {
    setPrompter(nullptr);
    QDir::setCurrent(oldCwd_);
    qputenv("XDG_CONFIG_HOME", oldXdg_);
    dos::reloadDrives();
}

QString MainWindowTest::host(const QString& relative) const { return QDir(tmp_.path()).filePath(relative); }

QString MainWindowTest::hostDir(const QString& relative) {
    const QString path = host(relative);
    QDir().mkpath(path);
    return path;
}

void MainWindowTest::hostFile(const QString& relative, const QByteArray& bytes) {
    QFile file(host(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative.toStdString();
    file.write(bytes);
}

QByteArray MainWindowTest::readHost(const QString& relative) const {
    QFile file(host(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString MainWindowTest::cwdDos() const {
    return QString::fromStdString(dos::toDos(host(QStringLiteral("cwd")).toStdString()).value_or(""));
}

QString MainWindowTest::platformDir() const { return QString::fromStdString(dos::platformDir().string()); }

void MainWindowTest::writeDrives(const std::map<char, QString>& extra) {
    std::map<char, QString> letters{{'D', host(QStringLiteral("d"))}, {'E', host(QStringLiteral("e"))}};
    for (const auto& [letter, path] : extra)
        letters[letter] = path;
    QDir().mkpath(platformDir());
    QFile file(QDir(platformDir()).filePath(QStringLiteral("DRIVES.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[Drives]\r\n";
    for (const auto& [letter, path] : letters)
        text += QByteArray(1, letter) + "=" + path.toUtf8() + "\r\n";
    file.write(text);
    file.close();
    dos::reloadDrives();
}

void MainWindowTest::writeStore(const std::map<QString, QString>& keys) {
    QDir().mkpath(platformDir());
    QFile file(QDir(platformDir()).filePath(QStringLiteral("KORBEL.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[Velmora Win16]\r\n";
    for (const auto& [key, value] : keys)
        text += key.toUtf8() + "=" + value.toUtf8() + "\r\n";
    file.write(text);
}

QString MainWindowTest::storeValue(const QString& key) const {
    return QString::fromStdString(dos::profileRead(kSettingsApp, kSettingsSection, key.toStdString(), ""));
}

bool MainWindowTest::storeExists() const {
    return QFile::exists(QDir(platformDir()).filePath(QStringLiteral("KORBEL.INI")));
}

std::unique_ptr<FrmMain> MainWindowTest::start(const QStringList& arguments) {
    auto window = std::make_unique<FrmMain>();
    window->load(arguments);
    return window;
}

// The client area is sized directly: a main window cannot be made smaller than its menu
// bar, but its client area can (a minimised window has none).
void MainWindowTest::setClientTwips(FrmMain& window, int width, int height) {
    const int dpi = win::logicalDpi(&window);
    window.client()->resize(win::twipsToPixels(width, dpi), win::twipsToPixels(height, dpi));
    window.layoutClient();
}

int runMainWindowTests(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

void StartedWindowTest::SetUp() {
    MainWindowTest::SetUp();
    window = start();
}

void StartedWindowTest::TearDown() {
    window.reset();
    MainWindowTest::TearDown();
}
