// The source and output browsers and the job list: the directory list's numbering,
// add / add all with duplicates and the 1000-entry limit, remove, the copy buttons,
// the drive-change undo, Enter and Backspace.
#include <QAbstractItemView>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "support/main_window_support.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"

namespace {

class JobListTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const char* d : {"d/SRC/alpha", "d/SRC/Beta", "d/SRC/gamma/deep", "d/SRC/.hidden", "d/DATA", "e/OUT"})
            hostDir(QString::fromUtf8(d));
        hostFile(QStringLiteral("d/SRC/file.txt"), "x");
        w = start();
        ASSERT_TRUE(w->dlbDriveIn()->setDrive(QStringLiteral("D:")));
        ASSERT_TRUE(w->dlbDirIn()->setPath(QStringLiteral("d:\\src")));
    }

    void select(QListWidget* list, std::initializer_list<int> rows) {
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }

    std::unique_ptr<FrmMain> w;
};

TEST_F(JobListTest, DirectoryListNumbersTheChainAndTheSubdirectories) {
    win::DirListBox* dir = w->dlbDirIn();
    EXPECT_EQ(dir->path(), QStringLiteral("D:\\SRC"));
    EXPECT_EQ(dir->listCount(), 3);  // the hidden directory and the file are not listed
    EXPECT_EQ(dir->list(-1), QStringLiteral("D:\\SRC"));
    EXPECT_EQ(dir->list(-2), QStringLiteral("D:\\"));
    EXPECT_EQ(dir->list(-3), QString());
    EXPECT_EQ(dir->list(0), QStringLiteral("D:\\SRC\\alpha"));
    EXPECT_EQ(dir->list(1), QStringLiteral("D:\\SRC\\Beta"));
    EXPECT_EQ(dir->list(2), QStringLiteral("D:\\SRC\\gamma"));
    EXPECT_EQ(dir->list(3), QString());
    EXPECT_EQ(dir->listIndex(), -1);
    dir->setListIndex(1);
    EXPECT_EQ(dir->listIndex(), 1);
    ASSERT_TRUE(dir->setPath(QStringLiteral("D:\\SRC\\gamma")));
    EXPECT_EQ(dir->listIndex(), -1);  // after every change of path
    EXPECT_FALSE(dir->setPath(QStringLiteral("D:\\SRC\\missing")));
    EXPECT_EQ(dir->path(), QStringLiteral("D:\\SRC\\gamma"));
    EXPECT_EQ(entries(w->lstDirIn()), QStringList{QStringLiteral("deep")});
}

