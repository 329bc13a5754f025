// Directory-list files (Open, Save, Save As and their overwrite question) and the log
// panel (Copy to the clipboard, Save with its question and failure message).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "settings/settings.h"
#include "support/main_window_support.h"
#include "tests/platform/support/scratch.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/window_builder.h"

namespace {

const QString kListQuestion = QStringLiteral("ﾌｧｲﾙが存在しています。上書きしてよろしいですか。");
const QString kLogQuestion = QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。");
const QString kLogFailed = QStringLiteral("セーブできませんでした");

class FilesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        hostDir(QStringLiteral("e/ARC"));
        hostDir(QStringLiteral("d/lists"));
        w = start();
    }

    void fillJob() {
        ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\ARC")));
        w->ltbDirListIn()->addItems({QStringLiteral("D:\\ONE"), QStringLiteral("d:\\two"), QStringLiteral("D:\\三")});
        w->Button_Check();
    }

    std::unique_ptr<FrmMain> w;
};

TEST_F(FilesTest, SavedListHasFourCrLfLinesAndReopensInALaterRun) {
    fillJob();
    prompts.fileNames = {QStringLiteral("D:\\lists\\JOB.VLM")};
    w->mnuSave_Click();
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].proposedName, QString());
    EXPECT_EQ(prompts.fileRequests[0].defaultExt, QStringLiteral(".VLM"));
    EXPECT_EQ(prompts.fileRequests[0].win16Filter, QStringLiteral("VelmoraFile(*.VLM)|*.VLM"));
    EXPECT_EQ(List_File, QStringLiteral("D:\\lists\\JOB.VLM"));
    EXPECT_EQ(readHost(QStringLiteral("d/lists/JOB.VLM")),
              QStringLiteral("E:\\ARC\r\nD:\\ONE\r\nd:\\two\r\nD:\\三\r\n").toUtf8());
    EXPECT_TRUE(prompts.questions.isEmpty());
    w->close();
    w.reset();

    List_File.clear();
    auto later = start();
    EXPECT_EQ(later->ltbDirListIn()->count(), 0);
    prompts.fileNames = {QStringLiteral("D:\\lists\\JOB.VLM")};
    later->mnuOpen_Click();
    EXPECT_EQ(later->dlbDirOut()->path(), QStringLiteral("E:\\ARC"));
    EXPECT_EQ(later->dlbDriveOut()->drive(), QStringLiteral("E:"));
    EXPECT_EQ(entries(later->ltbDirListIn()),
              (QStringList{QStringLiteral("D:\\ONE"), QStringLiteral("d:\\two"), QStringLiteral("D:\\三")}));
    EXPECT_TRUE(later->btnOk()->isEnabled());
}

