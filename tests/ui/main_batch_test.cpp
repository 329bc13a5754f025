// A batch run started from the window with the real archiver library: real directories
// archived, exactly the failed entries left, the window locked and unlocked, the cancel
// button and a close request during the run, and the lock that leaves nothing but the cancel
// button to the user while the run goes on.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "settings/settings.h"
#include "support/main_window_support.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/main/frm_main.h"
#include "ui/windows/panel_3d.h"

namespace {

class BatchTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (!QFile::exists(QStringLiteral(VELMORA_SYSTEM_DIR "/UNLHA.DLL")))
            GTEST_SKIP() << "UNLHA.DLL is not built in " VELMORA_SYSTEM_DIR;
        for (const char* name : {"A", "B", "C"}) {
            hostDir(QStringLiteral("d/SRC/%1/sub").arg(QString::fromUtf8(name)));
            hostFile(QStringLiteral("d/SRC/%1/readme.txt").arg(QString::fromUtf8(name)),
                     QByteArray("contents of ").append(name).repeated(50));
            hostFile(QStringLiteral("d/SRC/%1/sub/inner.dat").arg(QString::fromUtf8(name)), QByteArray(4000, name[0]));
        }
        hostDir(QStringLiteral("e/ARC"));
        w = start();
        ASSERT_TRUE(Unlha_Found);
        ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\ARC")));
        w->ltbDirListIn()->addItems({QStringLiteral("D:\\SRC\\A"), QStringLiteral("D:\\SRC\\B"), QStringLiteral("D:\\SRC\\C")});
        w->Button_Check();
    }

    // Names in an archive, by an independent reader.
    QStringList archiveNames(const QString& relative) {
        QProcess tar;
        tar.start(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), host(relative)});
        tar.waitForFinished(30000);
        EXPECT_EQ(tar.exitCode(), 0) << relative.toStdString();
        return QString::fromUtf8(tar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<FrmMain> w;
};

TEST_F(BatchTest, RunArchivesTheDirectoriesAndLeavesExactlyTheFailedEntry) {
    QDir(host(QStringLiteral("d/SRC/B"))).removeRecursively();
    bool lockedDuringRun = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (w->isRunning())
            lockedDuringRun = !w->pnlMainLeft()->isEnabled() && !w->pnlMainRight()->isEnabled() &&
                              !w->btnOk()->isEnabled() && w->btnCancel()->isEnabled() &&
                              !w->menu("mnuFile")->isEnabled() && w->runProgress()->isVisible();
    });
    probe.start(0);
    w->btnOk_Click();
    probe.stop();

    EXPECT_TRUE(lockedDuringRun);
    EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{QStringLiteral("D:\\SRC\\B")});
    EXPECT_TRUE(w->ltbDirListIn()->selectedItems().isEmpty());
    ASSERT_GE(w->lstExec()->count(), 8);
    EXPECT_EQ(w->lstExec()->item(0)->text(), QStringLiteral("[ D:\\SRC\\A ]"));
    EXPECT_EQ(w->lstExec()->item(1)->text(), QStringLiteral("　圧縮中です"));
    EXPECT_TRUE(entries(w->lstExec()).contains(QStringLiteral("　圧縮しません")));
    EXPECT_EQ(w->lstExec()->item(w->lstExec()->count() - 1)->text(), QStringLiteral("全て終了しました"));
    EXPECT_EQ(w->lstExec()->currentRow(), w->lstExec()->count() - 1);

    const QStringList a = archiveNames(QStringLiteral("e/ARC/A.LZH"));
    EXPECT_TRUE(a.contains(QStringLiteral("readme.txt"))) << a.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(host(QStringLiteral("e/ARC/B.LZH"))));
    EXPECT_TRUE(archiveNames(QStringLiteral("e/ARC/C.LZH")).contains(QStringLiteral("readme.txt")));

    // Unlocked again; the list still has an entry, so the start button is back.
    EXPECT_TRUE(w->pnlMainLeft()->isEnabled());
    EXPECT_TRUE(w->pnlMainRight()->isEnabled());
    EXPECT_TRUE(w->menu("mnuFile")->isEnabled());
    EXPECT_TRUE(w->btnOk()->isEnabled());
    EXPECT_FALSE(w->btnCancel()->isEnabled());
    EXPECT_FALSE(w->runProgress()->isVisible());
    EXPECT_FALSE(w->cancelFlag());
}

TEST_F(BatchTest, CancelIsSeenBeforeTheNextDirectory) {
    QTimer::singleShot(0, w.get(), [this] { w->btnCancel()->click(); });
    w->btnOk_Click();
    EXPECT_EQ(w->lstExec()->item(w->lstExec()->count() - 1)->text(), QStringLiteral("中断しました"));
    EXPECT_EQ(w->ltbDirListIn()->count(), 3);
    EXPECT_FALSE(w->cancelFlag());
    EXPECT_FALSE(QFile::exists(host(QStringLiteral("e/ARC/A.LZH"))));
}

// The lock does not rest on the disabled controls: with the left panel and the menus
// enabled again (as a control a new handler forgot to disable), clicks, keys and menu
// shortcuts are still refused, and a real click on 圧縮中断 still cancels.
TEST_F(BatchTest, DuringARunOnlyTheCancelButtonTakesInput) {
    w->activateWindow();  // shortcuts reach the active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    bool tried = false;
    int entriesAfterDeleteAll = -1;
    bool helpOpened = false;
    std::size_t fileDialogs = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (tried || !w->isRunning())
            return;
        tried = true;
        w->pnlMainLeft()->setEnabled(true);
        for (const char* name : {"mnuFile", "mnuLog", "mnuExit"})
            w->menu(name)->setEnabled(true);
        QTest::mouseClick(w->button("btnAllDel"), Qt::LeftButton);
        entriesAfterDeleteAll = w->ltbDirListIn()->count();
        w->ltbDirListIn()->setFocus();
        QTest::keyClick(w->ltbDirListIn(), Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(w->ltbDirListIn(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(w->ltbDirListIn(), Qt::Key_F1);
        helpOpened = w->dialogs().helpViewer() != nullptr;
        fileDialogs = prompts.fileRequests.size();
        QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
    });
    probe.start(0);
    w->btnOk_Click();
    probe.stop();

    ASSERT_TRUE(tried);
    EXPECT_EQ(entriesAfterDeleteAll, 3);
    EXPECT_EQ(fileDialogs, 0u);
    EXPECT_FALSE(helpOpened);
    EXPECT_EQ(w->lstExec()->item(w->lstExec()->count() - 1)->text(), QStringLiteral("中断しました"));
    // Unlocked: the same click is taken again.
    QTest::mouseClick(w->button("btnAllDel"), Qt::LeftButton);
    EXPECT_EQ(w->ltbDirListIn()->count(), 0);
}

TEST_F(BatchTest, CloseDuringARunCancelsThenClosesAndSaves) {
    QTimer::singleShot(0, w.get(), [this] { w->close(); });
    w->btnOk_Click();
    EXPECT_TRUE(w->isVisible());  // still open right after the run returns
    EXPECT_EQ(w->lstExec()->item(w->lstExec()->count() - 1)->text(), QStringLiteral("中断しました"));
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(storeValue(QStringLiteral("OldDir_Out")), QStringLiteral("E:\\ARC"));
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