TEST_F(JobListTest, SubdirectoriesFillLstDirInByName) {
    EXPECT_EQ(entries(w->lstDirIn()),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma")}));
}

TEST_F(JobListTest, AddSelectedAndAllUpperCaseAndDropDuplicates) {
    select(w->lstDirIn(), {1});
    w->btnOneAdd_Click();
    EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{QStringLiteral("D:\\SRC\\BETA")});
    EXPECT_TRUE(w->lstDirIn()->selectedItems().isEmpty());
    EXPECT_TRUE(w->btnOk()->isEnabled());
    EXPECT_TRUE(w->menu("mnuSaveAs")->isEnabled());

    w->ltbDirListIn()->addItem(QStringLiteral("d:\\src\\alpha"));  // as a list file would put it
    w->btnAllAdd_Click();
    EXPECT_EQ(entries(w->ltbDirListIn()),
              (QStringList{QStringLiteral("D:\\SRC\\BETA"), QStringLiteral("d:\\src\\alpha"),
                           QStringLiteral("D:\\SRC\\ALPHA"), QStringLiteral("D:\\SRC\\GAMMA")}));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// Beside a sibling spelt "DATA", the upper-case form of "Data" would name the sibling:
// the entry keeps the spelling that names the directory picked, and so does a parent.
TEST_F(JobListTest, AddKeepsTheSpellingWhereUpperCaseWouldNameAnotherDirectory) {
    for (const char* d : {"d/Pair/Data/in", "d/Pair/DATA", "d/Pair/Solo", "d/Pair/Twin", "d/Pair/twin", "d/PAIR"})
        hostDir(QString::fromUtf8(d));
    ASSERT_TRUE(w->dlbDirIn()->setPath(QStringLiteral("D:\\Pair")));
    ASSERT_EQ(entries(w->lstDirIn()), (QStringList{QStringLiteral("DATA"), QStringLiteral("Data"),
                                                   QStringLiteral("Solo"), QStringLiteral("Twin"),
                                                   QStringLiteral("twin")}));
    w->btnAllAdd_Click();
    const QStringList added = entries(w->ltbDirListIn());
    EXPECT_EQ(added, (QStringList{QStringLiteral("D:\\Pair\\DATA"), QStringLiteral("D:\\Pair\\Data"),
                                  QStringLiteral("D:\\Pair\\SOLO"), QStringLiteral("D:\\Pair\\Twin"),
                                  QStringLiteral("D:\\Pair\\twin")}));
    EXPECT_EQ(w->dlbDirIn()->setPath(added[1]) ? entries(w->lstDirIn()) : QStringList(), QStringList{QStringLiteral("in")});
}

TEST_F(JobListTest, AddAtTheLimitAddsWhatFitsAndComplainsPerRejectedEntry) {
    const QString limit = QStringLiteral("連続で実行できるファイル数は最大１０００までです。");
    for (const char* d : {"d/SRC/delta", "d/SRC/epsilon"})
        hostDir(QString::fromUtf8(d));
    w->dlbDirIn()->setPath(QStringLiteral("D:\\"));
    w->dlbDirIn()->setPath(QStringLiteral("D:\\SRC"));
    ASSERT_EQ(w->lstDirIn()->count(), 5);
    for (int i = 0; i < 998; ++i)
        w->ltbDirListIn()->addItem(QStringLiteral("C:\\J%1").arg(i));
    w->btnAllAdd_Click();
    EXPECT_EQ(w->ltbDirListIn()->count(), 1000);
    EXPECT_EQ(w->ltbDirListIn()->item(998)->text(), QStringLiteral("D:\\SRC\\ALPHA"));
    EXPECT_EQ(w->ltbDirListIn()->item(999)->text(), QStringLiteral("D:\\SRC\\BETA"));
    EXPECT_EQ(prompts.messages, (QStringList{limit, limit, limit}));

    prompts.messages.clear();
    select(w->lstDirIn(), {0});  // already listed: still the limit message
    w->btnOneAdd_Click();
    EXPECT_EQ(prompts.messages, QStringList{limit});
    EXPECT_EQ(w->ltbDirListIn()->count(), 1000);
}

TEST_F(JobListTest, RemoveSelectedAndAll) {
    w->btnAllAdd_Click();
    ASSERT_EQ(w->ltbDirListIn()->count(), 3);
    w->ltbDirListIn()->clearSelection();
    w->btnOneDel_Click();  // nothing selected: nothing changes, the buttons stay enabled
    EXPECT_EQ(w->ltbDirListIn()->count(), 3);
    EXPECT_TRUE(w->button("btnOneDel")->isEnabled());

    select(w->ltbDirListIn(), {0, 2});
    w->btnOneDel_Click();
    EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{QStringLiteral("D:\\SRC\\BETA")});

    select(w->ltbDirListIn(), {0});
    w->btnOneDel_Click();
    EXPECT_EQ(w->ltbDirListIn()->count(), 0);
    for (const char* name : {"btnOneDel", "btnAllDel"})
        EXPECT_FALSE(w->button(name)->isEnabled()) << name;
    EXPECT_FALSE(w->btnOk()->isEnabled());
    EXPECT_FALSE(w->menu("mnuSave")->isEnabled());
    EXPECT_FALSE(w->menu("mnuSaveAs")->isEnabled());

    w->btnAllAdd_Click();
    w->btnAllDel_Click();
    EXPECT_EQ(w->ltbDirListIn()->count(), 0);
    EXPECT_FALSE(w->btnOk()->isEnabled());
}

TEST_F(JobListTest, DirCopyShowsTheEntrysParentEvenUnderADriveRoot) {
    w->ltbDirListIn()->addItem(QStringLiteral("D:\\DATA"));
    w->btnDirCopy_Click();  // no current entry: nothing happens
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("D:\\SRC"));
    w->ltbDirListIn()->setCurrentRow(0);
    w->btnDirCopy_Click();
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("D:\\"));
    EXPECT_TRUE(entries(w->lstDirIn()).contains(QStringLiteral("DATA")));

    w->ltbDirListIn()->addItem(QStringLiteral("E:\\OUT\\X"));
    w->ltbDirListIn()->setCurrentRow(1);
    w->btnDirCopy_Click();
    EXPECT_EQ(w->dlbDriveIn()->drive(), QStringLiteral("E:"));
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("E:\\OUT"));
}

