// Shared set-up of the main-window tests: every test gets its own temporary tree with a
// private platform directory (XDG_CONFIG_HOME), drives D: and E: mapped into that tree
// through DRIVES.INI, and a scripted prompter that records every message box and
// answers the questions and file dialogs from queues.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <map>
#include <memory>
#include <ostream>

#include "ui/windows/prompter.h"

class FrmMain;
class QListWidget;

// The texts of a list box, top to bottom.
QStringList entries(const QListWidget* list);

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class ScriptedPrompter : public Prompter {
public:
    bool ask(QWidget* owner, const QString& text) override;
    void inform(QWidget* owner, const QString& text) override;
    QString openFileName(QWidget* owner, const FileDialogRequest& request) override;
    QString saveFileName(QWidget* owner, const FileDialogRequest& request) override;

    std::deque<bool> answers;       // for ask(); an empty queue answers No
    std::deque<QString> fileNames;  // for both file dialogs; empty = cancelled
    QStringList questions;          // every ask() text, in order
    QStringList messages;           // every inform() text, in order
    std::vector<FileDialogRequest> fileRequests;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host directory inside the test's tree (created); host files likewise.
    QString hostDir(const QString& relative);
    void hostFile(const QString& relative, const QByteArray& bytes);
    QByteArray readHost(const QString& relative) const;
    QString host(const QString& relative) const;
    // Maps the letters (besides D: -> <tree>/d and E: -> <tree>/e) and reloads the table.
    void writeDrives(const std::map<char, QString>& extra = {});
    QString platformDir() const;
    // The DOS form of the process's directory at the start of the test (<tree>/cwd on C:).
    QString cwdDos() const;
    // KORBEL.INI lines Key=Value under [Velmora Win16] (replacing the store).
    void writeStore(const std::map<QString, QString>& keys);
    QString storeValue(const QString& key) const;  // "" when absent
    bool storeExists() const;

    // A main window after its load handler with these arguments.
    std::unique_ptr<FrmMain> start(const QStringList& arguments = {});
    // Makes the client area w x h twips and lays it out.
    static void setClientTwips(FrmMain& window, int width, int height);

    ScriptedPrompter prompts;

private:
    QTemporaryDir tmp_;
    QByteArray oldXdg_;
    QString oldCwd_;
};

// A main window started by its load handler before each test and destroyed after it.
class StartedWindowTest : public MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<FrmMain> window;
};

// The body of main() for a main-window test program (QApplication, offscreen).
int runMainWindowTests(int argc, char** argv);
