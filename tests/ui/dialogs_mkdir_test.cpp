// The make-directory dialog on a drive C: mapped into the test's tree: the name rules and
// their messages, the path made under a directory and under a root, the main window's
// output browser moved to the new directory, the fixed height and the placement.
#include "support/dialogs_support.h"
#include "support/main_window_support.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "engine/dos_text.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/frm_mkdir.h"
#include "ui/dialogs/mkdir_name.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/twips.h"

namespace {
const QString kBackslashMessage = QStringLiteral("ディレクトリ名には￥は使用できません");
const QString kSpaceMessage = QStringLiteral("ディレクトリ名にはスペースは使用できません");
const QString kFailedMessage = QStringLiteral("ﾃﾞｨﾚｸﾄﾘは作成できませんでした。");
}  // namespace

class MkdirDialog : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        hostDir(QStringLiteral("c/data/old"));
        writeDrives({{'C', host(QStringLiteral("c"))}});
        window = start();
    }
    void TearDown() override {
        window.reset();
        MainWindowTest::TearDown();
    }
    void open(const std::function<void(FrmMkdir&)>& steps) {
        ASSERT_TRUE(duringModal([&] { window->dialogs().showMkdir(); },
                                [&] { steps(*window->dialogs().mkdir()); }));
    }
    std::unique_ptr<FrmMain> window;
};

struct NameCase {
    const char* parent;
    QString name;
    QStringList messages;   // in order
    const char* madeHost;   // "" = nothing made
    const char* outputDir;  // the main window's output directory afterwards
    bool staysOpen;
};

