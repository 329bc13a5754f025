// frmMain: construction from the definition, start-up, activation, layout, font,
// placement, keys, menus and the close sequence.
#include "ui/main/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "engine/dos_text.h"
#include "engine/path_helpers.h"
#include "engine/start_paths.h"
#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/command_line.h"
#include "ui/main/list_adapters.h"
#include "ui/windows/auto_label.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/frm_main_def.h"
#include "ui/windows/input_lock.h"
#include "ui/windows/panel_3d.h"
#include "ui/windows/prompter.h"
#include "ui/windows/twips.h"
#include "ui/windows/wrap_menu_bar.h"

namespace {

// Window states as stored under Main_WindowState (the codes the original used).
constexpr qint16 kStateNormal = 0;
constexpr qint16 kStateMinimised = 1;
constexpr qint16 kStateMaximised = 2;

// A whole number from a layout computation, rounded half to even as the original's
// Single-to-Integer assignment did.
int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

bool isShortcutKey(const QKeyEvent* key) {
    if (key->modifiers() != Qt::ControlModifier)
        return false;
    return key->key() == Qt::Key_O || key->key() == Qt::Key_S || key->key() == Qt::Key_A;
}

}  // namespace

FrmMain::FrmMain(QWidget* parent)
    : QMainWindow(parent), client_(new QWidget(this)), menuBar_(new win::WrapMenuBar(this)) {
    setCentralWidget(client_);
    setMenuWidget(menuBar_);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    built_ = win::buildWindow(win::frmMainDef(), client_, menuBar_);
    ui_.emplace(built_);
    // Menus are drawn in the desktop's menu font, not in the window's font.
    menuBar_->setFont(QApplication::font("QMenuBar"));
    // Enter presses the focused button, as Space does: the command buttons' own keys.
    for (QPushButton* b : client_->findChildren<QPushButton*>())
        b->setAutoDefault(true);
    jobList_ = std::make_unique<ListWidgetJobList>(*ltbDirListIn());
    log_ = std::make_unique<ListWidgetLog>(*lstExec());
    dialogs_ = std::make_unique<DialogSet>(*this, *this);

    // The run's progress, in the free strip between the start and cancel buttons.
    runProgress_ = new QProgressBar(pnlMainDown());
    runProgress_->setObjectName(QStringLiteral("runProgress"));
    runProgress_->setTextVisible(true);
    runProgress_->setAlignment(Qt::AlignCenter);
    runProgress_->hide();

    client_->installEventFilter(this);
    txbDirOutPath()->installEventFilter(this);
    menuBar_->installEventFilter(this);
    for (QMenu* m : built_.menus)
        m->installEventFilter(this);
    connectHandlers();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &FrmMain::onFocusWindowChanged);
}

FrmMain::~FrmMain() = default;

// ---- Controls -------------------------------------------------------------------------

FrmMain::Controls::Controls(const win::BuiltWindow& built)
    : pnlMainDown(built.require<win::Panel3D>("pnlMainDown")),
      btnOk(built.require<QPushButton>("btnOk")),
      btnCancel(built.require<QPushButton>("btnCancel")),
      pnlMainLeft(built.require<win::Panel3D>("pnlMainLeft")),
      lblDirIn(built.require<win::AutoLabel>("lblDirIn")),
      dlbDriveIn(built.require<win::DriveListBox>("dlbDriveIn")),
      dlbDirIn(built.require<win::DirListBox>("dlbDirIn")),
      lstDirIn(built.require<QListWidget>("lstDirIn")),
      btnOneAdd(built.require<QPushButton>("btnOneAdd")),
      btnAllAdd(built.require<QPushButton>("btnAllAdd")),
      btnOneDel(built.require<QPushButton>("btnOneDel")),
      btnAllDel(built.require<QPushButton>("btnAllDel")),
      btnDirCopy(built.require<QPushButton>("btnDirCopy")),
      btnDirOutCopy(built.require<QPushButton>("btnDirOutCopy")),
      ltbDirListIn(built.require<QListWidget>("ltbDirListIn")),
      pnlMainRight(built.require<win::Panel3D>("pnlMainRight")),
      lblDirOut(built.require<win::AutoLabel>("lblDirOut")),
      dlbDriveOut(built.require<win::DriveListBox>("dlbDriveOut")),
      dlbDirOut(built.require<win::DirListBox>("dlbDirOut")),
      btnDirInCopy(built.require<QPushButton>("btnDirInCopy")),
      txbDirOutPath(built.require<QLineEdit>("txbDirOutPath")),
      lstExec(built.require<QListWidget>("lstExec")),
      mnuExit(built.requireAction("mnuExit")),
      mnuFont(built.requireAction("mnuFont")),
      mnuFile(built.requireAction("mnuFile")),
      mnuOpen(built.requireAction("mnuOpen")),
      mnuSave(built.requireAction("mnuSave")),
      mnuSaveAs(built.requireAction("mnuSaveAs")),
      mnuLog(built.requireAction("mnuLog")),
      mnuLogCopy(built.requireAction("mnuLogCopy")),
      mnuLogSave(built.requireAction("mnuLogSave")),
      mnuOption(built.requireAction("mnuOption")),
      mnuDefault(built.requireAction("mnuDefault")),
      mnuMkdir(built.requireAction("mnuMkdir")),
      mnuHelp(built.requireAction("mnuHelp")),
      mnuAbout(built.requireAction("mnuAbout")) {}

