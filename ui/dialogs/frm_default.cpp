#include "ui/dialogs/frm_default.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "engine/dos_text.h"
#include "engine/path_helpers.h"
#include "engine/visible_text.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "ui/windows/auto_label.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/frm_default_def.h"
#include "ui/windows/panel_3d.h"
#include "ui/windows/twips.h"

namespace {

int whole(double x) { return int(std::lround(x)); }
int heightOf(const QWidget* w) { return win::twipsGeometry(w).height(); }
int widthOf(const QWidget* w) { return win::twipsGeometry(w).width(); }
QString currentDirectory() { return Dos_ToText(dos::currentDir()); }

FrmDefault::Panel panel(const win::BuiltWindow& built, const char* check, const char* label, const char* drive,
                        const char* dir, const char* path) {
    return {check ? built.require<QCheckBox>(check) : nullptr, built.require<win::AutoLabel>(label),
            built.require<win::DriveListBox>(drive), built.require<win::DirListBox>(dir),
            built.require<QLineEdit>(path)};
}

}  // namespace

QString Default_DisplayText(const QString& path) {
    return Text_Visible(Path_Shorten(Path_WithSeparator(Name_Upper(path))));
}

FrmDefault::Controls::Controls(const win::BuiltWindow& built)
    : pnlDefaultIn(built.require<win::Panel3D>("pnlDefaultIn")),
      pnlDefaultOut(built.require<win::Panel3D>("pnlDefaultOut")),
      pnlDefaultTmp(built.require<win::Panel3D>("pnlDefaultTmp")),
      pnlDown(built.require<win::Panel3D>("pnlDown")),
      in(panel(built, "cbxDriveIn", "lblDriveIn", "dlbDriveIn", "dlbDirIn", "txbDirInPath")),
      out(panel(built, "cbxDriveOut", "lblDriveOut", "dlbDriveOut", "dlbDirOut", "txbDirOutPath")),
      tmp(panel(built, nullptr, "lblDriveTmp", "dlbDriveTmp", "dlbDirTmp", "txbDirTmpPath")),
      btnCancel(built.require<QPushButton>("btnCancel")),
      btnOk(built.require<QPushButton>("btnOk")) {}