TEST_F(MkdirDialog, NamesUnderADirectoryAndUnderARoot) {
    const NameCase cases[] = {
        {"C:\\data", QStringLiteral("ARC"), {}, "c/data/ARC", "C:\\data\\ARC", false},
        {"C:\\", QStringLiteral("ARC"), {}, "c/ARC", "C:\\ARC", false},
        {"C:\\data", QStringLiteral("ARC\\"), {}, "c/data/ARC", "C:\\data\\ARC", false},
        {"C:\\data", QStringLiteral("A\\B"), {kBackslashMessage}, "", "C:\\data", true},
        {"C:\\data", QStringLiteral("A B"), {kSpaceMessage}, "", "C:\\data", true},
        {"C:\\data", QStringLiteral(" "), {kSpaceMessage}, "", "C:\\data", true},
        // Both rules broken: only the backslash is reported.
        {"C:\\data", QStringLiteral("A\\ B"), {kBackslashMessage}, "", "C:\\data", true},
        {"C:\\data", QStringLiteral("Ａ　Ｂ"), {}, "c/data/Ａ　Ｂ", "C:\\data\\Ａ　Ｂ", false},
        // A single backslash passes the rules and names the parent itself.
        {"C:\\data", QStringLiteral("\\"), {kFailedMessage}, "", "C:\\data", false},
        {"C:\\", QStringLiteral("\\"), {kFailedMessage}, "", "C:\\", false},
        {"C:\\data", QStringLiteral("old"), {kFailedMessage}, "", "C:\\data", false},
        // Names the disk refuses: "/" inside a name, and the parent's parent.
        {"C:\\data", QStringLiteral("x/y"), {kFailedMessage}, "", "C:\\data", false},
        {"C:\\data", QStringLiteral(".."), {kFailedMessage}, "", "C:\\data", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.parent + QStringLiteral(" + ").toStdString() + c.name.toStdString());
        ASSERT_TRUE(window->setOutputDir(QString::fromUtf8(c.parent)));
        const QStringList before = QDir(host(QStringLiteral("c"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        prompts.messages.clear();
        open([&](FrmMkdir& dlg) {
            dlg.tbxMkdir()->insert(c.name);  // as typed (keyClicks knows only ASCII)
            ASSERT_EQ(dlg.tbxMkdir()->text(), c.name);
            dlg.btnOk()->click();
            EXPECT_EQ(dlg.isVisible(), c.staysOpen);
            if (c.staysOpen) {
                EXPECT_EQ(dlg.tbxMkdir()->text(), c.name);
                EXPECT_EQ(dlg.focusWidget(), dlg.tbxMkdir());
            }
        });
        EXPECT_EQ(prompts.messages, c.messages);
        EXPECT_EQ(window->outputDir(), QString::fromUtf8(c.outputDir));
        if (*c.madeHost) {
            EXPECT_TRUE(QDir(host(QString::fromUtf8(c.madeHost))).exists());
            QDir(host(QString::fromUtf8(c.madeHost))).removeRecursively();
        }
        EXPECT_EQ(QDir(host(QStringLiteral("c"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    }
}

TEST_F(MkdirDialog, AfterMakingBothDirectoryListsAreRefreshed) {
    ASSERT_TRUE(window->setOutputDir(QStringLiteral("C:\\DATA")));
    ASSERT_TRUE(window->dlbDirIn()->setPath(QStringLiteral("C:\\DATA")));
    open([](FrmMkdir& dlg) {
        QTest::keyClicks(dlg.tbxMkdir(), QStringLiteral("NEW"));
        QTest::keyClick(dlg.tbxMkdir(), Qt::Key_Return);  // Enter clicks "実行"
    });
    EXPECT_EQ(window->outputDir(), QStringLiteral("C:\\data\\NEW"));
    QStringList listed;
    for (int i = 0; i < window->dlbDirIn()->listCount(); ++i) listed << window->dlbDirIn()->list(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("C:\\data\\NEW"), QStringLiteral("C:\\data\\old")}));
}

TEST_F(MkdirDialog, OpensWithTheParentAnEmptyFocusedNameAndRunDisabled) {
    hostDir(QStringLiteral("c/data/sub/deeper/deepest/last"));
    ASSERT_TRUE(window->setOutputDir(QStringLiteral("C:\\data\\sub\\deeper\\deepest\\last")));
    open([](FrmMkdir& dlg) {
        EXPECT_EQ(dlg.parentDir(), QStringLiteral("C:\\DATA\\SUB\\DEEPER\\DEEPEST\\LAST"));
        EXPECT_EQ(dlg.lblMkdirGenDir()->text(), QStringLiteral("C:\\DATA\\...\\DEEPEST\\LAST"));
        EXPECT_EQ(dlg.tbxMkdir()->text(), QString());
        EXPECT_EQ(dlg.focusWidget(), dlg.tbxMkdir());
        EXPECT_FALSE(dlg.btnOk()->isEnabled());
        QTest::keyClick(dlg.tbxMkdir(), Qt::Key_Return);  // nothing to run yet
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClicks(dlg.tbxMkdir(), QStringLiteral("x"));
        EXPECT_TRUE(dlg.btnOk()->isEnabled());
        QTest::keyClick(dlg.tbxMkdir(), Qt::Key_Backspace);
        EXPECT_FALSE(dlg.btnOk()->isEnabled());
        QTest::keyClicks(dlg.tbxMkdir(), QStringLiteral("typed"));
        QTest::keyClick(&dlg, Qt::Key_Escape);  // Esc clicks "ｷｬﾝｾﾙ"
        EXPECT_FALSE(dlg.isVisible());
    });
    // Every opening empties the name again.
    open([](FrmMkdir& dlg) {
        EXPECT_EQ(dlg.tbxMkdir()->text(), QString());
        dlg.btnCancel()->click();
    });
}

// The parent is shown upper-cased, but on a disk that tells "data" from "DATA" the new
// directory goes into the one the output list is in.
TEST_F(MkdirDialog, MakesItUnderTheOutputDirectoryAsSpelledOnDisk) {
    hostDir(QStringLiteral("c/DATA"));
    ASSERT_TRUE(window->setOutputDir(QStringLiteral("C:\\data")));
    open([](FrmMkdir& dlg) {
        EXPECT_EQ(dlg.lblMkdirGenDir()->text(), QStringLiteral("C:\\DATA"));
        dlg.tbxMkdir()->insert(QStringLiteral("NEW"));
        dlg.btnOk()->click();
    });
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(QDir(host(QStringLiteral("c/data/NEW"))).exists());
    EXPECT_FALSE(QDir(host(QStringLiteral("c/DATA/NEW"))).exists());
    EXPECT_EQ(window->outputDir(), QStringLiteral("C:\\data\\NEW"));
}

TEST_F(MkdirDialog, EnterOnTheFocusedCancelButtonMakesNothing) {
    ASSERT_TRUE(window->setOutputDir(QStringLiteral("C:\\data")));
    open([](FrmMkdir& dlg) {
        QTest::keyClicks(dlg.tbxMkdir(), QStringLiteral("NEW"));
        QTest::keyClick(dlg.tbxMkdir(), Qt::Key_Tab);
        ASSERT_EQ(dlg.focusWidget(), dlg.btnCancel());
        QTest::keyClick(dlg.btnCancel(), Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_FALSE(QDir(host(QStringLiteral("c/data/NEW"))).exists());
    EXPECT_EQ(window->outputDir(), QStringLiteral("C:\\data"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MkdirDialog, NameBoxRefusesA256thCharacter) {
    open([](FrmMkdir& dlg) {
        const QString full(255, u'ア');
        dlg.tbxMkdir()->insert(full);
        QTest::keyClicks(dlg.tbxMkdir(), QStringLiteral("z"));
        EXPECT_EQ(dlg.tbxMkdir()->text(), full);
        dlg.btnCancel()->click();
    });
}

TEST_F(MkdirDialog, KeepsItsHeightWhileTheWidthMovesBoxAndButtons) {
    open([](FrmMkdir& dlg) {
        const int height = dlg.twipsClientHeight();
        EXPECT_EQ(height, dlg.loadHeight());
        dlg.resizeTwips(6000, height + 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.twipsClientHeight(), height);
        EXPECT_EQ(dlg.twipsClientWidth(), 6000);
        using win::twipsGeometry;
        EXPECT_EQ(twipsGeometry(dlg.tbxMkdir()).width(), 6000 - 2400 - 120);
        const QRect ok = twipsGeometry(dlg.btnOk());
        const QRect cancel = twipsGeometry(dlg.btnCancel());
        EXPECT_EQ(ok.left(), 6000 - 120 - ok.width());
        EXPECT_EQ(cancel.left(), ok.left() - 120 - cancel.width());
        // The button panel stays docked to the bottom edge.
        EXPECT_EQ(twipsGeometry(dlg.built().controls.value(QStringLiteral("pnlMkdirDown"))).bottom() + 1, height);
        dlg.btnCancel()->click();
    });
}

TEST_F(MkdirDialog, PlacementHasNoHeight) {
    open([](FrmMkdir& dlg) {
        dlg.moveTwips(300, 450);
        dlg.resizeTwips(5100, dlg.loadHeight());
        dlg.btnCancel()->click();
    });
    window->dialogs().destroyForClose();
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Left")), QStringLiteral("300"));
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Top")), QStringLiteral("450"));
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Width")), QStringLiteral("5100"));
    EXPECT_EQ(storeValue(QStringLiteral("Mkdir_Height")), QString());
    open([](FrmMkdir& dlg) {
        EXPECT_EQ(dlg.twipsClientWidth(), 5100);
        EXPECT_EQ(dlg.twipsLeft(), 300);
        dlg.btnCancel()->click();
    });
}

TEST(MkdirNameRules, FullPathJoinsWithOneBackslash) {
    EXPECT_EQ(Mkdir_FullPath(QStringLiteral("C:\\DATA"), QStringLiteral("ARC")), QStringLiteral("C:\\DATA\\ARC"));
    EXPECT_EQ(Mkdir_FullPath(QStringLiteral("C:\\"), QStringLiteral("ARC")), QStringLiteral("C:\\ARC"));
    EXPECT_EQ(Mkdir_FullPath(QStringLiteral("C:\\DATA"), QStringLiteral("NEW\\")), QStringLiteral("C:\\DATA\\NEW"));
    EXPECT_EQ(Mkdir_FullPath(QStringLiteral("C:\\DATA"), QString()), QStringLiteral("C:\\DATA"));
    EXPECT_EQ(Mkdir_NameProblem(QString()), MkdirNameProblem::None);
    // 表 in CP932 bytes ends in 0x5C, which is no separator.
    const QString omote = Dos_ToText("C:\\\x95\x5c");
    EXPECT_EQ(Mkdir_FullPath(omote, QStringLiteral("ARC")), omote + QStringLiteral("\\ARC"));
    EXPECT_EQ(Mkdir_FullPath(omote, QString()), omote);
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
