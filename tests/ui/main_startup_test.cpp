// Start-up of the main window (empty and stored settings, the removal switch, the
// command line) and its close, which writes placement and settings.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "settings/settings.h"
#include "support/main_window_support.h"
#include "ui/main/command_line.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/twips.h"

namespace {

class StartupTest : public MainWindowTest {};

TEST_F(StartupTest, EmptyStoreStartsAtTheCurrentDirectoryWithDefaults) {
    auto w = start();
    const QString cwd = cwdDos();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmora for Win16"));
    EXPECT_EQ(w->lblDirIn()->text(), QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘ"));
    EXPECT_EQ(w->lblDirOut()->text(), QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ"));
    EXPECT_EQ(w->dlbDirIn()->path(), cwd);
    EXPECT_EQ(w->dlbDirOut()->path(), cwd);
    EXPECT_EQ(w->dlbDriveIn()->drive(), QStringLiteral("C:"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lstExec()->count(), 0);
    EXPECT_EQ(w->ltbDirListIn()->count(), 0);
    EXPECT_FALSE(w->btnOk()->isEnabled());
    EXPECT_FALSE(w->btnCancel()->isEnabled());
    EXPECT_FALSE(w->menu("mnuSave")->isEnabled());
    EXPECT_TRUE(w->menu("mnuOpen")->isEnabled());
    EXPECT_TRUE(List_File.isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.questions.isEmpty());
    // Placement defaults: 100, 100, 5000 x 5000 twips for the frame.
    const int dpi = win::logicalDpi(w.get());
    EXPECT_EQ(w->frameGeometry().width(), win::twipsToPixels(5000, dpi));
    EXPECT_EQ(w->frameGeometry().height(), win::twipsToPixels(5000, dpi));
}

TEST_F(StartupTest, StoredDirectoriesAndPlacementAreRestored) {
    hostDir(QStringLiteral("d/SRC/Sub1"));
    hostDir(QStringLiteral("e/out"));
    writeStore({{QStringLiteral("IN_DIR"), QStringLiteral("D:\\SRC")},
                {QStringLiteral("OUT_DIR"), QStringLiteral("E:\\OUT")},
                {QStringLiteral("Main_Left"), QStringLiteral("1500")},
                {QStringLiteral("Main_Top"), QStringLiteral("900")},
                {QStringLiteral("Main_Width"), QStringLiteral("9000")},
                {QStringLiteral("Main_Height"), QStringLiteral("7500")}});
    auto w = start();
    EXPECT_EQ(w->dlbDriveIn()->drive(), QStringLiteral("D:"));
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("D:\\SRC"));
    EXPECT_EQ(w->lstDirIn()->count(), 1);
    EXPECT_EQ(w->lstDirIn()->item(0)->text(), QStringLiteral("Sub1"));
    // Found ignoring case, shown as spelled on disk; the display is upper-cased.
    EXPECT_EQ(w->dlbDirOut()->path(), QStringLiteral("E:\\out"));
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("E:\\OUT\\"));
    const int dpi = win::logicalDpi(w.get());
    EXPECT_EQ(w->frameGeometry().width(), win::twipsToPixels(9000, dpi));
    EXPECT_EQ(w->frameGeometry().height(), win::twipsToPixels(7500, dpi));
}

TEST_F(StartupTest, StoredDirectoriesNotInUseGiveTheLastUsedOnes) {
    hostDir(QStringLiteral("d/A"));
    hostDir(QStringLiteral("d/B"));
    writeStore({{QStringLiteral("IN_DIR"), QStringLiteral("D:\\A")},
                {QStringLiteral("Dir_In_Yuko"), QStringLiteral("False")},
                {QStringLiteral("OldDir_In"), QStringLiteral("D:\\B")},
                {QStringLiteral("Main_Width"), QStringLiteral("not a number")}});
    auto w = start();
    EXPECT_EQ(w->dlbDirIn()->path(), QStringLiteral("D:\\B"));
    EXPECT_EQ(w->frameGeometry().width(), win::twipsToPixels(5000, win::logicalDpi(w.get())));
}

TEST_F(StartupTest, RemovedStoredDirectoryFallsBackSilently) {
    writeStore({{QStringLiteral("IN_DIR"), QStringLiteral("D:\\GONE")},
                {QStringLiteral("OUT_DIR"), QStringLiteral("Q:\\NODRIVE")}});
    auto w = start();
    const QString cwd = cwdDos();
    EXPECT_EQ(w->dlbDirIn()->path(), cwd);
    EXPECT_EQ(w->dlbDriveIn()->drive(), QStringLiteral("C:"));
    EXPECT_EQ(w->dlbDirOut()->path(), cwd);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(StartupTest, StoredWindowStateIsRestored) {
    writeStore({{QStringLiteral("Main_WindowState"), QStringLiteral("2")}});
    auto w = start();
    EXPECT_TRUE(w->isMaximized());
    const int dpi = win::logicalDpi(w.get());
    w->close();
    EXPECT_EQ(storeValue(QStringLiteral("Main_WindowState")), QStringLiteral("2"));
    // The normal frame beneath the maximised one is what is stored.
    EXPECT_EQ(storeValue(QStringLiteral("Main_Width")).toFloat(), float(win::pixelsToTwips(win::twipsToPixels(5000, dpi), dpi)));
}

// ---- The removal switch ---------------------------------------------------------------

TEST_F(StartupTest, RemovalSwitchAnsweredYesRemovesTheStore) {
    writeStore({{QStringLiteral("UCase"), QStringLiteral("False")}});
    prompts.answers = {true};
    FrmMain w;
    EXPECT_FALSE(w.load({QStringLiteral("/u")}));
    EXPECT_EQ(prompts.questions, QStringList{QStringLiteral("Velmoraで使用したＩＮＩファイルを削除します")});
    EXPECT_FALSE(storeExists());
    EXPECT_FALSE(w.isVisible());
    w.close();
    EXPECT_FALSE(storeExists());  // no close steps after the switch
}

TEST_F(StartupTest, RemovalSwitchAnsweredNoLeavesTheStore) {
    writeStore({{QStringLiteral("UCase"), QStringLiteral("False")}});
    const QByteArray before = readHost(QStringLiteral("config/velmora/KORBEL.INI"));
    prompts.answers = {false};
    FrmMain w;
    EXPECT_FALSE(w.load({QStringLiteral("/U")}));
    EXPECT_FALSE(w.isVisible());
    w.close();
    EXPECT_EQ(readHost(QStringLiteral("config/velmora/KORBEL.INI")), before);
}

TEST_F(StartupTest, RemovalSwitchFollowedByMoreIsAnOrdinaryCommandLine) {
    hostDir(QStringLiteral("d/DATA"));
    auto w = start({QStringLiteral("/U"), QStringLiteral("D:\\DATA")});
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{QStringLiteral("D:\\DATA")});
}

// ---- The command line -----------------------------------------------------------------

TEST_F(StartupTest, CommandLineCases) {
    hostDir(QStringLiteral("d/ONE"));
    hostDir(QStringLiteral("d/two"));
    hostFile(QStringLiteral("d/other.txt"), "D:\\\r\nD:\\ONE\r\n");
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList jobs;
    };
    const QString oneHost = host(QStringLiteral("d/ONE"));
    const std::vector<Case> cases{
        {"two directories, even equal, in order",
         {QStringLiteral("D:\\ONE"), QStringLiteral("D:\\two"), QStringLiteral("D:\\ONE")},
         {QStringLiteral("D:\\ONE"), QStringLiteral("D:\\two"), QStringLiteral("D:\\ONE")}},
        {"written as typed, not upper-cased", {QStringLiteral("d:\\one")}, {QStringLiteral("d:\\one")}},
        {"a missing path and a file of another type are ignored",
         {QStringLiteral("D:\\MISSING"), QStringLiteral("D:\\other.txt"), QStringLiteral("D:\\two")},
         {QStringLiteral("D:\\two")}},
        {"a double quote anywhere ignores everything",
         {QStringLiteral("D:\\ONE"), QStringLiteral("D:\\two\"")},
         {}},
        {"host paths are taken in their DOS form", {oneHost}, {QStringLiteral("D:\\ONE")}},
        {"empty pieces are skipped", {QString(), QStringLiteral("D:\\ONE")}, {QStringLiteral("D:\\ONE")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = start(c.arguments);
        EXPECT_EQ(entries(w->ltbDirListIn()), c.jobs);
        EXPECT_TRUE(List_File.isEmpty());
        EXPECT_EQ(w->btnOk()->isEnabled(), !c.jobs.isEmpty());
    }
}

TEST_F(StartupTest, CommandLineListFileReplacesTheJobAndMovesTheOutputBrowser) {
    hostDir(QStringLiteral("d/ONE"));
    hostDir(QStringLiteral("e/ARC"));
    hostFile(QStringLiteral("d/job.vlm"), "E:\\ARC\r\nD:\\X\r\nD:\\Y\r\n");
    auto w = start({QStringLiteral("D:\\ONE"), QStringLiteral("D:\\job.vlm"), QStringLiteral("D:\\ONE")});
    EXPECT_EQ(entries(w->ltbDirListIn()), (QStringList{QStringLiteral("D:\\X"), QStringLiteral("D:\\Y")}));
    EXPECT_EQ(w->dlbDirOut()->path(), QStringLiteral("E:\\ARC"));
    EXPECT_EQ(w->dlbDriveOut()->drive(), QStringLiteral("E:"));
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("E:\\ARC\\"));
    EXPECT_EQ(List_File, QStringLiteral("D:\\job.vlm"));
    EXPECT_TRUE(w->btnOk()->isEnabled());
}

TEST_F(StartupTest, UnreadableListFileLeavesAnEmptyJobSilently) {
    hostDir(QStringLiteral("d/ONE"));
    hostFile(QStringLiteral("d/bad.VLM"), "Q:\\NOWHERE\r\nD:\\X\r\n");
    auto w = start({QStringLiteral("D:\\ONE"), QStringLiteral("D:\\bad.VLM")});
    EXPECT_EQ(w->ltbDirListIn()->count(), 0);
    EXPECT_EQ(List_File, QStringLiteral("D:\\bad.VLM"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST(CommandLineParse, EmptiesTheWholeListWhenAListFileIsFound) {
    QStringList jobs{QStringLiteral("C:\\")};
    QString listFile = QStringLiteral("old");
    EXPECT_TRUE(CommandLine_Parse({}, jobs, listFile));
    EXPECT_TRUE(listFile.isEmpty());
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_FALSE(CommandLine_Parse({QStringLiteral("\"")}, jobs, listFile));
    EXPECT_TRUE(jobs.isEmpty());
}

// ---- Close ----------------------------------------------------------------------------

TEST_F(StartupTest, CloseWritesPlacementAndAllSettings) {
    hostDir(QStringLiteral("d/IN"));
    hostDir(QStringLiteral("e/OUT"));
    writeStore({{QStringLiteral("Lzh_Option"), QStringLiteral("a -x")}});
    QRect frame;
    {
        auto w = start();
        w->dlbDriveIn()->setDrive(QStringLiteral("D:"));
        w->dlbDirIn()->setPath(QStringLiteral("D:\\IN"));
        w->setOutputDir(QStringLiteral("E:\\OUT"));
        w->move(30, 45);
        w->resize(500, 400);
        frame = w->frameGeometry();
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    const int dpi = 96;  // the offscreen screen
    EXPECT_EQ(storeValue(QStringLiteral("OldDir_In")), QStringLiteral("D:\\IN"));
    EXPECT_EQ(storeValue(QStringLiteral("OldDir_Out")), QStringLiteral("E:\\OUT"));
    EXPECT_EQ(storeValue(QStringLiteral("Lzh_Option")), QStringLiteral("a -x"));
    EXPECT_EQ(storeValue(QStringLiteral("Font_Name")), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(storeValue(QStringLiteral("SubDir")), QStringLiteral("1"));
    EXPECT_EQ(storeValue(QStringLiteral("Main_WindowState")), QStringLiteral("0"));
    // The frame's position and size, as the store has always held them.
    EXPECT_EQ(storeValue(QStringLiteral("Main_Left")).toFloat(), float(win::pixelsToTwips(frame.x(), dpi)));
    EXPECT_EQ(storeValue(QStringLiteral("Main_Top")).toFloat(), float(win::pixelsToTwips(frame.y(), dpi)));
    EXPECT_EQ(storeValue(QStringLiteral("Main_Width")).toFloat(), float(win::pixelsToTwips(frame.width(), dpi)));
    EXPECT_EQ(storeValue(QStringLiteral("Main_Height")).toFloat(), float(win::pixelsToTwips(frame.height(), dpi)));
    EXPECT_EQ(frame.x(), 30);

    // The next start reads back what the close wrote.
    writeStore({{QStringLiteral("Dir_In_Yuko"), QStringLiteral("False")},
                {QStringLiteral("OldDir_In"), storeValue(QStringLiteral("OldDir_In"))}});
    auto again = start();
    EXPECT_EQ(again->dlbDirIn()->path(), QStringLiteral("D:\\IN"));
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
