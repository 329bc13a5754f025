// What the four dialogs share: a QDialog built from its window definition, docking of
// its panels (top and bottom), Enter, Esc and F1, the font globals applied to a list of
// controls, and placement in twips.
//
// Activation: each dialog reloads its controls whenever it is shown. While a dialog is
// up it is modal, so no other window of the tool can become active in between; the help
// viewer stands for the platform's separate help program and message boxes belong to
// the dialog that shows them, so returning from either is not an activation (a name
// refused by the make-directory dialog stays in its box).
//
// Close request: a close of the frame hides the dialog and marks it closeRequested();
// the dialog set then destroys it. Each dialog writes its placement keys in its
// destructor, so every way of destroying it writes them, and a dialog never created
// writes nothing.
//
// Placement: positions are those of the frame on the screen, sizes those of the client
// area, both in twips at the screen's logical DPI.
//
// Frames: every dialog has a title bar with the system menu and a close button, and none
// asks for minimise or maximise buttons: the dialogs are modal, and nothing handles a
// dialog minimised or maximised. Option and About have a fixed size (the window manager
// then offers neither resizing nor maximising); Default is sizable; Mkdir is sizable in
// width only (FrmMkdir fixes its height). openbox draws its title-bar buttons whatever
// a window asks for: it keeps minimise, and a maximise button that does nothing on a
// window it may not resize.
#pragma once

#include <QDialog>
#include <functional>

#include "ui/windows/window_builder.h"

class QPushButton;

class DialogWindow : public QDialog {
    Q_OBJECT
public:
    // Opens the help file at a context number (F1).
    using HelpRequest = std::function<void(QWidget* owner, int contextId)>;

    DialogWindow(const win::WindowDef& def, const char* bottomPanel, QWidget* parent);

    const win::BuiltWindow& built() const { return built_; }
    template <class T>
    T* control(const char* name) const { return built_.control<T>(QString::fromUtf8(name)); }
    int helpContext() const { return def_.helpContext; }
    bool closeRequested() const { return closeRequested_; }
    void setHelpRequest(HelpRequest request) { help_ = std::move(request); }

    // Placement in twips.
    int twipsLeft() const;
    int twipsTop() const;
    int twipsClientWidth() const;
    int twipsClientHeight() const;
    void moveTwips(int left, int top);
    void resizeTwips(int width, int height);

protected:
    // The activation handler, run each time the dialog is shown.
    virtual void activate() {}
    // The resize handler, run before the panels are docked again. Width and height are
    // those of the client area in twips.
    virtual void resizeClient(int /*width*/, int /*height*/) {}
    // The font globals on each target in turn; a value a control rejects is skipped.
    static void applyFontGlobals(const QList<QWidget*>& targets);
    void dockPanels();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    // Esc: clicks the cancel button where the dialog has one, else nothing.
    void reject() override;

private:
    const win::WindowDef& def_;
    QWidget* bottomPanel_ = nullptr;
    win::BuiltWindow built_;
    QPushButton* cancelButton_ = nullptr;
    HelpRequest help_;
    bool closeRequested_ = false;
};
