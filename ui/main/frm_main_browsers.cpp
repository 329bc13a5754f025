// frmMain: the source browser and the job list, the output browser and its path display.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>

#include "engine/path_helpers.h"
#include "engine/visible_text.h"
#include "ui/main/frm_main.h"
#include "ui/windows/auto_label.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/prompter.h"

namespace {
constexpr int kJobListLimit = 1000;  // entries the add buttons fill the job list to
}

void FrmMain::Button_Check() {
    const bool any = ltbDirListIn()->count() > 0;
    btnOk()->setEnabled(any);
    ui_->btnOneDel->setEnabled(any);
    ui_->btnAllDel->setEnabled(any);
    ui_->mnuSave->setEnabled(any);
    ui_->mnuSaveAs->setEnabled(any);
}

void FrmMain::List_Add(const QString& item) {
    for (int i = 0; i < ltbDirListIn()->count(); ++i) {
        if (ltbDirListIn()->item(i)->text() == item)
            return;
    }
    ltbDirListIn()->addItem(item);
}

void FrmMain::refillDirIn() {
    win::DirListBox* dir = dlbDirIn();
    QStringList names;
    names.reserve(dir->listCount());
    for (int i = 0; i < dir->listCount(); ++i) {
        const QString text = dir->list(i);
        if (Path_WithSeparator(text) != text)
            names.append(Path_LastName(text));
    }
    lstDirIn()->clear();
    lstDirIn()->addItems(names);
}

// ---- Source browser -------------------------------------------------------------------

void FrmMain::dlbDriveIn_Change() {
    if (dlbDirIn()->setPath(dlbDriveIn()->drive()))
        return;
    // Back to the drive still shown; without a change event of its own, so the
    // directory list stays where it is.
    const QSignalBlocker block(dlbDriveIn());
    dlbDriveIn()->setDrive(dlbDirIn()->path());
}

void FrmMain::dlbDriveIn_KeyPress(int& keyAscii) {
    if (keyAscii == 13) {
        dlbDirIn()->setFocus();
        keyAscii = 0;
    }
}

void FrmMain::dirListKeyPress(win::DirListBox* dir, int& keyAscii) {
    if (keyAscii == 13) {
        keyAscii = 0;
        const QString target = dir->list(dir->listIndex());
        if (!target.isEmpty())
            dir->setPath(target);
    } else if (keyAscii == 8) {
        keyAscii = 0;
        // Nothing above the highlighted entry (the root, highlighted): nothing to open.
        const QString target = dir->list(dir->listIndex() - 1);
        if (!target.isEmpty())
            dir->setPath(target);
    }
}

void FrmMain::dlbDirIn_KeyPress(int& keyAscii) { dirListKeyPress(dlbDirIn(), keyAscii); }

// The job list is kept as a set while adding, so that a thousand entries cost a
// thousand look-ups rather than a million comparisons; the comparison stays exact.
void FrmMain::addEntries(bool selectedOnly) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The upper-case form only where it still names the directory picked: beside a
    // sibling "DATA", "Data" stays "Data".
    const QString dir = dlbDirIn()->path();
    const QString base = Path_WithSeparator(Path_Upper(dir));
    QStringList names;
    for (int i = 0; i < lstDirIn()->count(); ++i) {
        if (!selectedOnly || lstDirIn()->item(i)->isSelected())
            names.append(lstDirIn()->item(i)->text());
    }
    names = Names_Upper(dir, names);
    QListWidget* jobs = ltbDirListIn();
    QSet<QString> present;
    present.reserve(jobs->count());
    for (int i = 0; i < jobs->count(); ++i)
        present.insert(jobs->item(i)->text());
    QStringList added;
    for (const QString& name : names) {
        const QString candidate = base + name;
        if (jobs->count() + added.size() > kJobListLimit - 1) {
            jobs->addItems(added);
            added.clear();
            QApplication::restoreOverrideCursor();
            prompter().inform(this, QStringLiteral("連続で実行できるファイル数は最大１０００までです。"));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            continue;
        }
        if (!present.contains(candidate)) {
            present.insert(candidate);
            added.append(candidate);
        }
    }
    jobs->addItems(added);
    lstDirIn()->clearSelection();
    Button_Check();
    QApplication::restoreOverrideCursor();
}

void FrmMain::btnOneAdd_Click() { addEntries(true); }
void FrmMain::btnAllAdd_Click() { addEntries(false); }

void FrmMain::btnOneDel_Click() {
    QListWidget* jobs = ltbDirListIn();
    for (int i = jobs->count() - 1; i >= 0; --i) {
        if (jobs->item(i)->isSelected())
            delete jobs->takeItem(i);
    }
    Button_Check();
}

void FrmMain::btnAllDel_Click() {
    ltbDirListIn()->clear();
    Button_Check();
}

// Without a current entry there is nothing to show, so nothing happens.
void FrmMain::btnDirCopy_Click() {
    QListWidget* jobs = ltbDirListIn();
    if (jobs->count() == 0 || !jobs->currentItem())
        return;
    const QString parent = Path_Parent(jobs->currentItem()->text());
    dlbDriveIn()->setDrive(parent);
    dlbDirIn()->setPath(parent);
}

void FrmMain::btnDirOutCopy_Click() {
    dlbDriveOut()->setDrive(dlbDriveIn()->drive());
    dlbDirOut()->setPath(dlbDirIn()->path());
}

void FrmMain::btnDirInCopy_Click() {
    dlbDriveIn()->setDrive(dlbDriveOut()->drive());
    dlbDirIn()->setPath(dlbDirOut()->path());
}

// ---- Output browser -------------------------------------------------------------------

void FrmMain::dlbDriveOut_Change() {
    if (!dlbDirOut()->setPath(dlbDriveOut()->drive())) {
        const QSignalBlocker block(dlbDriveOut());
        dlbDriveOut()->setDrive(dlbDirOut()->path());
    }
    OutLabel_Reset();
}

void FrmMain::dlbDriveOut_KeyPress(int& keyAscii) {
    if (keyAscii == 13) {
        dlbDirOut()->setFocus();
        keyAscii = 0;
    }
}

void FrmMain::dlbDirOut_KeyPress(int& keyAscii) { dirListKeyPress(dlbDirOut(), keyAscii); }

void FrmMain::showOutputPath() {
    txbDirOutPath()->setText(Text_Visible(Path_Shorten(Path_WithSeparator(Name_Upper(dlbDirOut()->path())))));
}

void FrmMain::OutLabel_Reset() {
    ui_->lblDirOut->setCaption(QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ"));
    lblDirOut()->repaint();
}

QString FrmMain::outputDir() const { return dlbDirOut()->path(); }

bool FrmMain::setOutputDir(const QString& dosPath) {
    const bool driveSet = dlbDriveOut()->setDrive(dosPath);
    return dlbDirOut()->setPath(dosPath) && driveSet;
}

void FrmMain::Path_Check() {
    dlbDirIn()->refresh();
    dlbDirOut()->refresh();
}
