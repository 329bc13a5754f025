// frmMain: the batch run from btnOk, and the window as the engine sees it.
#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "ui/main/frm_main.h"
#include "ui/windows/input_lock.h"
#include "ui/windows/panel_3d.h"
#include "ui/windows/prompter.h"

void FrmMain::btnOk_Click() {
    if (ltbDirListIn()->count() == 0)
        return;
    running_ = true;
    runProgress_->setRange(0, 1000);
    runProgress_->setValue(0);
    runProgress_->setFormat(QStringLiteral("0 / %1").arg(ltbDirListIn()->count()));
    placeRunProgress();
    runProgress_->show();
    Batch_Run(*this);
    runProgress_->hide();
    running_ = false;
    if (closeAfterRun_) {
        // Closed from the event loop, not from inside the click that started the run.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void FrmMain::btnCancel_Click() {
    cancelFlag_ = true;
}

JobList& FrmMain::jobList() { return *jobList_; }
LogList& FrmMain::log() { return *log_; }

void FrmMain::clearDirInSelection() { lstDirIn()->clearSelection(); }

// The controls are disabled, so that the window shows it is locked; the input lock
// refuses the user's input to everything else, so that no handler needs a guard of its own.
void FrmMain::lockWindow() {
    runLock_ = std::make_unique<win::InputLock>(*this, QList<QWidget*>{btnCancel()});
    btnOk()->setEnabled(false);
    pnlMainLeft()->setEnabled(false);
    pnlMainRight()->setEnabled(false);
    setMenusEnabled(false);
    btnCancel()->setEnabled(true);
}

void FrmMain::unlockWindow() {
    btnCancel()->setEnabled(false);
    pnlMainLeft()->setEnabled(true);
    pnlMainRight()->setEnabled(true);
    setMenusEnabled(true);
    runLock_.reset();
}

void FrmMain::processEvents() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

// Directories done of all as text, the current archive's progress as the bar.
void FrmMain::progress(const BatchProgress& p) {
    runProgress_->setFormat(QStringLiteral("%1 / %2").arg(p.dirIndex).arg(p.dirCount));
    const int permille = p.bytesTotal ? static_cast<int>(p.bytesDone * 1000 / p.bytesTotal) : 0;
    runProgress_->setValue(std::clamp(permille, 0, 1000));
}

void FrmMain::inform(const QString& text) {
    prompter().inform(this, text);
}