TEST_F(FilesTest, SaveAgainAsksTheHalfWidthQuestionAndNoKeepsTheFile) {
    fillJob();
    hostFile(QStringLiteral("d/lists/OLD.VLM"), "old contents");
    prompts.fileNames = {QStringLiteral("D:\\lists\\OLD.VLM")};
    prompts.answers = {false};
    w->mnuSaveAs_Click();
    EXPECT_EQ(prompts.questions, QStringList{kListQuestion});
    EXPECT_EQ(readHost(QStringLiteral("d/lists/OLD.VLM")), QByteArray("old contents"));
    EXPECT_EQ(List_File, QStringLiteral("D:\\lists\\OLD.VLM"));  // the name is kept

    prompts.answers = {true};
    w->mnuSave_Click();  // a current list file: no dialog, the question again
    EXPECT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.questions, (QStringList{kListQuestion, kListQuestion}));
    EXPECT_TRUE(readHost(QStringLiteral("d/lists/OLD.VLM")).startsWith("E:\\ARC\r\n"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(FilesTest, SaveToAReadOnlyFileFailsSilentlyAndLeavesIt) {
    fillJob();
    hostFile(QStringLiteral("d/lists/RO.VLM"), "keep");
    QFile::setPermissions(host(QStringLiteral("d/lists/RO.VLM")), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    prompts.fileNames = {QStringLiteral("D:\\lists\\RO.VLM")};
    prompts.answers = {true};
    w->mnuSaveAs_Click();
    EXPECT_EQ(readHost(QStringLiteral("d/lists/RO.VLM")), QByteArray("keep"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(FilesTest, CancelledDialogsChangeNothing) {
    fillJob();
    List_File = QStringLiteral("D:\\lists\\CUR.VLM");
    w->mnuSaveAs_Click();
    w->mnuOpen_Click();
    EXPECT_EQ(List_File, QStringLiteral("D:\\lists\\CUR.VLM"));
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[0].proposedName, QStringLiteral("D:\\lists\\CUR.VLM"));
    EXPECT_FALSE(QFile::exists(host(QStringLiteral("d/lists/CUR.VLM"))));
    EXPECT_EQ(w->ltbDirListIn()->count(), 3);
}

TEST_F(FilesTest, OpenReadsEverythingAsWritten) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList jobs;  // after the open; the job list held "KEEP" before
        QString outDir;
    };
    QStringList many;
    QByteArray manyBytes = "E:\\ARC\r\n";
    for (int i = 0; i < 1200; ++i) {
        many.append(QStringLiteral("D:\\SAME"));
        manyBytes += "D:\\SAME\r\n";
    }
    const std::vector<Case> cases{
        {"an extra empty line gives an empty last entry", "E:\\ARC\r\nD:\\A\r\n\r\n", {QStringLiteral("D:\\A"), QString()}, QStringLiteral("E:\\ARC")},
        {"more than 1000 entries and duplicates are all loaded", manyBytes, many, QStringLiteral("E:\\ARC")},
        {"Shift-JIS from the original platform", QByteArray("E:\\ARC\r\nD:\\\x83\x66\x81\x5B\x83\x5E\r\n"), {QStringLiteral("D:\\データ")}, QStringLiteral("E:\\ARC")},
        {"a first line naming no reachable directory changes no entry", "Q:\\NONE\r\nD:\\A\r\n", {QStringLiteral("KEEP")}, QStringLiteral("E:\\")},
        {"an empty file changes nothing", "", {QStringLiteral("KEEP")}, QStringLiteral("E:\\")},
        {"binary garbage changes nothing", QByteArray("\x00\xff\x01\xfe\x80", 5), {QStringLiteral("KEEP")}, QStringLiteral("E:\\")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostFile(QStringLiteral("d/lists/in.vlm"), c.bytes);
        ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\")));
        w->ltbDirListIn()->clear();
        w->ltbDirListIn()->addItem(QStringLiteral("KEEP"));
        prompts.fileNames = {QStringLiteral("D:\\lists\\in.vlm")};
        w->mnuOpen_Click();
        EXPECT_EQ(entries(w->ltbDirListIn()), c.jobs);
        EXPECT_EQ(w->outputDir(), c.outDir);
        EXPECT_EQ(List_File, QStringLiteral("D:\\lists\\in.vlm"));
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// Lines may end in CR alone; entries with "." or ".." name the directory they lead to.
TEST_F(FilesTest, OpenSplitsAtCrAndAppliesDots) {
    hostFile(QStringLiteral("d/lists/cr.vlm"), "E:\\ARC\rD:\\lists\\..\\A\rd:\\keep\r");
    prompts.fileNames = {QStringLiteral("D:\\lists\\cr.vlm")};
    w->mnuOpen_Click();
    EXPECT_EQ(w->outputDir(), QStringLiteral("E:\\ARC"));
    EXPECT_EQ(entries(w->ltbDirListIn()), (QStringList{QStringLiteral("D:\\A"), QStringLiteral("d:\\keep")}));
}

// A FIFO would block the window until some writer came: refused at once, with a word.
TEST_F(FilesTest, OpenRefusesWhatIsNotARegularFileAtOnce) {
    const scratch::Fifo fifo(QFile::encodeName(host(QStringLiteral("d/lists/pipe.VLM"))).toStdString());
    ASSERT_TRUE(fifo.made());
    w->ltbDirListIn()->addItem(QStringLiteral("KEEP"));
    prompts.fileNames = {QStringLiteral("D:\\lists\\pipe.VLM")};
    w->mnuOpen_Click();
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("通常のファイルではないため開けません。")});
    EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{QStringLiteral("KEEP")});
}

TEST_F(FilesTest, HugeListFileIsRefusedWithoutTouchingTheJob) {
    QByteArray huge = "E:\\ARC\r\n";
    huge += QByteArray(5 << 20, 'x');
    hostFile(QStringLiteral("d/lists/huge.VLM"), huge);
    w->ltbDirListIn()->addItem(QStringLiteral("KEEP"));
    prompts.fileNames = {QStringLiteral("D:\\lists\\huge.VLM")};
    w->mnuOpen_Click();
    EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{QStringLiteral("KEEP")});
}

TEST_F(FilesTest, VeryLongLinesAreLoadedAsWritten) {
    const QByteArray line(1 << 20, 'L');
    hostFile(QStringLiteral("d/lists/long.VLM"), "E:\\ARC\r\n" + line + "\r\n" + line + "\r\n");
    prompts.fileNames = {QStringLiteral("D:\\lists\\long.VLM")};
    w->show();
    w->mnuOpen_Click();
    QApplication::processEvents();  // and painted
    ASSERT_EQ(w->ltbDirListIn()->count(), 2);
    EXPECT_EQ(w->ltbDirListIn()->item(1)->text().size(), line.size());
}

// The platform dialogs themselves: the file dialog names the file types as designed and
// asks nothing, so the only question is the tool's own, in a "KORBEL" box.
TEST_F(FilesTest, TheRealSaveDialogLeavesTheOverwriteQuestionToTheTool) {
    fillJob();
    hostFile(QStringLiteral("d/lists/OLD.VLM"), "keep");
    setPrompter(nullptr);
    QStringList fileTypes;
    bool asksNothing = false;
    QStringList boxes;
    QObject* handled = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled)
            return;
        handled = modal;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (!fileTypes.isEmpty()) {  // back after a question of its own: give up
                dialog->reject();
                return;
            }
            const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; types && i < types->count(); ++i)
                fileTypes.append(types->itemText(i));
            asksNothing = dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(host(QStringLiteral("d/lists/OLD")));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.append(box->windowTitle() + u'|' + box->text());
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start(20);
    w->mnuSaveAs_Click();
    poll.stop();

    EXPECT_EQ(fileTypes, QStringList{QStringLiteral("VelmoraFile(*.VLM)")});
    EXPECT_TRUE(asksNothing);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("KORBEL|") + kListQuestion});
    EXPECT_EQ(List_File, QStringLiteral("D:\\lists\\OLD.VLM"));  // the default extension was added
    EXPECT_EQ(readHost(QStringLiteral("d/lists/OLD.VLM")), QByteArray("keep"));
}