win::Panel3D* FrmMain::pnlMainDown() const { return ui_->pnlMainDown; }
win::Panel3D* FrmMain::pnlMainLeft() const { return ui_->pnlMainLeft; }
win::Panel3D* FrmMain::pnlMainRight() const { return ui_->pnlMainRight; }
QPushButton* FrmMain::btnOk() const { return ui_->btnOk; }
QPushButton* FrmMain::btnCancel() const { return ui_->btnCancel; }
QLabel* FrmMain::lblDirIn() const { return ui_->lblDirIn; }
QLabel* FrmMain::lblDirOut() const { return ui_->lblDirOut; }
win::DriveListBox* FrmMain::dlbDriveIn() const { return ui_->dlbDriveIn; }
win::DirListBox* FrmMain::dlbDirIn() const { return ui_->dlbDirIn; }
win::DriveListBox* FrmMain::dlbDriveOut() const { return ui_->dlbDriveOut; }
win::DirListBox* FrmMain::dlbDirOut() const { return ui_->dlbDirOut; }
QListWidget* FrmMain::lstDirIn() const { return ui_->lstDirIn; }
QListWidget* FrmMain::ltbDirListIn() const { return ui_->ltbDirListIn; }
QListWidget* FrmMain::lstExec() const { return ui_->lstExec; }
QLineEdit* FrmMain::txbDirOutPath() const { return ui_->txbDirOutPath; }
QPushButton* FrmMain::button(const char* name) const { return built_.require<QPushButton>(name); }
QAction* FrmMain::menu(const char* name) const { return built_.requireAction(name); }

