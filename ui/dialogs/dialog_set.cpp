#include "ui/dialogs/dialog_set.h"

#include "settings/settings.h"
#include "ui/dialogs/dialog_font.h"
#include "ui/dialogs/frm_about.h"
#include "ui/dialogs/frm_default.h"
#include "ui/dialogs/frm_mkdir.h"
#include "ui/dialogs/frm_option.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/windows/prompter.h"

struct DialogSet::Impl {
    Impl(QWidget& owner, MkdirWindow& window) : main(owner), mkdirWindow(window) {}
    QWidget& main;
    MkdirWindow& mkdirWindow;
    QPointer<FrmOption> option;
    QPointer<FrmDefault> defaultDirs;
    QPointer<FrmMkdir> mkdir;
    QPointer<FrmAbout> about;
    QPointer<HelpViewer> help;
    FontChooser chooseFont = Font_Dialog;

    template <class T>
    void destroy(QPointer<T>& dialog) {
        if (!dialog) return;
        // An open help window outlives the dialog it was opened from.
        if (help && help->parentWidget() == dialog.data()) {
            const QRect geometry = help->geometry();
            const bool visible = help->isVisible();
            help->setParent(&main, Qt::Window);
            help->setGeometry(geometry);
            help->setVisible(visible);
        }
        delete dialog.data();  // its destructor writes its placement keys; the pointer clears itself
    }

    // Shows a dialog modally until its buttons hide it. A close of its frame destroys it.
    template <class T>
    void showModal(QPointer<T>& dialog) {
        dialog->exec();
        if (dialog && dialog->closeRequested()) destroy(dialog);
    }
};

DialogSet::DialogSet(QWidget& owner, MkdirWindow& mkdirWindow)
    : QObject(nullptr), d(new Impl(owner, mkdirWindow)) {}

DialogSet::~DialogSet() {
    destroyForClose();
    delete d->help.data();
    delete d;
}

void DialogSet::showOption() {
    if (!d->option) {
        d->option = new FrmOption(&d->main);
        d->option->setHelpRequest([this](QWidget* owner, int id) { showHelpTopic(owner, id); });
    }
    d->showModal(d->option);
}

void DialogSet::showDefault() {
    if (!d->defaultDirs) {
        d->defaultDirs = new FrmDefault(&d->main);
        d->defaultDirs->setHelpRequest([this](QWidget* owner, int id) { showHelpTopic(owner, id); });
    }
    d->showModal(d->defaultDirs);
}

void DialogSet::showMkdir() {
    if (!d->mkdir) {
        d->mkdir = new FrmMkdir(d->mkdirWindow, &d->main);
        d->mkdir->setHelpRequest([this](QWidget* owner, int id) { showHelpTopic(owner, id); });
    }
    d->showModal(d->mkdir);
}

void DialogSet::showAbout() {
    if (!d->about) {
        d->about = new FrmAbout(&d->main);
        d->about->setHelpRequest([this](QWidget* owner, int id) { showHelpTopic(owner, id); });
    }
    d->showModal(d->about);
}

void DialogSet::chooseFont() {
    const std::optional<QFont> chosen = d->chooseFont(&d->main, Font_FromGlobals(QFont()));
    if (!chosen || !Font_DiffersFromGlobals(*chosen)) return;
    Font_StoreGlobals(*chosen);
    // Destroyed so that each takes the new font when it is next created.
    d->destroy(d->defaultDirs);
    d->destroy(d->option);
    d->destroy(d->about);
    d->destroy(d->mkdir);
    prompter().inform(&d->main, QStringLiteral("メインフォームのフォントは次回より変更します。"));
}

void DialogSet::destroyForExit() {
    d->destroy(d->defaultDirs);
    d->destroy(d->option);
    d->destroy(d->about);
    d->destroy(d->mkdir);
}

void DialogSet::destroyForClose() {
    d->destroy(d->option);
    d->destroy(d->defaultDirs);
    d->destroy(d->about);
    d->destroy(d->mkdir);
}

namespace {

HelpViewer* viewerFor(QPointer<HelpViewer>& viewer, QWidget* owner) {
    if (!viewer) {
        viewer = new HelpViewer(owner);
    } else if (viewer->parentWidget() != owner) {
        // A window is usable beside a modal dialog only when that dialog owns it.
        const QRect geometry = viewer->geometry();
        viewer->setParent(owner, Qt::Window);
        viewer->setGeometry(geometry);
    }
    return viewer;
}

void present(HelpViewer* viewer) {
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

}  // namespace

void DialogSet::showHelpContents(QWidget* owner) {
    HelpViewer* viewer = viewerFor(d->help, owner);
    viewer->openContents();
    present(viewer);
}

void DialogSet::showHelpTopic(QWidget* owner, int contextId) {
    HelpViewer* viewer = viewerFor(d->help, owner);
    viewer->openTopic(contextId);
    present(viewer);
}

FrmOption* DialogSet::option() const { return d->option; }
FrmDefault* DialogSet::defaultDirs() const { return d->defaultDirs; }
FrmMkdir* DialogSet::mkdir() const { return d->mkdir; }
FrmAbout* DialogSet::about() const { return d->about; }
HelpViewer* DialogSet::helpViewer() const { return d->help; }

void DialogSet::setFontChooser(FontChooser chooser) { d->chooseFont = chooser ? std::move(chooser) : Font_Dialog; }
