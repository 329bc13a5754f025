// frmMain: directory-list files (.VLM) and the log panel's Copy and Save.
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>

#include "engine/list_file.h"
#include "engine/path_helpers.h"
#include "engine/text_file.h"
#include "settings/settings.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/frm_main_def.h"
#include "ui/windows/prompter.h"

namespace {

FileDialogRequest listDialog(const QString& proposed) {
    const win::FileDialogDef& d = win::frmMainDef().fileDialogs.at(1);
    return {proposed, QString::fromUtf8(d.defaultExt), QString::fromUtf8(d.filter)};
}

FileDialogRequest logDialog() {
    const win::FileDialogDef& d = win::frmMainDef().fileDialogs.at(0);
    return {QString(), QString::fromUtf8(d.defaultExt), QString::fromUtf8(d.filter)};
}

}  // namespace

void FrmMain::List_Open() {
    ListFileProblem problem = ListFileProblem::None;
    const auto list = ListFile_Read(List_File, &problem);
    if (problem == ListFileProblem::NotRegular)
        prompter().inform(this, QStringLiteral("通常のファイルではないため開けません。"));
    if (!list)
        return;
    if (!dlbDriveOut()->setDrive(list->outputDir) || !dlbDirOut()->setPath(list->outputDir))
        return;
    ltbDirListIn()->clear();
    ltbDirListIn()->addItems(list->entries);
}

void FrmMain::List_Save() {
    if (File_Exists(List_File) &&
        !prompter().ask(this, QStringLiteral("ﾌｧｲﾙが存在しています。上書きしてよろしいですか。")))
        return;
    ListFile list{dlbDirOut()->path(), {}};
    for (int i = 0; i < ltbDirListIn()->count(); ++i)
        list.entries.append(ltbDirListIn()->item(i)->text());
    ListFile_Write(List_File, list);
}

void FrmMain::mnuOpen_Click() {
    const QString chosen = prompter().openFileName(this, listDialog(List_File));
    if (!chosen.isEmpty()) {
        List_File = chosen;
        List_Open();
    }
    Button_Check();
}

void FrmMain::mnuSave_Click() {
    if (ltbDirListIn()->count() == 0)
        return;
    if (List_File.isEmpty()) {
        const QString chosen = prompter().saveFileName(this, listDialog(QString()));
        if (!chosen.isEmpty())
            List_File = chosen;
    }
    if (!List_File.isEmpty())
        List_Save();
    Button_Check();
}

void FrmMain::mnuSaveAs_Click() {
    if (ltbDirListIn()->count() == 0)
        return;
    const QString chosen = prompter().saveFileName(this, listDialog(List_File));
    if (!chosen.isEmpty()) {
        List_File = chosen;
        List_Save();
    }
    Button_Check();
}

void FrmMain::mnuLogCopy_Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (lstExec()->count() == 0)
        return;
    QStringList lines;
    lines.reserve(lstExec()->count());
    for (int i = 0; i < lstExec()->count(); ++i)
        lines.append(lstExec()->item(i)->text());
    clipboard->setText(TextFile_Join(lines));
}

void FrmMain::mnuLogSave_Click() {
    const QString chosen = prompter().saveFileName(this, logDialog());
    if (!chosen.isEmpty())
        Log_Save(chosen);
}

void FrmMain::Log_Save(const QString& name) {
    if (lstExec()->count() == 0)
        return;
    if (File_Exists(name) &&
        !prompter().ask(this, QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。")))
        return;
    QStringList lines;
    lines.reserve(lstExec()->count());
    for (int i = 0; i < lstExec()->count(); ++i)
        lines.append(lstExec()->item(i)->text());
    if (!TextFile_Write(name, lines))
        prompter().inform(this, QStringLiteral("セーブできませんでした"));
}