TEST_F(JobListTest, CopyButtonsMoveOneBrowserToTheOther) {
    w->btnDirOutCopy_Click();
    EXPECT_EQ(w->dlbDriveOut()->drive(), QStringLiteral("D:"));
    EXPECT_EQ(w->dlbDirOut()->path(), QStringLiteral("D:\\SRC"));
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("D:\\SRC\\"));

    ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\OUT")));
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("E:\\OUT\\"));
    w->btnDirInCopy_Click();
    EXPECT_EQ(w->dlbDriveIn()->drive(), QStringLiteral("E:"));
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("E:\\OUT"));
    EXPECT_EQ(w->lstDirIn()->count(), 0);
}

TEST_F(JobListTest, OutputDisplayIsUpperCasedWithOneTrailingBackslash) {
    hostDir(QStringLiteral("e/work/ａｂｃ"));
    ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\work\\ａｂｃ")));
    EXPECT_EQ(w->outputDir(), QStringLiteral("E:\\work\\ａｂｃ"));
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("E:\\WORK\\ａｂｃ\\"));
    ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\")));
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("E:\\"));
}

TEST_F(JobListTest, DriveWithoutMediumIsUndone) {
    writeDrives({{'F', host(QStringLiteral("absent"))}});
    w->dlbDriveIn()->refreshDrives();
    w->dlbDriveOut()->refreshDrives();
    const int row = w->dlbDriveIn()->findData(int('F'));
    ASSERT_GE(row, 0);
    w->dlbDriveIn()->setCurrentIndex(row);
    emit w->dlbDriveIn()->activated(row);  // what the user's choice raises
    EXPECT_EQ(w->dlbDriveIn()->drive(), QStringLiteral("D:"));
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("D:\\SRC"));

    ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\OUT")));
    w->lblDirOut()->setText(QStringLiteral("changed"));
    w->dlbDriveOut()->setCurrentIndex(row);
    emit w->dlbDriveOut()->activated(row);
    EXPECT_EQ(w->dlbDriveOut()->drive(), QStringLiteral("E:"));
    EXPECT_EQ(w->dlbDirOut()->path(), QStringLiteral("E:\\OUT"));
    EXPECT_EQ(w->lblDirOut()->text(), QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(JobListTest, DriveChangeShowsThatDrivesCurrentDirectory) {
    w->dlbDriveIn()->setDrive(QStringLiteral("E:"));
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("E:\\"));
    EXPECT_EQ(entries(w->lstDirIn()), QStringList{QStringLiteral("OUT")});
}

TEST_F(JobListTest, EnterAndBackspaceInTheDirectoryLists) {
    for (win::DirListBox* dir : {w->dlbDirIn(), w->dlbDirOut()}) {
        SCOPED_TRACE(dir->objectName().toStdString());
        dir->setPath(QStringLiteral("D:\\SRC"));
        dir->setFocus();
        dir->setListIndex(2);
        QTest::keyClick(dir, Qt::Key_Return);
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\SRC\\gamma"));
        QTest::keyClick(dir, Qt::Key_Backspace);  // the path highlighted: up one level
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\SRC"));
        dir->setListIndex(1);
        QTest::keyClick(dir, Qt::Key_Backspace);  // subdirectory 1: opens subdirectory 0
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\SRC\\alpha"));
        dir->setPath(QStringLiteral("D:\\"));
        QTest::keyClick(dir, Qt::Key_Backspace);  // the root highlighted: nothing above it
        EXPECT_EQ(dir->path(), QStringLiteral("D:\\"));
        dir->setListIndex(-1);
        QTest::keyClick(dir, Qt::Key_Down);  // other keys move the highlight
        EXPECT_EQ(dir->listIndex(), 0);
    }
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("D:\\"));
}