void FrmMain::connectHandlers() {
    connect(btnOk(), &QPushButton::clicked, this, &FrmMain::btnOk_Click);
    connect(btnCancel(), &QPushButton::clicked, this, &FrmMain::btnCancel_Click);
    connect(ui_->btnOneAdd, &QPushButton::clicked, this, &FrmMain::btnOneAdd_Click);
    connect(ui_->btnAllAdd, &QPushButton::clicked, this, &FrmMain::btnAllAdd_Click);
    connect(ui_->btnOneDel, &QPushButton::clicked, this, &FrmMain::btnOneDel_Click);
    connect(ui_->btnAllDel, &QPushButton::clicked, this, &FrmMain::btnAllDel_Click);
    connect(ui_->btnDirCopy, &QPushButton::clicked, this, &FrmMain::btnDirCopy_Click);
    connect(ui_->btnDirOutCopy, &QPushButton::clicked, this, &FrmMain::btnDirOutCopy_Click);
    connect(ui_->btnDirInCopy, &QPushButton::clicked, this, &FrmMain::btnDirInCopy_Click);

    connect(dlbDriveIn(), &win::DriveListBox::changed, this, &FrmMain::dlbDriveIn_Change);
    connect(dlbDirIn(), &win::DirListBox::changed, this, &FrmMain::refillDirIn);
    connect(dlbDriveOut(), &win::DriveListBox::changed, this, &FrmMain::dlbDriveOut_Change);
    connect(dlbDirOut(), &win::DirListBox::changed, this, &FrmMain::showOutputPath);
    dlbDriveIn()->setKeyPressHandler([this](int& k) { dlbDriveIn_KeyPress(k); });
    dlbDirIn()->setKeyPressHandler([this](int& k) { dlbDirIn_KeyPress(k); });
    dlbDriveOut()->setKeyPressHandler([this](int& k) { dlbDriveOut_KeyPress(k); });
    dlbDirOut()->setKeyPressHandler([this](int& k) { dlbDirOut_KeyPress(k); });

    connect(ui_->mnuExit, &QAction::triggered, this, &FrmMain::mnuExit_Click);
    connect(ui_->mnuFont, &QAction::triggered, this, [this] { dialogs().chooseFont(); });
    connect(ui_->mnuOpen, &QAction::triggered, this, &FrmMain::mnuOpen_Click);
    connect(ui_->mnuSave, &QAction::triggered, this, &FrmMain::mnuSave_Click);
    connect(ui_->mnuSaveAs, &QAction::triggered, this, &FrmMain::mnuSaveAs_Click);
    connect(ui_->mnuLogCopy, &QAction::triggered, this, &FrmMain::mnuLogCopy_Click);
    connect(ui_->mnuLogSave, &QAction::triggered, this, &FrmMain::mnuLogSave_Click);
    connect(ui_->mnuOption, &QAction::triggered, this, [this] { dialogs().showOption(); });
    connect(ui_->mnuDefault, &QAction::triggered, this, [this] { dialogs().showDefault(); });
    connect(ui_->mnuMkdir, &QAction::triggered, this, [this] { dialogs().showMkdir(); });
    connect(ui_->mnuHelp, &QAction::triggered, this, [this] { dialogs().showHelpContents(this); });
    connect(ui_->mnuAbout, &QAction::triggered, this, [this] { dialogs().showAbout(); });
}

// ---- Start-up -------------------------------------------------------------------------

