// The default-directories dialog on drives D:, E: (and a drive F: that is not ready)
// mapped into the test's tree: loading with the failure flag, the enabling rules,
// confirming and cancelling, the keys, the resize routine and the placement.
#include "support/dialogs_support.h"
#include "support/main_window_support.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/frm_default.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/twips.h"

namespace {

QList<QWidget*> panelControls(const FrmDefault::Panel& p) { return {p.label, p.drive, p.dir, p.path}; }

}  // namespace

class DefaultDialog : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        hostDir(QStringLiteral("d/IN/sub/leaf"));
        hostDir(QStringLiteral("d/OUT"));
        hostDir(QStringLiteral("e/TMP"));
        writeDrives({{'F', host(QStringLiteral("f-not-there"))}});
        window = start();
        IN_DIR = QStringLiteral("D:\\IN");
        OUT_DIR = QStringLiteral("D:\\OUT");
        TMP_DIR = QStringLiteral("E:\\TMP");
        Dir_In_Yuko = true;
        Dir_Out_Yuko = true;
    }
    void TearDown() override {
        window.reset();
        MainWindowTest::TearDown();
    }
    void open(const std::function<void(FrmDefault&)>& steps) {
        ASSERT_TRUE(duringModal([&] { window->dialogs().showDefault(); },
                                [&] { steps(*window->dialogs().defaultDirs()); }));
    }
    std::unique_ptr<FrmMain> window;
};

