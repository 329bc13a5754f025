// frmMain: construction from the definition, start-up, activation, layout, font,
// placement, keys, menus and the close sequence.
#include "ui/main/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "engine/path_helpers.h"
#include "engine/start_paths.h"
#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/command_line.h"
#include "ui/main/list_adapters.h"
#include "ui/main/prompter.h"
#include "ui/windows/auto_label.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/panel_3d.h"
#include "ui/windows/twips.h"
#include "ui/windows/wrap_menu_bar.h"

namespace {

// Window states as stored under Main_WindowState (the codes the original used).
constexpr qint16 kStateNormal = 0;
constexpr qint16 kStateMinimised = 1;
constexpr qint16 kStateMaximised = 2;

const char* const kTopMenus[] = {"mnuExit", "mnuFont", "mnuFile", "mnuLog", "mnuOption",
                                 "mnuDefault", "mnuMkdir", "mnuHelp", "mnuAbout"};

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
    // Menus are drawn in the desktop's menu font, not in the window's font.
    menuBar_->setFont(QApplication::font("QMenuBar"));
    // Enter presses the focused button, as Space does: the command buttons' own keys.
    for (QPushButton* b : client_->findChildren<QPushButton*>())
        b->setAutoDefault(true);
    jobList_ = std::make_unique<ListWidgetJobList>(*ltbDirListIn());
    log_ = std::make_unique<ListWidgetLog>(*lstExec());
    dialogs_ = std::make_unique<DialogSet>(*this);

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

win::Panel3D* FrmMain::pnlMainDown() const { return built_.control<win::Panel3D>("pnlMainDown"); }
win::Panel3D* FrmMain::pnlMainLeft() const { return built_.control<win::Panel3D>("pnlMainLeft"); }
win::Panel3D* FrmMain::pnlMainRight() const { return built_.control<win::Panel3D>("pnlMainRight"); }
QPushButton* FrmMain::btnOk() const { return built_.control<QPushButton>("btnOk"); }
QPushButton* FrmMain::btnCancel() const { return built_.control<QPushButton>("btnCancel"); }
QLabel* FrmMain::lblDirIn() const { return built_.control<QLabel>("lblDirIn"); }
QLabel* FrmMain::lblDirOut() const { return built_.control<QLabel>("lblDirOut"); }
win::DriveListBox* FrmMain::dlbDriveIn() const { return built_.control<win::DriveListBox>("dlbDriveIn"); }
win::DirListBox* FrmMain::dlbDirIn() const { return built_.control<win::DirListBox>("dlbDirIn"); }
win::DriveListBox* FrmMain::dlbDriveOut() const { return built_.control<win::DriveListBox>("dlbDriveOut"); }
win::DirListBox* FrmMain::dlbDirOut() const { return built_.control<win::DirListBox>("dlbDirOut"); }
QListWidget* FrmMain::lstDirIn() const { return built_.control<QListWidget>("lstDirIn"); }
QListWidget* FrmMain::ltbDirListIn() const { return built_.control<QListWidget>("ltbDirListIn"); }
QListWidget* FrmMain::lstExec() const { return built_.control<QListWidget>("lstExec"); }
QLineEdit* FrmMain::txbDirOutPath() const { return built_.control<QLineEdit>("txbDirOutPath"); }
QPushButton* FrmMain::button(const char* name) const { return built_.control<QPushButton>(QString::fromUtf8(name)); }
QAction* FrmMain::menu(const char* name) const { return built_.action(QString::fromUtf8(name)); }

void FrmMain::connectHandlers() {
    connect(btnOk(), &QPushButton::clicked, this, &FrmMain::btnOk_Click);
    connect(btnCancel(), &QPushButton::clicked, this, &FrmMain::btnCancel_Click);
    connect(button("btnOneAdd"), &QPushButton::clicked, this, &FrmMain::btnOneAdd_Click);
    connect(button("btnAllAdd"), &QPushButton::clicked, this, &FrmMain::btnAllAdd_Click);
    connect(button("btnOneDel"), &QPushButton::clicked, this, &FrmMain::btnOneDel_Click);
    connect(button("btnAllDel"), &QPushButton::clicked, this, &FrmMain::btnAllDel_Click);
    connect(button("btnDirCopy"), &QPushButton::clicked, this, &FrmMain::btnDirCopy_Click);
    connect(button("btnDirOutCopy"), &QPushButton::clicked, this, &FrmMain::btnDirOutCopy_Click);
    connect(button("btnDirInCopy"), &QPushButton::clicked, this, &FrmMain::btnDirInCopy_Click);

    connect(dlbDriveIn(), &win::DriveListBox::changed, this, &FrmMain::dlbDriveIn_Change);
    connect(dlbDirIn(), &win::DirListBox::changed, this, &FrmMain::refillDirIn);
    connect(dlbDriveOut(), &win::DriveListBox::changed, this, &FrmMain::dlbDriveOut_Change);
    connect(dlbDirOut(), &win::DirListBox::changed, this, &FrmMain::showOutputPath);
    dlbDriveIn()->setKeyPressHandler([this](int& k) { dlbDriveIn_KeyPress(k); });
    dlbDirIn()->setKeyPressHandler([this](int& k) { dlbDirIn_KeyPress(k); });
    dlbDriveOut()->setKeyPressHandler([this](int& k) { dlbDriveOut_KeyPress(k); });
    dlbDirOut()->setKeyPressHandler([this](int& k) { dlbDirOut_KeyPress(k); });

    connect(menu("mnuExit"), &QAction::triggered, this, &FrmMain::mnuExit_Click);
    connect(menu("mnuFont"), &QAction::triggered, this, [this] { dialogs().chooseFont(); });
    connect(menu("mnuOpen"), &QAction::triggered, this, &FrmMain::mnuOpen_Click);
    connect(menu("mnuSave"), &QAction::triggered, this, &FrmMain::mnuSave_Click);
    connect(menu("mnuSaveAs"), &QAction::triggered, this, &FrmMain::mnuSaveAs_Click);
    connect(menu("mnuLogCopy"), &QAction::triggered, this, &FrmMain::mnuLogCopy_Click);
    connect(menu("mnuLogSave"), &QAction::triggered, this, &FrmMain::mnuLogSave_Click);
    connect(menu("mnuOption"), &QAction::triggered, this, [this] { dialogs().showOption(); });
    connect(menu("mnuDefault"), &QAction::triggered, this, [this] { dialogs().showDefault(); });
    connect(menu("mnuMkdir"), &QAction::triggered, this, [this] { dialogs().showMkdir(); });
    connect(menu("mnuHelp"), &QAction::triggered, this, [this] { dialogs().showHelpContents(this); });
    connect(menu("mnuAbout"), &QAction::triggered, this, [this] { dialogs().showAbout(); });
}

// ---- Start-up -------------------------------------------------------------------------

bool FrmMain::load(const QStringList& arguments) {
    if (CommandLine_IsRemoval(arguments)) {
        if (prompter().ask(nullptr, QStringLiteral("Velmoraで使用したＩＮＩファイルを削除します")))
            Settings_Remove();
        return false;
    }
    setWindowTitle(QStringLiteral("Velmora for Win16"));
    static_cast<win::AutoLabel*>(lblDirIn())->setCaption(QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘ"));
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
    const QString here = QString::fromStdString(dos::currentDir());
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
    const qint16 current = isMinimized() ? kStateMinimised : isMaximized() ? kStateMaximised : kStateNormal;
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
    move(frame.topLeft());  // a top-level's position is its frame's, by the margins known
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
            QMetaObject::invokeMethod(this, [this] {
                if (storedFrame_.isValid() && windowHandle() && !windowHandle()->frameMargins().isNull())
                    fitStoredFrame();
            }, Qt::QueuedConnection);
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
    const qint16 state = isMinimized() ? kStateMinimised : isMaximized() ? kStateMaximised : kStateNormal;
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
    for (const char* name : {"btnDirCopy", "btnDirOutCopy", "btnAllDel", "btnOneDel", "btnAllAdd", "btnOneAdd",
                             "btnDirInCopy"}) {
        QWidget* b = built_.controls.value(QString::fromUtf8(name));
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
    QList<QWidget*> targets{this};
    for (const char* name : {"pnlMainLeft", "lblDirIn", "dlbDriveIn", "dlbDirIn", "ltbDirListIn", "pnlMainRight",
                             "lblDirOut", "dlbDriveOut", "dlbDirOut", "txbDirOutPath", "lstExec", "lstDirIn",
                             "pnlMainDown", "btnCancel", "btnOk"})
        targets.append(built_.controls.value(QString::fromUtf8(name)));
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
    const auto height = [](const char* name, const BuiltWindow& b) {
        return twipsGeometry(b.controls.value(QString::fromUtf8(name))).height();
    };
    const auto ctl = [this](const char* name) { return built_.controls.value(QString::fromUtf8(name)); };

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
        for (const char* name : {"lblDirIn", "dlbDriveIn", "dlbDirIn", "lstDirIn", "ltbDirListIn", "lblDirOut",
                                 "dlbDriveOut", "dlbDirOut", "txbDirOutPath", "lstExec"})
            setTwipsWidth(ctl(name), inner);
        const int x = half - 120 - twipsGeometry(ctl("btnDirOutCopy")).width();
        if (x > 0) {
            setTwipsLeft(ctl("btnDirOutCopy"), x);
            setTwipsLeft(ctl("btnDirCopy"), x);
        }
    }

    const int hL = height("lblDirIn", built_);
    const int hD = height("dlbDriveIn", built_);
    const int hB = height("btnAllDel", built_);
    const int list = roundEven((avail - 350 - hL - hD - hB) / 3.0);
    if (list > 0) {
        setTwipsTop(ctl("lblDirIn"), 50);
        setTwipsTop(ctl("dlbDriveIn"), 100 + hL);
        setTwipsTop(ctl("dlbDirIn"), 150 + hL + hD);
        setTwipsHeight(ctl("dlbDirIn"), list);
        setTwipsTop(ctl("lstDirIn"), 200 + hL + hD + list);
        setTwipsHeight(ctl("lstDirIn"), list);
        for (const char* name : {"btnOneAdd", "btnAllAdd", "btnOneDel", "btnAllDel", "btnDirCopy"})
            setTwipsTop(ctl(name), 250 + hL + hD + 2 * list);
        setTwipsTop(ctl("ltbDirListIn"), 300 + hL + hD + 2 * list + hB);
        setTwipsHeight(ctl("ltbDirListIn"), list);
    }

    const int hL2 = height("lblDirOut", built_);
    const int hD2 = height("dlbDriveOut", built_);
    const int hT = height("txbDirOutPath", built_);
    const int list2 = roundEven((avail - 300 - hL2 - hD2 - hT) / 2.0);
    if (list2 > 0) {
        setTwipsTop(ctl("lblDirOut"), 50);
        setTwipsTop(ctl("dlbDriveOut"), 100 + hL2);
        setTwipsTop(ctl("dlbDirOut"), 150 + hL2 + hD2);
        setTwipsHeight(ctl("dlbDirOut"), list2);
        setTwipsTop(ctl("txbDirOutPath"), 200 + hL2 + hD2 + list2);
        setTwipsTop(ctl("lstExec"), 250 + hL2 + hD2 + list2 + hT);
        setTwipsHeight(ctl("lstExec"), list2);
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
    if (running_)
        return;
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
        if (fromOwnWindow && loaded_)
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
    if (running_)
        return;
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
    for (const char* name : kTopMenus)
        menu(name)->setEnabled(on);
}