FrmDefault::FrmDefault(QWidget* parent)
    : DialogWindow(win::frmDefaultDef(), win::kFrmDefaultBottomPanel, parent), ui_(built()) {
    Font_Apply();
    moveTwips(qRound(Placement_Read("Default_Left", 100)), qRound(Placement_Read("Default_Top", 100)));
    resizeTwips(qRound(Placement_Read("Default_Width", 5000)), qRound(Placement_Read("Default_Height", 5000)));
    in_.label->setCaption(QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘ初期値"));
    out_.label->setCaption(QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ初期値"));
    tmp_.label->setCaption(QStringLiteral("ﾃﾝﾎﾟﾗﾘﾃﾞｨﾚｸﾄﾘ"));

    connectPanel(in_);
    connectPanel(out_);
    connectPanel(tmp_);
    connect(btnOk(), &QPushButton::clicked, this, &FrmDefault::btnOk_Click);
    connect(btnCancel(), &QPushButton::clicked, this, &FrmDefault::btnCancel_Click);
}

FrmDefault::~FrmDefault() {
    Placement_Write("Default_Left", float(twipsLeft()));
    Placement_Write("Default_Top", float(twipsTop()));
    Placement_Write("Default_Width", float(twipsClientWidth()));
    Placement_Write("Default_Height", float(twipsClientHeight()));
}

void FrmDefault::connectPanel(const Panel& p) {
    // p is one of the dialog's own panel members, so the handlers can keep its address.
    const Panel* self = &p;
    connect(p.drive, &win::DriveListBox::changed, this, [this, self] { dlbDrive_Change(*self); });
    connect(p.dir, &win::DirListBox::changed, this, [this, self] { dlbDir_Change(*self); });
    p.drive->setKeyPressHandler([this, self](int& key) { dlbDrive_KeyPress(*self, key); });
    p.dir->setKeyPressHandler([this, self](int& key) { dlbDir_KeyPress(*self, key); });
    // A state set by a handler notifies like a user's click, as the activation relies on.
    if (p.check) connect(p.check, &QCheckBox::toggled, this, [this, self] { cbxDrive_Click(*self); });
}

QPushButton* FrmDefault::btnOk() const { return ui_.btnOk; }
QPushButton* FrmDefault::btnCancel() const { return ui_.btnCancel; }

void FrmDefault::showStored(const Panel& p, const QString& dir) {
    const auto fallBack = [&] {
        failed_ = true;
        const QString current = currentDirectory();
        p.drive->setDrive(current);
        p.dir->setPath(current);
    };
    if (!p.drive->setDrive(dir)) fallBack();
    if (!p.dir->setPath(dir)) fallBack();
}

void FrmDefault::activate() {
    failed_ = false;
    showStored(in_, IN_DIR);
    showStored(out_, OUT_DIR);
    showStored(tmp_, TMP_DIR);
    for (const Panel* p : {&in_, &out_, &tmp_}) p->path->setText(Default_DisplayText(p->dir->path()));
    in_.check->setChecked(Dir_In_Yuko);
    setPanelEnabled(in_, Dir_In_Yuko);
    out_.check->setChecked(Dir_Out_Yuko);
    setPanelEnabled(out_, Dir_Out_Yuko);
    // Last: the assignments above notify as changes, which mark the dialog changed.
    changed_ = failed_;
    btnOk()->setEnabled(failed_);
}

void FrmDefault::setPanelEnabled(const Panel& p, bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{p.label, p.drive, p.dir, p.path}) w->setEnabled(on);
}

void FrmDefault::dlbDrive_Change(const Panel& p) {
    changed_ = true;
    btnOk()->setEnabled(true);
    if (undoingDrive_) return;
    if (!p.dir->setPath(p.drive->drive())) {
        // Back to the drive of the directory shown, leaving that directory as it is.
        undoingDrive_ = true;
        p.drive->setDrive(p.dir->path());
        undoingDrive_ = false;
    }
}

void FrmDefault::dlbDir_Change(const Panel& p) {
    changed_ = true;
    btnOk()->setEnabled(true);
    p.path->setText(Default_DisplayText(p.dir->path()));
}

void FrmDefault::dlbDrive_KeyPress(const Panel& p, int& keyAscii) {
    if (keyAscii == 13) p.dir->setFocus();
}

void FrmDefault::dlbDir_KeyPress(const Panel& p, int& keyAscii) {
    int target;
    if (keyAscii == 13)
        target = p.dir->listIndex();
    else if (keyAscii == 8)
        target = p.dir->listIndex() - 1;
    else
        return;
    // Above the root there is no entry: the key does nothing.
    const QString entry = p.dir->list(target);
    if (!entry.isEmpty()) p.dir->setPath(entry);
}

void FrmDefault::cbxDrive_Click(const Panel& p) {
    changed_ = true;
    btnOk()->setEnabled(true);
    setPanelEnabled(p, p.check->isChecked());
}

void FrmDefault::btnOk_Click() {
    if (changed_) {
        IN_DIR = in_.dir->path();
        OUT_DIR = out_.dir->path();
        TMP_DIR = tmp_.dir->path();
        Dir_In_Yuko = in_.check->isChecked();
        Dir_Out_Yuko = out_.check->isChecked();
    }
    hide();
}

void FrmDefault::btnCancel_Click() { hide(); }

void FrmDefault::resizeClient(int width, int height) {
    const int w = width;
    const int inner = w - 240;
    const int panelHeight = whole((height - heightOf(ui_.pnlDown)) / 3.0);
    if (panelHeight > 0)
        for (QWidget* p : {ui_.pnlDefaultIn, ui_.pnlDefaultOut, ui_.pnlDefaultTmp})
            win::setTwipsHeight(p, panelHeight);
    if (inner > 0) {
        for (QWidget* c : std::initializer_list<QWidget*>{in_.drive, in_.dir, in_.path, out_.drive, out_.dir, out_.path,
                                                          tmp_.label, tmp_.drive, tmp_.dir, tmp_.path})
            win::setTwipsWidth(c, inner);
        const int label = whole(inner - win::twipsGeometry(in_.label).left());
        if (label > 0) {
            win::setTwipsWidth(in_.label, label);
            win::setTwipsWidth(out_.label, label);
        }
    }
    const int dir = whole(panelHeight - 250 - heightOf(in_.label) - heightOf(in_.drive) - heightOf(in_.path));
    if (dir > 0) {
        for (QWidget* c : std::initializer_list<QWidget*>{in_.check, out_.check, tmp_.label, in_.label, out_.label})
            win::setTwipsTop(c, 50);
        const int driveTop = 100 + heightOf(in_.label);
        for (QWidget* c : std::initializer_list<QWidget*>{in_.drive, out_.drive, tmp_.drive}) win::setTwipsTop(c, driveTop);
        const int dirTop = 150 + heightOf(in_.label) + heightOf(in_.drive);
        for (QWidget* c : std::initializer_list<QWidget*>{in_.dir, out_.dir, tmp_.dir}) {
            win::setTwipsTop(c, dirTop);
            win::setTwipsHeight(c, dir);
        }
        const int pathTop = 200 + heightOf(in_.label) + heightOf(out_.drive) + dir;
        for (QWidget* c : std::initializer_list<QWidget*>{in_.path, out_.path, tmp_.path}) win::setTwipsTop(c, pathTop);
    }
    const int ok = whole(w - 120 - widthOf(btnOk()));
    if (ok > 0) win::setTwipsLeft(btnOk(), ok);
    const int cancel = whole(win::twipsGeometry(btnOk()).left() - 120 - widthOf(btnCancel()));
    if (cancel > 0) win::setTwipsLeft(btnCancel(), cancel);
}

void FrmDefault::Font_Apply() {
    applyFontGlobals({this, ui_.pnlDefaultIn, in_.label, in_.drive, in_.dir, in_.path,
                      ui_.pnlDefaultOut, out_.label, out_.drive, out_.dir, out_.path,
                      ui_.pnlDown, btnOk(), btnCancel(), ui_.pnlDefaultTmp,
                      tmp_.label, tmp_.drive, tmp_.dir, tmp_.path});
}
