// The main window frmMain: start-up and close, the layout and font, the source browser
// and job list, the output browser, directory-list files, the log panel, the menus and
// keys, and the batch run's window (BatchWindow) on top of the engine.
//
// The handlers are public and named after their control and event, so the tests drive
// them the way the window system does.
// During a run the window is locked (lockWindow): its controls are disabled and an input
// lock refuses every key, click and shortcut but those of btnCancel, so no handler needs a
// run guard of its own.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>

#include "engine/batch_run.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/mkdir_window.h"
#include "ui/windows/window_builder.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
namespace win {
class AutoLabel;
class DirListBox;
class DriveListBox;
class Panel3D;
class InputLock;
class WrapMenuBar;
}  // namespace win

class FrmMain : public QMainWindow, public BatchWindow, public MkdirWindow {
    Q_OBJECT
public:
    // The window's controls and menu items, taken from its definition once
    // (window_builder.h).
    struct Controls {
        explicit Controls(const win::BuiltWindow& built);
        win::Panel3D* pnlMainDown;
        QPushButton* btnOk;
        QPushButton* btnCancel;
        win::Panel3D* pnlMainLeft;
        win::AutoLabel* lblDirIn;
        win::DriveListBox* dlbDriveIn;
        win::DirListBox* dlbDirIn;
        QListWidget* lstDirIn;
        QPushButton* btnOneAdd;
        QPushButton* btnAllAdd;
        QPushButton* btnOneDel;
        QPushButton* btnAllDel;
        QPushButton* btnDirCopy;
        QPushButton* btnDirOutCopy;
        QListWidget* ltbDirListIn;
        win::Panel3D* pnlMainRight;
        win::AutoLabel* lblDirOut;
        win::DriveListBox* dlbDriveOut;
        win::DirListBox* dlbDirOut;
        QPushButton* btnDirInCopy;
        QLineEdit* txbDirOutPath;
        QListWidget* lstExec;
        QAction* mnuExit;
        QAction* mnuFont;
        QAction* mnuFile;
        QAction* mnuOpen;
        QAction* mnuSave;
        QAction* mnuSaveAs;
        QAction* mnuLog;
        QAction* mnuLogCopy;
        QAction* mnuLogSave;
        QAction* mnuOption;
        QAction* mnuDefault;
        QAction* mnuMkdir;
        QAction* mnuHelp;
        QAction* mnuAbout;
    };

    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    // The load handler, with the program's arguments (without the program name). false
    // when the program is to end at once (the removal switch); the window is then never
    // shown and nothing is loaded or saved.
    bool load(const QStringList& arguments);

    // ---- MkdirWindow (outputDir also BatchWindow's) ----
    void Path_Check() override;
    QString outputDir() const override;
    bool setOutputDir(const QString& dosPath) override;
    DialogSet& dialogs() { return *dialogs_; }

    // ---- Window operations ----
    void Font_Apply();
    void layoutClient();  // the resize handler's layout routine, then the docking
    void Button_Check() override;
    void OutLabel_Reset() override;
    void List_Add(const QString& item);
    void List_Open();
    void List_Save();
    void Log_Save(const QString& name);
    void refillDirIn();     // the change handler of dlbDirIn
    void showOutputPath();  // the output path display rule
    void activate();        // the activation handler
    bool isRunning() const { return running_; }
    // A close request from outside (SIGTERM at logout): a message box or dialog that is
    // open is dismissed first (answered as cancelled), then the window closes as usual.
    void requestClose();

    // ---- Handlers ----
    void btnOk_Click();
    void btnCancel_Click();
    void dlbDriveIn_Change();
    void dlbDriveIn_KeyPress(int& keyAscii);
    void dlbDirIn_KeyPress(int& keyAscii);
    void btnOneAdd_Click();
    void btnAllAdd_Click();
    void btnOneDel_Click();
    void btnAllDel_Click();
    void btnDirCopy_Click();
    void btnDirOutCopy_Click();
    void btnDirInCopy_Click();
    void dlbDriveOut_Change();
    void dlbDriveOut_KeyPress(int& keyAscii);
    void dlbDirOut_KeyPress(int& keyAscii);
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuLogCopy_Click();
    void mnuLogSave_Click();
    void mnuExit_Click();

    // ---- Controls by name, as the definition made them ----
    const win::BuiltWindow& built() const { return built_; }
    QWidget* client() const { return client_; }
    win::WrapMenuBar* menuBarWidget() const { return menuBar_; }
    win::Panel3D* pnlMainDown() const;
    win::Panel3D* pnlMainLeft() const;
    win::Panel3D* pnlMainRight() const;
    QPushButton* btnOk() const;
    QPushButton* btnCancel() const;
    QLabel* lblDirIn() const;
    QLabel* lblDirOut() const;
    win::DriveListBox* dlbDriveIn() const;
    win::DirListBox* dlbDirIn() const;
    win::DriveListBox* dlbDriveOut() const;
    win::DirListBox* dlbDirOut() const;
    QListWidget* lstDirIn() const;
    QListWidget* ltbDirListIn() const;
    QListWidget* lstExec() const;
    QLineEdit* txbDirOutPath() const;
    const Controls& controls() const { return *ui_; }
    QPushButton* button(const char* name) const;  // by name, checked
    QAction* menu(const char* name) const;        // by name, checked
    QProgressBar* runProgress() const { return runProgress_; }

    // ---- BatchWindow ----
    JobList& jobList() override;
    LogList& log() override;
    void clearDirInSelection() override;
    void lockWindow() override;
    void unlockWindow() override;
    void processEvents() override;
    bool cancelFlag() const override { return cancelFlag_; }
    void setCancelFlag(bool on) override { cancelFlag_ = on; }
    void progress(const BatchProgress& p) override;
    void inform(const QString& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectHandlers();
    void addEntries(bool selectedOnly);
    void readPlacement();
    void writePlacement();
    void fitStoredFrame();
    void setBrowser(win::DriveListBox* drive, win::DirListBox* dir, const QString& path);
    void dirListKeyPress(win::DirListBox* dir, int& keyAscii);
    void onFocusWindowChanged(QWindow* now);
    void placeRunProgress();
    void setMenusEnabled(bool on);
    void showHelpForFocus();

    QWidget* client_;
    win::WrapMenuBar* menuBar_;
    win::BuiltWindow built_;
    std::optional<const Controls> ui_;
    std::unique_ptr<JobList> jobList_;
    std::unique_ptr<LogList> log_;
    std::unique_ptr<DialogSet> dialogs_;
    std::unique_ptr<win::InputLock> runLock_;  // during a run: only btnCancel takes input
    QProgressBar* runProgress_ = nullptr;
    QRect storedFrame_;             // the stored frame, pixels, until the window manager has framed us
    bool returnActivates_ = false;  // the window last active was a window of ours, not a message box
    bool cancelFlag_ = false;
    bool running_ = false;
    bool closeAfterRun_ = false;
    bool closed_ = false;
    bool loaded_ = false;
};