bool FrmMain::load(const QStringList& arguments) {
    if (CommandLine_IsRemoval(arguments)) {
        if (prompter().ask(nullptr, QStringLiteral("Velmoraで使用したＩＮＩファイルを削除します")))
            Settings_Remove();
        return false;
    }
    setWindowTitle(QStringLiteral("Velmora for Win16"));
    ui_->lblDirIn->setCaption(QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘ"));
    Settings_Load();
    Unlha_Check();
    // The stored placement goes to the window before Font_Apply shows it: a window placed
    // only after it was shown races the window manager's own placement of it.
    readPlacement();
    Font_Apply();
    fitStoredFrame();  // the margins a window system knows at once (none before framing)
    loaded_ = true;

    setBrowser(dlbDriveIn(), dlbDirIn(), Dir_In_Yuko ? IN_DIR : OldDir_In);
    setBrowser(dlbDriveOut(), dlbDirOut(), OutDir_Start());

    if (arguments.join(u' ').isEmpty()) {
        List_File.clear();
    } else {
        QStringList jobs;
        for (int i = 0; i < ltbDirListIn()->count(); ++i)
            jobs.append(ltbDirListIn()->item(i)->text());
        const bool parsed = CommandLine_Parse(CommandLine_Pieces(arguments), jobs, List_File);
        ltbDirListIn()->clear();
        ltbDirListIn()->addItems(jobs);
        if (!parsed && !List_File.isEmpty())
            List_Open();
    }
    showOutputPath();
    OutLabel_Reset();
    lstExec()->clear();
    Button_Check();
    activate();
    return true;
}

// Start-up of one browser: the stored directory, else the process's current one.
void FrmMain::setBrowser(win::DriveListBox* drive, win::DirListBox* dir, const QString& path) {
    if (drive->setDrive(path) && dir->setPath(path))
        return;
    const QString here = Dos_ToText(dos::currentDir());
    drive->setDrive(here);
    dir->setPath(here);
}

void FrmMain::readPlacement() {
    const int dpi = win::logicalDpi(this);
    const auto px = [dpi](float twips) {
        return std::isfinite(twips) ? win::twipsToPixels(static_cast<int>(std::lround(twips)), dpi) : 0;
    };
    const int left = px(Placement_Read("Main_Left", 100));
    const int top = px(Placement_Read("Main_Top", 100));
    const int width = px(Placement_Read("Main_Width", 5000));
    const int height = px(Placement_Read("Main_Height", 5000));
    const qint16 current = isMinimized() ? kStateMinimised : isMaximized() ? kStateMaximised
                                                                           : kStateNormal;
    const qint16 state = Placement_ReadInt("Main_WindowState", current);

    // Left/top/width/height are the outer frame, as the store has always held them. The
    // frame's margins are known only once the window manager has framed the window.
    storedFrame_ = QRect(left, top, std::max(1, width), std::max(1, height));
    fitStoredFrame();
    if (state == kStateMinimised)
        setWindowState(Qt::WindowMinimized);
    else if (state == kStateMaximised)
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(Qt::WindowNoState);
}

// Places the window so that its frame has the stored position and size. Until the
// window manager has framed the window (margins still 0) the frame is the client area;
// the first event that shows margins places it again, once. Without a window manager
// the margins stay 0 and the client area keeps the stored placement.
void FrmMain::fitStoredFrame() {
    // A minimised or maximised window is placed when it returns to normal.
    if (!storedFrame_.isValid() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QRect frame = storedFrame_;
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (!m.isNull())
        storedFrame_ = QRect();  // before moving: the move's own events come back here
    move(frame.topLeft());       // a top-level's position is its frame's, by the margins known
    resize(std::max(1, frame.width() - m.left() - m.right()), std::max(1, frame.height() - m.top() - m.bottom()));
}

// The window manager frames the window some time after it is shown; the events that
// follow (the frame's paint, activation, the move into the frame) look for its margins.
// The check is queued, so that the window is not placed from inside a paint.
bool FrmMain::event(QEvent* event) {
    if (storedFrame_.isValid()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            QMetaObject::invokeMethod(
                this, [this] {
                    if (storedFrame_.isValid() && windowHandle() && !windowHandle()->frameMargins().isNull())
                        fitStoredFrame();
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QMainWindow::event(event);
}

// A minimised or maximised window stores the normal frame it returns to, so that the
// next start restores a usable size beneath the stored state.
void FrmMain::writePlacement() {
    const qint16 state = isMinimized() ? kStateMinimised : isMaximized() ? kStateMaximised
                                                                         : kStateNormal;
    const int dpi = win::logicalDpi(this);
    QRect frame = frameGeometry();
    if (state != kStateNormal && storedFrame_.isValid()) {
        frame = storedFrame_;  // never normal since the start: the frame as read
    } else if (state != kStateNormal) {
        const QSize frameExtra = frameGeometry().size() - geometry().size();
        frame = QRect(normalGeometry().topLeft() - (geometry().topLeft() - frameGeometry().topLeft()),
                      normalGeometry().size() + frameExtra);
    }
    Placement_WriteInt("Main_WindowState", state);
    Placement_Write("Main_Left", float(win::pixelsToTwips(frame.x(), dpi)));
    Placement_Write("Main_Top", float(win::pixelsToTwips(frame.y(), dpi)));
    Placement_Write("Main_Width", float(win::pixelsToTwips(frame.width(), dpi)));
    Placement_Write("Main_Height", float(win::pixelsToTwips(frame.height(), dpi)));
}

// ---- Font -----------------------------------------------------------------------------

void FrmMain::Font_Apply() {
    hide();
    // The picture buttons keep the designed font; set explicitly, the window's new font
    // no longer reaches them through their panels.
    const Controls& c = *ui_;
    for (QWidget* b :
         {c.btnDirCopy, c.btnDirOutCopy, c.btnAllDel, c.btnOneDel, c.btnAllAdd, c.btnOneAdd, c.btnDirInCopy}) {
        QFont designed = b->font();
        designed.setFamilies(designed.families());
        designed.setPointSizeF(designed.pointSizeF());
        designed.setBold(designed.bold());
        designed.setItalic(designed.italic());
        b->setFont(designed);
    }
    // A face that is not installed (nor drawn through an installed substitute) would
    // leave Qt to pick any font; the designed one stays instead.
    const QStringList substitutes = QFont::substitutes(Font_Name);
    const bool faceApplies = !Font_Name.trimmed().isEmpty() &&
                             (QFontDatabase::hasFamily(Font_Name) ||
                              std::any_of(substitutes.begin(), substitutes.end(),
                                          [](const QString& face) { return QFontDatabase::hasFamily(face); }));
    const std::initializer_list<QWidget*> targets{this, c.pnlMainLeft, c.lblDirIn, c.dlbDriveIn, c.dlbDirIn,
                                                  c.ltbDirListIn, c.pnlMainRight, c.lblDirOut, c.dlbDriveOut,
                                                  c.dlbDirOut, c.txbDirOutPath, c.lstExec, c.lstDirIn,
                                                  c.pnlMainDown, c.btnCancel, c.btnOk};
    for (QWidget* w : targets) {
        // Each of the four settings is its own step; one that cannot apply is skipped.
        QFont font = w->font();
        if (faceApplies)
            font.setFamilies({Font_Name});
        if (Font_Size > 0)
            font.setPointSize(Font_Size);
        font.setBold(Font_Bold);
        font.setItalic(Font_Italic);
        w->setFont(font);
    }
    layoutClient();
    show();
}

// ---- Layout ---------------------------------------------------------------------------

void FrmMain::layoutClient() {
    using namespace win;
    const int dpi = logicalDpi(this);
    const int W = pixelsToTwips(client_->width(), dpi);
    const int H = pixelsToTwips(client_->height(), dpi);
    const Controls& c = *ui_;
    const auto height = [](const QWidget* w) { return twipsGeometry(w).height(); };

    const int half = W / 2;
    if (half > 0) {
        setTwipsWidth(pnlMainLeft(), half);
        setTwipsWidth(pnlMainRight(), half);
    }
    const int inner = half - 240;
    int avail = H - twipsGeometry(pnlMainDown()).height();
    if (avail <= 0)
        avail = twipsGeometry(pnlMainLeft()).height();
    if (inner > 0) {
        const std::initializer_list<QWidget*> widened{c.lblDirIn, c.dlbDriveIn, c.dlbDirIn, c.lstDirIn,
                                                      c.ltbDirListIn, c.lblDirOut, c.dlbDriveOut, c.dlbDirOut,
                                                      c.txbDirOutPath, c.lstExec};
        for (QWidget* w : widened)
            setTwipsWidth(w, inner);
        const int x = half - 120 - twipsGeometry(c.btnDirOutCopy).width();
        if (x > 0) {
            setTwipsLeft(c.btnDirOutCopy, x);
            setTwipsLeft(c.btnDirCopy, x);
        }
    }

    const int hL = height(c.lblDirIn);
    const int hD = height(c.dlbDriveIn);
    const int hB = height(c.btnAllDel);
    const int list = roundEven((avail - 350 - hL - hD - hB) / 3.0);
    if (list > 0) {
        setTwipsTop(c.lblDirIn, 50);
        setTwipsTop(c.dlbDriveIn, 100 + hL);
        setTwipsTop(c.dlbDirIn, 150 + hL + hD);
        setTwipsHeight(c.dlbDirIn, list);
        setTwipsTop(c.lstDirIn, 200 + hL + hD + list);
        setTwipsHeight(c.lstDirIn, list);
        for (QWidget* w : {c.btnOneAdd, c.btnAllAdd, c.btnOneDel, c.btnAllDel, c.btnDirCopy})
            setTwipsTop(w, 250 + hL + hD + 2 * list);
        setTwipsTop(c.ltbDirListIn, 300 + hL + hD + 2 * list + hB);
        setTwipsHeight(c.ltbDirListIn, list);
    }

    const int hL2 = height(c.lblDirOut);
    const int hD2 = height(c.dlbDriveOut);
    const int hT = height(c.txbDirOutPath);
    const int list2 = roundEven((avail - 300 - hL2 - hD2 - hT) / 2.0);
    if (list2 > 0) {
        setTwipsTop(c.lblDirOut, 50);
        setTwipsTop(c.dlbDriveOut, 100 + hL2);
        setTwipsTop(c.dlbDirOut, 150 + hL2 + hD2);
        setTwipsHeight(c.dlbDirOut, list2);
        setTwipsTop(c.txbDirOutPath, 200 + hL2 + hD2 + list2);
        setTwipsTop(c.lstExec, 250 + hL2 + hD2 + list2 + hT);
        setTwipsHeight(c.lstExec, list2);
    }

    const int x = W - 120 - twipsGeometry(btnCancel()).width();
    if (x > 0)
        setTwipsLeft(btnCancel(), x);

    dockClient(frmMainDef(), built_, W, H);
    placeRunProgress();
}

void FrmMain::placeRunProgress() {
    const QRect ok = win::twipsGeometry(btnOk());
    const QRect cancel = win::twipsGeometry(btnCancel());
    const int left = ok.x() + ok.width() + 120;
    const int right = cancel.x() - 120;
    win::setTwipsGeometry(runProgress_, QRect(left, ok.y(), std::max(0, right - left), ok.height()));
}

// ---- Activation -----------------------------------------------------------------------

void FrmMain::activate() {
    cancelFlag_ = false;
    refillDirIn();
    Button_Check();
}

// The window becomes active again after another window of the program (a dialog) was
// active. Message boxes and the file and font dialogs are part of a command, not windows
// of their own, so returning from them is no activation; neither is returning from
// another program. The help viewer stands for the separate help program, and menus and
// drop-down lists are no windows at all: like another program, they leave the decision
// to the window that had the focus before them.
void FrmMain::onFocusWindowChanged(QWindow* now) {
    if (!now)
        return;  // another program took the focus; what comes back decides
    if (now == windowHandle()) {
        const bool fromOwnWindow = returnActivates_;
        returnActivates_ = false;
        if (fromOwnWindow && loaded_ && !running_)
            activate();
        return;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == now) {
            if (top->windowType() == Qt::Popup || qobject_cast<HelpViewer*>(top))
                return;
            returnActivates_ =
                !qobject_cast<QMessageBox*>(top) && !qobject_cast<QFileDialog*>(top) && !qobject_cast<QFontDialog*>(top);
            return;
        }
    }
}

// ---- Close ----------------------------------------------------------------------------

void FrmMain::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The archive in progress is finished first; the run then ends and closes us.
        cancelFlag_ = true;
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    if (!closed_ && loaded_) {
        closed_ = true;
        dialogs().destroyForClose();
        writePlacement();
        OldDir_In = dlbDirIn()->path();
        OldDir_Out = dlbDirOut()->path();
        Settings_Save();
    }
    event->accept();
    QApplication::quit();
}

void FrmMain::requestClose() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        // One of our dialogs is only hidden, so that the close below destroys the four
        // in their own order; a message box or file dialog is simply dismissed.
        if (qobject_cast<DialogWindow*>(modal))
            modal->hide();
        else
            modal->close();
        QTimer::singleShot(50, this, &FrmMain::requestClose);
        return;
    }
    close();
}

void FrmMain::mnuExit_Click() {
    dialogs().destroyForExit();
    close();
}

// ---- Keys and help --------------------------------------------------------------------

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        layoutClient();
        return false;
    }
    if (watched == txbDirOutPath() && event->type() == QEvent::ShortcutOverride) {
        // The read-only path box would take Ctrl+A (select all) for itself; the
        // window's shortcuts win everywhere in the window.
        if (isShortcutKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* m = qobject_cast<QMenu*>(watched)) {
            // The highlighted item's topic: a sub-item has none of its own, so that is the
            // window's; with no item highlighted yet, the title's.
            const QAction* item = m->activeAction();
            const int context = (item ? item : m->menuAction())->data().toInt();
            m->close();
            dialogs().showHelpTopic(this, context ? context : win::frmMainDef().helpContext);
            return true;
        }
        if (watched == menuBar_) {
            const QAction* active = menuBar_->activeAction();
            const int context = active ? active->data().toInt() : 0;
            dialogs().showHelpTopic(this, context ? context : win::frmMainDef().helpContext);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        dialogs().showHelpTopic(this, win::frmMainDef().helpContext);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Lock during a run ----------------------------------------------------------------

void FrmMain::setMenusEnabled(bool on) {
    const Controls& c = *ui_;
    for (QAction* a : {c.mnuExit, c.mnuFont, c.mnuFile, c.mnuLog, c.mnuOption, c.mnuDefault, c.mnuMkdir, c.mnuHelp,
                       c.mnuAbout})
        a->setEnabled(on);
}
