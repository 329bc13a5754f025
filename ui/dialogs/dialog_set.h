// The four dialogs of the main window (option, default directories, make directory,
// About), the font command and help. The dialogs are created on first use, shown
// modally, and destroyed (each writing its placement keys) in the order the caller's
// command asks for. Owned by the main window.
#pragma once

#include <QObject>
#include <QPointer>

class FrmMain;
class QWidget;

class DialogSet : public QObject {
    Q_OBJECT
public:
    explicit DialogSet(FrmMain& main);
    ~DialogSet() override;

    // Menu commands: show the dialog modally, creating it first when it does not exist.
    void showOption();
    void showDefault();
    void showMkdir();
    void showAbout();

    // The Font command: the platform font dialog, then, when something changed, the
    // new font globals, the four dialogs destroyed and the "next start" message.
    void chooseFont();

    // Destruction orders: the Exit command (default, option, About, make-directory),
    // and the main window's close request (option, default, About, make-directory).
    void destroyForExit();
    void destroyForClose();

    // Help: the contents of KORBEL.HLP, or the topic with a help context number (F1).
    void showHelpContents(QWidget* owner);
    void showHelpTopic(QWidget* owner, int contextId);

private:
    struct Impl;
    Impl* d;
};
