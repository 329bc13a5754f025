// The four dialogs of the main window (option, default directories, make directory,
// About), the font command and help. The dialogs are created on first use, shown
// modally, and destroyed (each writing its placement keys) in the order the caller's
// command asks for; a dialog whose frame was closed is destroyed when it returns.
// Owned by the main window.
//
// Help is one viewer window of ours (help_viewer.h), kept between calls and owned by the
// window that asked last, so that it can be used beside a modal dialog.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class FrmAbout;
class FrmDefault;
class FrmMkdir;
class FrmOption;
class HelpViewer;
class MkdirWindow;
class QWidget;

class DialogSet : public QObject {
    Q_OBJECT
public:
    // owner: the window the dialogs belong to; mkdirWindow: the one whose output
    // directory the make-directory dialog works in (the same main window).
    DialogSet(QWidget& owner, MkdirWindow& mkdirWindow);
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

    // The dialogs and the help viewer that exist now; nullptr when not created.
    FrmOption* option() const;
    FrmDefault* defaultDirs() const;
    FrmMkdir* mkdir() const;
    FrmAbout* about() const;
    HelpViewer* helpViewer() const;

    // The font dialog of the Font command: the chosen font, or nullopt when cancelled.
    // Font_Dialog (dialog_font.h) unless replaced (tests answer without a display).
    using FontChooser = std::function<std::optional<QFont>(QWidget* owner, const QFont& initial)>;
    void setFontChooser(FontChooser chooser);

private:
    struct Impl;
    Impl* d;
};