TEST_F(JobListTest, EnterPressesTheFocusedButtonLikeSpace) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        w->ltbDirListIn()->clear();
        select(w->lstDirIn(), {1});
        QPushButton* add = w->button("btnOneAdd");
        add->setFocus();
        QTest::keyClick(add, key);
        EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{QStringLiteral("D:\\SRC\\BETA")});
        QPushButton* removeAll = w->button("btnAllDel");
        removeAll->setFocus();
        QTest::keyClick(removeAll, key);
        EXPECT_EQ(w->ltbDirListIn()->count(), 0);
    }
}

TEST_F(JobListTest, EnterInADriveListMovesTheFocusToItsDirectoryList) {
    for (auto [drive, dir] : {std::pair{w->dlbDriveIn(), w->dlbDirIn()}, std::pair{w->dlbDriveOut(), w->dlbDirOut()}}) {
        drive->setFocus();
        QTest::keyClick(drive, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), dir) << drive->objectName().toStdString();
    }
}

TEST_F(JobListTest, PathCheckListsANewDirectory) {
    w->setOutputDir(QStringLiteral("E:\\OUT"));
    EXPECT_EQ(w->dlbDirOut()->listCount(), 0);
    hostDir(QStringLiteral("d/SRC/zeta"));
    hostDir(QStringLiteral("e/OUT/new"));
    w->Path_Check();
    EXPECT_EQ(w->dlbDirIn()->listCount(), 4);
    EXPECT_EQ(w->dlbDirOut()->list(0), QStringLiteral("E:\\OUT\\new"));
    w->activate();  // returning to the window refills lstDirIn
    EXPECT_EQ(w->lstDirIn()->count(), 4);
}

TEST_F(JobListTest, ReturningFromADialogRefillsAndClearsTheCancelFlag) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->setCancelFlag(true);
    hostDir(QStringLiteral("d/SRC/made"));

    // A message box belongs to the command that showed it: no activation.
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("KORBEL"), QStringLiteral("x"), QMessageBox::Ok,
                        w.get());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.close();
        w->activateWindow();  // what the window manager does when a window closes
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w->windowHandle(); }));
    }
    EXPECT_TRUE(w->cancelFlag());
    EXPECT_EQ(w->lstDirIn()->count(), 3);

    QDialog dialog(w.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    w->Path_Check();  // as the make-directory dialog does after making one
    EXPECT_EQ(w->lstDirIn()->count(), 3);
    dialog.close();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w->windowHandle(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->cancelFlag(); }, 2000));
    EXPECT_EQ(w->lstDirIn()->count(), 4);
}

// Back from the help viewer (the help program), a menu or a drive list's drop-down: the
// window was never left for another window of ours, so nothing is refilled or cleared.
TEST_F(JobListTest, ReturningFromHelpMenusAndDropDownsIsNoActivation) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    hostDir(QStringLiteral("d/SRC/made"));
    w->Path_Check();
    const auto focusIsMain = [&] { return QGuiApplication::focusWindow() == w->windowHandle(); };

    struct Case {
        const char* what;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> close;
    };
    const std::vector<Case> cases{
        {"help viewer",
         [&]() -> QWidget* {
             w->dialogs().showHelpContents(w.get());
             return w->dialogs().helpViewer();
         },
         [](QWidget*) {}},
        {"File menu",
         [&]() -> QWidget* {
             QMenu* menu = w->built().menus.value(QStringLiteral("mnuFile"));
             menu->popup(w->mapToGlobal(QPoint(10, 10)));
             return menu;
         },
         [](QWidget* menu) { menu->close(); }},
        {"drive drop-down",
         [&]() -> QWidget* {
             w->dlbDriveIn()->showPopup();
             return w->dlbDriveIn()->view()->window();
         },
         [&](QWidget*) { w->dlbDriveIn()->hidePopup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->setCancelFlag(true);
        w->lstDirIn()->clearSelection();
        w->lstDirIn()->item(0)->setSelected(true);
        QWidget* other = c.open();
        ASSERT_TRUE(other);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == other->windowHandle(); }));
        c.close(other);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(focusIsMain));
        QTest::qWait(20);
        EXPECT_TRUE(w->cancelFlag());
        EXPECT_EQ(w->lstDirIn()->count(), 3);  // not refilled: the new directory is not listed yet
        EXPECT_EQ(w->lstDirIn()->selectedItems().size(), 1);
    }
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