TEST_F(DefaultDialog, StoredDirectoriesOpenWithSetDisabled) {
    open([](FrmDefault& dlg) {
        EXPECT_EQ(dlg.in().dir->path(), QStringLiteral("D:\\IN"));
        EXPECT_EQ(dlg.out().dir->path(), QStringLiteral("D:\\OUT"));
        EXPECT_EQ(dlg.tmp().dir->path(), QStringLiteral("E:\\TMP"));
        EXPECT_EQ(dlg.tmp().drive->drive(), QStringLiteral("E:"));
        EXPECT_EQ(dlg.in().path->text(), QStringLiteral("D:\\IN\\"));
        EXPECT_TRUE(dlg.in().check->isChecked());
        EXPECT_FALSE(dlg.changed());
        EXPECT_FALSE(dlg.btnOk()->isEnabled());
        EXPECT_EQ(dlg.in().label->text(), QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘ初期値"));
        EXPECT_EQ(dlg.out().label->text(), QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ初期値"));
        EXPECT_EQ(dlg.tmp().label->text(), QStringLiteral("ﾃﾝﾎﾟﾗﾘﾃﾞｨﾚｸﾄﾘ"));
        dlg.btnCancel()->click();
    });
}

TEST_F(DefaultDialog, AnyDriveDirectoryOrCheckBoxChangeEnablesSet) {
    const std::vector<std::pair<const char*, std::function<void(FrmDefault&)>>> changes{
        {"drive", [](FrmDefault& dlg) { EXPECT_TRUE(dlg.tmp().drive->setDrive(QStringLiteral("D:"))); }},
        {"directory", [](FrmDefault& dlg) { EXPECT_TRUE(dlg.in().dir->setPath(QStringLiteral("D:\\IN\\sub"))); }},
        {"check box", [](FrmDefault& dlg) { dlg.out().check->click(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        open([&](FrmDefault& dlg) {
            ASSERT_FALSE(dlg.btnOk()->isEnabled());
            change(dlg);
            EXPECT_TRUE(dlg.changed());
            EXPECT_TRUE(dlg.btnOk()->isEnabled());
            dlg.btnCancel()->click();
        });
    }
    // "ｷｬﾝｾﾙ" after each change wrote nothing.
    EXPECT_EQ(IN_DIR, QStringLiteral("D:\\IN"));
    EXPECT_EQ(TMP_DIR, QStringLiteral("E:\\TMP"));
    EXPECT_TRUE(Dir_Out_Yuko);
}

TEST_F(DefaultDialog, ADriveChangeMovesTheListAndARefusedDriveIsUndone) {
    open([](FrmDefault& dlg) {
        win::DriveListBox* drive = dlg.tmp().drive;
        drive->setDrive(QStringLiteral("D:"));
        EXPECT_EQ(dlg.tmp().dir->path(), QString::fromStdString(dos::currentDir('D')));
        EXPECT_TRUE(dlg.tmp().dir->setPath(QStringLiteral("E:\\TMP")));
        // The user picks F:, which is mapped but not ready.
        const int row = drive->findData(int('F'));
        ASSERT_GE(row, 0);
        drive->setCurrentIndex(row);
        emit drive->activated(row);
        EXPECT_EQ(drive->drive(), QStringLiteral("E:"));
        EXPECT_EQ(dlg.tmp().dir->path(), QStringLiteral("E:\\TMP"));
        dlg.btnCancel()->click();
    });
}

TEST_F(DefaultDialog, RemovedStoredDirectoryShowsTheCurrentOneWithSetEnabled) {
    IN_DIR = QStringLiteral("D:\\GONE");
    const QString current = QString::fromStdString(dos::currentDir());
    open([&](FrmDefault& dlg) {
        EXPECT_EQ(dlg.in().dir->path(), current);
        EXPECT_TRUE(dlg.changed());
        EXPECT_TRUE(dlg.btnOk()->isEnabled());
        dlg.btnOk()->click();
    });
    EXPECT_EQ(IN_DIR, current);
    EXPECT_EQ(OUT_DIR, QStringLiteral("D:\\OUT"));
    EXPECT_EQ(TMP_DIR, QStringLiteral("E:\\TMP"));
}

TEST_F(DefaultDialog, StoredDirectoryOnAMissingDriveFallsBackToo) {
    TMP_DIR = QStringLiteral("F:\\TMP");
    const QString current = QString::fromStdString(dos::currentDir());
    open([&](FrmDefault& dlg) {
        EXPECT_EQ(dlg.tmp().dir->path(), current);
        EXPECT_TRUE(dlg.btnOk()->isEnabled());
        dlg.btnCancel()->click();
    });
    EXPECT_EQ(TMP_DIR, QStringLiteral("F:\\TMP"));
}

TEST_F(DefaultDialog, EmptiedSourceBoxGreysItsPanelAndStillStoresItsDirectory) {
    open([](FrmDefault& dlg) {
        dlg.in().check->click();
        for (QWidget* w : panelControls(dlg.in())) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : panelControls(dlg.out()) + panelControls(dlg.tmp())) EXPECT_TRUE(w->isEnabled());
        dlg.btnOk()->click();
    });
    EXPECT_FALSE(Dir_In_Yuko);
    EXPECT_TRUE(Dir_Out_Yuko);
    EXPECT_EQ(IN_DIR, QStringLiteral("D:\\IN"));
    // The next opening shows the stored flag.
    open([](FrmDefault& dlg) {
        EXPECT_FALSE(dlg.in().check->isChecked());
        EXPECT_FALSE(dlg.in().dir->isEnabled());
        EXPECT_FALSE(dlg.btnOk()->isEnabled());
        dlg.in().check->click();
        for (QWidget* w : panelControls(dlg.in())) EXPECT_TRUE(w->isEnabled());
        dlg.btnCancel()->click();
    });
}

TEST_F(DefaultDialog, PathLineShowsTheDisplayTextWhileTheGlobalKeepsTheListsPath) {
    IN_DIR = QStringLiteral("D:\\IN\\sub");
    open([](FrmDefault& dlg) {
        EXPECT_EQ(dlg.in().path->text(), QStringLiteral("D:\\IN\\SUB\\"));
        dlg.in().check->click();
        dlg.in().check->click();
        dlg.btnOk()->click();
    });
    EXPECT_EQ(IN_DIR, QStringLiteral("D:\\IN\\sub"));
}

TEST_F(DefaultDialog, EnterOpensTheHighlightedEntryAndBackspaceGoesUp) {
    open([](FrmDefault& dlg) {
        win::DirListBox* dir = dlg.in().dir;
        dir->setListIndex(0);
        QTest::keyClick(dir, Qt::Key_Return);
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\IN\\sub"));
        EXPECT_EQ(dlg.in().path->text(), QStringLiteral("D:\\IN\\SUB\\"));
        QTest::keyClick(dir, Qt::Key_Backspace);
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\IN"));
        QTest::keyClick(dir, Qt::Key_Backspace);
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\"));
        // Nothing above the root: the key does nothing.
        QTest::keyClick(dir, Qt::Key_Backspace);
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\"));
        // Enter in a drive list moves the focus to its directory list.
        dlg.out().drive->setFocus();
        QTest::keyClick(dlg.out().drive, Qt::Key_Return);
        EXPECT_EQ(dlg.focusWidget(), dlg.out().dir);
        dlg.btnCancel()->click();
    });
}

TEST_F(DefaultDialog, EscCancelsAndEnterMeansNothing) {
    open([](FrmDefault& dlg) {
        dlg.in().check->click();
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_TRUE(Dir_In_Yuko);
}

TEST_F(DefaultDialog, PanelsTopToBottomAndTheResizeRoutine) {
    open([](FrmDefault& dlg) {
        using win::twipsGeometry;
        const auto geometry = [&](const char* name) { return twipsGeometry(dlg.built().controls.value(QString::fromUtf8(name))); };
        dlg.resizeTwips(6000, 6990);  // whole pixels at 96 dpi
        QCoreApplication::processEvents();
        const int panel = qRound((6990 - 615) / 3.0);
        EXPECT_EQ(geometry("pnlDefaultIn").top(), 0);
        EXPECT_EQ(geometry("pnlDefaultOut").top(), panel);
        EXPECT_EQ(geometry("pnlDefaultTmp").top(), 2 * panel);
        EXPECT_EQ(geometry("pnlDefaultTmp").height(), panel);
        EXPECT_EQ(geometry("pnlDown").top(), 6990 - 615);
        EXPECT_EQ(geometry("dlbDirOut").width(), 6000 - 240);
        EXPECT_EQ(geometry("lblDriveTmp").top(), 50);
        const int label = geometry("lblDriveIn").height();
        const int drive = geometry("dlbDriveIn").height();
        const int dir = panel - 250 - label - drive - geometry("txbDirInPath").height();
        EXPECT_EQ(geometry("dlbDirTmp").top(), 150 + label + drive);
        EXPECT_EQ(geometry("dlbDirTmp").height(), dir);
        EXPECT_EQ(geometry("txbDirOutPath").top(), 200 + label + drive + dir);
        EXPECT_EQ(geometry("btnOk").left(), 6000 - 120 - 1095);
        EXPECT_EQ(geometry("btnCancel").left(), 6000 - 120 - 1095 - 120 - 1095);

        // Too small for any of it: the controls keep their sizes and places.
        QHash<QString, QRect> before;
        for (const char* name : {"dlbDirIn", "txbDirTmpPath", "lblDriveOut", "btnOk", "btnCancel", "cbxDriveIn"})
            before.insert(QString::fromUtf8(name), geometry(name));
        dlg.resizeTwips(150, 300);
        QCoreApplication::processEvents();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(twipsGeometry(dlg.built().controls.value(it.key())), it.value()) << it.key().toStdString();
        dlg.btnCancel()->click();
    });
}

// At the dialog's default size each directory list shows a whole row, not part of one;
// the check boxes paint the designed grey.
TEST_F(DefaultDialog, ListsShowWholeRowsAndCheckBoxesAreGrey) {
    open([](FrmDefault& dlg) {
        for (const char* name : {"dlbDirIn", "dlbDirOut", "dlbDirTmp"}) {
            SCOPED_TRACE(name);
            auto* list = dlg.built().control<win::DirListBox>(QString::fromUtf8(name));
            ASSERT_NE(list, nullptr);
            const int row = list->sizeHintForRow(0);
            ASSERT_GT(row, 0);
            EXPECT_GE(list->viewport()->height(), row);
        }
        for (const char* name : {"cbxDriveIn", "cbxDriveOut"}) {
            SCOPED_TRACE(name);
            const QImage image = dlg.built().controls.value(QString::fromUtf8(name))->grab().toImage();
            EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2), QColor(192, 192, 192));
        }
        dlg.btnCancel()->click();
    });
}

TEST_F(DefaultDialog, PlacementWrittenWhenDestroyedAndRestored) {
    open([](FrmDefault& dlg) {
        dlg.moveTwips(600, 750);
        dlg.resizeTwips(5400, 6300);
        dlg.btnCancel()->click();
    });
    window->dialogs().destroyForClose();
    EXPECT_EQ(storeValue(QStringLiteral("Default_Left")), QStringLiteral("600"));
    EXPECT_EQ(storeValue(QStringLiteral("Default_Top")), QStringLiteral("750"));
    EXPECT_EQ(storeValue(QStringLiteral("Default_Width")), QStringLiteral("5400"));
    EXPECT_EQ(storeValue(QStringLiteral("Default_Height")), QStringLiteral("6300"));
    open([](FrmDefault& dlg) {
        EXPECT_EQ(dlg.twipsClientWidth(), 5400);
        EXPECT_EQ(dlg.twipsClientHeight(), 6300);
        dlg.btnCancel()->click();
    });
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