// The patterns the dialogs filter by match as on DOS: any letter case, and "*.*" every
// file, also one without an extension.
TEST(FileTypeFilters, MatchAsOnDos) {
    struct Case {
        const char* filter;
        int entry;
        const char* name;
        bool shown;
    };
    const Case cases[] = {
        {"VelmoraFile(*.VLM)|*.VLM", 0, "JOB.VLM", true},
        {"VelmoraFile(*.VLM)|*.VLM", 0, "job.vlm", true},
        {"VelmoraFile(*.VLM)|*.VLM", 0, "job.txt", false},
        {"LogFile(*.LOG)|*.LOG|全てのファイル(*.*)|*.*", 0, "RUN.LOG", true},
        {"LogFile(*.LOG)|*.LOG|全てのファイル(*.*)|*.*", 0, "README", false},
        {"LogFile(*.LOG)|*.LOG|全てのファイル(*.*)|*.*", 1, "README", true},
        {"LogFile(*.LOG)|*.LOG|全てのファイル(*.*)|*.*", 1, "run.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.name);
        const QStringList filters = win::qtNameFilters(c.filter);
        ASSERT_GT(filters.size(), c.entry);
        const QString filter = filters.at(c.entry);
        const qsizetype open = filter.lastIndexOf(u'(');
        const QStringList patterns = filter.mid(open + 1).chopped(1).split(u' ', Qt::SkipEmptyParts);
        EXPECT_EQ(QDir::match(patterns, QString::fromUtf8(c.name)), c.shown);
    }
}

TEST_F(FilesTest, SaveAndSaveAsAreGreyOnAnEmptyJob) {
    EXPECT_FALSE(w->menu("mnuSave")->isEnabled());
    EXPECT_FALSE(w->menu("mnuSaveAs")->isEnabled());
    EXPECT_TRUE(w->menu("mnuOpen")->isEnabled());
    fillJob();
    EXPECT_TRUE(w->menu("mnuSave")->isEnabled());
}

TEST_F(FilesTest, ShortcutsWorkWithTheMenuClosed) {
    fillJob();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->txbDirOutPath()->setFocus();  // a text box would take Ctrl+A for itself
    QTest::keyClick(w->txbDirOutPath(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->ltbDirListIn(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(w->ltbDirListIn(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(prompts.fileRequests.size(), 3u);
}

// ---- The log --------------------------------------------------------------------------

TEST_F(FilesTest, LogCopyPutsEveryLineWithCrLfOrEmptiesTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    w->mnuLogCopy_Click();
    EXPECT_TRUE(clipboard->text().isEmpty());

    w->lstExec()->addItems({QStringLiteral("[ D:\\A ]"), QStringLiteral("全て終了しました")});
    w->mnuLogCopy_Click();
    EXPECT_EQ(clipboard->text(), QStringLiteral("[ D:\\A ]\r\n全て終了しました\r\n"));
}

TEST_F(FilesTest, LogSaveWritesTheLinesAndAsksTheFullWidthQuestion) {
    prompts.fileNames = {QStringLiteral("D:\\lists\\RUN.LOG")};
    w->mnuLogSave_Click();  // an empty log writes nothing
    EXPECT_FALSE(QFile::exists(host(QStringLiteral("d/lists/RUN.LOG"))));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].defaultExt, QStringLiteral(".LOG"));
    EXPECT_EQ(prompts.fileRequests[0].win16Filter, QStringLiteral("LogFile(*.LOG)|*.LOG|全てのファイル(*.*)|*.*"));

    w->lstExec()->addItems({QStringLiteral("[ D:\\A ]"), QStringLiteral("　圧縮中です")});
    prompts.fileNames = {QStringLiteral("D:\\lists\\RUN.LOG")};
    w->mnuLogSave_Click();
    EXPECT_EQ(readHost(QStringLiteral("d/lists/RUN.LOG")), QStringLiteral("[ D:\\A ]\r\n　圧縮中です\r\n").toUtf8());
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(prompts.fileRequests.back().proposedName, QString());  // never the previous name

    prompts.fileNames = {QStringLiteral("D:\\lists\\RUN.LOG")};
    prompts.answers = {false};
    w->lstExec()->addItem(QStringLiteral("more"));
    w->mnuLogSave_Click();
    EXPECT_EQ(prompts.questions, QStringList{kLogQuestion});
    EXPECT_FALSE(readHost(QStringLiteral("d/lists/RUN.LOG")).contains("more"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(FilesTest, LogSaveToAReadOnlyFileReportsTheFailure) {
    w->lstExec()->addItem(QStringLiteral("line"));
    hostFile(QStringLiteral("d/lists/RO.LOG"), "keep");
    QFile::setPermissions(host(QStringLiteral("d/lists/RO.LOG")), QFileDevice::ReadOwner);
    prompts.answers = {true};
    w->Log_Save(QStringLiteral("D:\\lists\\RO.LOG"));
    EXPECT_EQ(prompts.questions, QStringList{kLogQuestion});
    EXPECT_EQ(prompts.messages, QStringList{kLogFailed});
    EXPECT_EQ(readHost(QStringLiteral("d/lists/RO.LOG")), QByteArray("keep"));

    prompts.messages.clear();
    w->Log_Save(QStringLiteral("Q:\\NO\\DRIVE.LOG"));
    EXPECT_EQ(prompts.messages, QStringList{kLogFailed});
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
