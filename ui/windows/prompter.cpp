#include "ui/windows/prompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "engine/dos_text.h"
#include "platform/dos_platform.h"
#include "ui/windows/window_builder.h"

namespace {

QString toHostText(const QString& dosPath) {
    if (dosPath.isEmpty())
        return {};
    const auto host = dos::toHost(Dos_FromText(dosPath));
    return host ? QString::fromStdString(host->string()) : QString();
}

QString toDosText(const QString& hostPath) {
    if (hostPath.isEmpty())
        return {};
    const auto dosPath = dos::toDos(hostPath.toStdString());
    return dosPath ? Dos_ToText(*dosPath) : QString();
}

class QtPrompter : public Prompter {
public:
    bool ask(QWidget* owner, const QString& text) override {
        return QMessageBox::question(owner, QString::fromLatin1(kMessageTitle), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    }

    void inform(QWidget* owner, const QString& text) override {
        QMessageBox::information(owner, QString::fromLatin1(kMessageTitle), text, QMessageBox::Ok);
    }

    QString openFileName(QWidget* owner, const FileDialogRequest& request) override {
        return run(owner, request, QFileDialog::AcceptOpen);
    }

    QString saveFileName(QWidget* owner, const FileDialogRequest& request) override {
        return run(owner, request, QFileDialog::AcceptSave);
    }

private:
    // The tool asks its own overwrite question and tests existence itself, so the
    // dialog asks nothing and lets any name through. The file types show as their
    // descriptions, without the pattern list Qt would append.
    static QString run(QWidget* owner, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(win::qtNameFilters(request.win16Filter.toUtf8().constData()));
        dialog.setDefaultSuffix(request.defaultExt.startsWith(u'.') ? request.defaultExt.mid(1) : request.defaultExt);
        const QString proposed = toHostText(request.proposedName);
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return toDosText(dialog.selectedFiles().constFirst());
    }
};

Prompter* g_override = nullptr;

}  // namespace

Prompter& prompter() {
    static QtPrompter qtPrompter;
    return g_override ? *g_override : qtPrompter;
}

void setPrompter(Prompter* replacement) {
    g_override = replacement;
}
