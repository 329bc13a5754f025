// The menu commands behind DialogSet: creation on first use, the destruction orders of
// Exit and close, the font command, and help at its contents and at a topic (F1).
#include "support/dialogs_support.h"
#include "support/main_window_support.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "settings/settings.h"
#include "ui/dialogs/dialog_font.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/frm_about.h"
#include "ui/dialogs/frm_default.h"
#include "ui/dialogs/frm_mkdir.h"
#include "ui/dialogs/frm_option.h"
#include "ui/dialogs/help_file.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/frm_main.h"

namespace {
const QString kFontMessage = QStringLiteral("メインフォームのフォントは次回より変更します。");
}

class DialogCommands : public StartedWindowTest {
protected:
    DialogSet& set() { return window->dialogs(); }
    void openAndHide(void (DialogSet::*show)()) {
        ASSERT_TRUE(duringModal([&] { (set().*show)(); }, [] { QApplication::activeModalWidget()->hide(); }));
    }
    void openAll() {
        openAndHide(&DialogSet::showOption);
        openAndHide(&DialogSet::showDefault);
        openAndHide(&DialogSet::showMkdir);
        openAndHide(&DialogSet::showAbout);
    }
    bool allAlive() { return set().option() && set().defaultDirs() && set().mkdir() && set().about(); }
    bool noneAlive() { return !set().option() && !set().defaultDirs() && !set().mkdir() && !set().about(); }
    // The placement keys of the dialogs in the order they stand in the store (new keys
    // are appended, so this is the order in which they were written).
    QStringList dialogKeysInStore() const {
        QFile file(QDir(platformDir()).filePath(QStringLiteral("KORBEL.INI")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList keys;
        static const QRegularExpression key(QStringLiteral("^(Option|Default|Mkdir|About)_\\w+(?==)"));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const auto m = key.match(line);
            if (m.hasMatch()) keys << m.captured(0);
        }
        return keys;
    }
    void chooseFontAnswering(const std::optional<QFont>& answer) {
        set().setFontChooser([&](QWidget*, const QFont& initial) {
            offered = initial;
            return answer;
        });
        set().chooseFont();
    }

    QFont offered;
};

TEST_F(DialogCommands, DialogsAreCreatedOnFirstUseAndKeptWhenHidden) {
    EXPECT_TRUE(noneAlive());
    openAndHide(&DialogSet::showOption);
    FrmOption* option = set().option();
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(set().defaultDirs(), nullptr);
    openAndHide(&DialogSet::showOption);
    EXPECT_EQ(set().option(), option);
}

TEST_F(DialogCommands, ExitDestroysInItsOrderAndNeverOpenedDialogsWriteNothing) {
    openAndHide(&DialogSet::showOption);
    openAndHide(&DialogSet::showDefault);
    openAndHide(&DialogSet::showMkdir);
    window->mnuExit_Click();
    EXPECT_TRUE(noneAlive());
    EXPECT_EQ(dialogKeysInStore(),
              (QStringList{"Default_Left", "Default_Top", "Default_Width", "Default_Height", "Option_Left", "Option_Top",
                           "Mkdir_Left", "Mkdir_Top", "Mkdir_Width"}));
    EXPECT_EQ(storeValue(QStringLiteral("About_Left")), QString());
}

TEST_F(DialogCommands, CloseDestroysInItsOrder) {
    openAll();
    window->close();
    EXPECT_TRUE(noneAlive());
    EXPECT_EQ(dialogKeysInStore(),
              (QStringList{"Option_Left", "Option_Top", "Default_Left", "Default_Top", "Default_Width", "Default_Height",
                           "About_Left", "About_Top", "Mkdir_Left", "Mkdir_Top", "Mkdir_Width"}));
}

TEST_F(DialogCommands, FontDialogStartsAtTheGlobals) {
    Font_Name = QStringLiteral("IPAGothic");
    Font_Size = 12;
    Font_Bold = true;
    Font_Italic = false;
    chooseFontAnswering(std::nullopt);
    EXPECT_EQ(offered.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(offered.pointSize(), 12);
    EXPECT_TRUE(offered.bold());
    EXPECT_FALSE(offered.italic());
}

TEST_F(DialogCommands, TheSameFontOrCancelChangesNothing) {
    openAll();
    chooseFontAnswering(Font_FromGlobals(QFont()));
    chooseFontAnswering(std::nullopt);
    EXPECT_TRUE(allAlive());
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(Font_Size, 10);
}

TEST_F(DialogCommands, ANewSizeDestroysTheDialogsAndShowsTheMessageOnce) {
    openAll();
    const QFont mainFont = window->font();
    QFont chosen = Font_FromGlobals(QFont());
    chosen.setPointSize(14);
    chooseFontAnswering(chosen);
    EXPECT_EQ(Font_Size, 14);
    EXPECT_TRUE(noneAlive());
    EXPECT_EQ(prompts.messages, QStringList{kFontMessage});
    EXPECT_EQ(window->font(), mainFont);
    // Each destroyed dialog wrote its placement; the next one takes the new size.
    EXPECT_EQ(dialogKeysInStore().first(), QStringLiteral("Default_Left"));
    ASSERT_TRUE(duringModal([&] { set().showOption(); }, [&] {
        EXPECT_EQ(set().option()->font().pointSize(), 14);
        EXPECT_EQ(set().option()->chkUCase()->font().pointSize(), 14);
        set().option()->btnCancel()->click(); }));
}

TEST_F(DialogCommands, FaceBoldAndItalicEachCountAsAChange) {
    const std::vector<std::pair<const char*, std::function<void(QFont&)>>> changes{
        {"face", [](QFont& f) { f.setFamilies({QStringLiteral("IPAGothic")}); }},
        {"bold", [](QFont& f) { f.setBold(true); }},
        {"italic", [](QFont& f) { f.setItalic(true); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        Font_Name = QStringLiteral("ＭＳ 明朝");
        Font_Bold = Font_Italic = false;
        prompts.messages.clear();
        QFont chosen = Font_FromGlobals(QFont());
        change(chosen);
        chooseFontAnswering(chosen);
        EXPECT_EQ(prompts.messages, QStringList{kFontMessage});
        EXPECT_EQ(Font_Name, chosen.family());
        EXPECT_EQ(Font_Bold, chosen.bold());
        EXPECT_EQ(Font_Italic, chosen.italic());
    }
}

TEST_F(DialogCommands, AFractionalSizeIsStoredRounded) {
    const std::pair<double, qint16> cases[] = {{10.6, 11}, {11.5, 12}, {9.4, 9}, {10.4, 10}};
    for (const auto& [size, stored] : cases) {
        SCOPED_TRACE(size);
        Font_Size = 20;
        QFont chosen = Font_FromGlobals(QFont());
        chosen.setPointSizeF(size);
        chooseFontAnswering(chosen);
        EXPECT_EQ(Font_Size, stored);
    }
}

TEST(FontChoice, OnlyInstalledFacesWithinTheSizeRange) {
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    QFont font(installed);
    for (double size : {double(kFontSizeMin), 10.5, double(kFontSizeMax)}) {
        font.setPointSizeF(size);
        EXPECT_EQ(Font_ChoiceProblem(font), QString()) << size;
    }
    for (double size : {kFontSizeMin - 0.5, kFontSizeMax + 1.0}) {
        font.setPointSizeF(size);
        EXPECT_FALSE(Font_ChoiceProblem(font).isEmpty()) << size;
    }
    QFont missing(QStringLiteral("No Such Face 12345"));
    missing.setPointSize(10);
    EXPECT_FALSE(Font_ChoiceProblem(missing).isEmpty());
}

// The real font dialog: a size outside the range is refused with a message and the
// dialog comes back at that choice; cancelling then gives no font.
TEST_F(DialogCommands, FontDialogAsksAgainForASizeOutOfRange) {
    int shown = 0;
    std::function<void()> answer = [&] {
        auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ++shown;
        if (shown == 1) {
            QFont f = dlg->currentFont();
            f.setPointSize(kFontSizeMax + 8);
            dlg->setCurrentFont(f);
            QTimer::singleShot(0, answer);
            dlg->accept();
        } else {
            EXPECT_EQ(dlg->currentFont().pointSize(), kFontSizeMax + 8);
            dlg->reject();
        }
    };
    QTimer::singleShot(0, answer);
    EXPECT_FALSE(Font_Dialog(window.get(), Font_FromGlobals(QFont())));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains(QString::number(kFontSizeMax))) << prompts.messages[0].toStdString();
}

// Confirming the real dialog as it opens keeps the stored face, although the dialog
// shows the installed face that draws it.
TEST_F(DialogCommands, FontDialogConfirmedUnchangedIsNoChange) {
    openAll();
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->accept();
    });
    set().chooseFont();
    EXPECT_EQ(Font_Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(Font_Size, 10);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(allAlive());
}

// A stored face that is not installed opens the dialog at the face drawn instead;
// confirming that is choosing it, not a refusal of the stored name.
TEST_F(DialogCommands, FontDialogConfirmedAtTheFaceDrawnForAMissingStoredFace) {
    Font_Name = QStringLiteral("No Such Face 12345");
    QString shown;
    int opened = 0;
    // Accepts the first opening; a second one (the choice refused) is cancelled.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        if (++opened > 1) return dlg->reject();
        shown = dlg->currentFont().family();
        dlg->accept();
    });
    answer.start(0);
    set().chooseFont();
    answer.stop();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(Font_Name, shown);
    EXPECT_EQ(prompts.messages, QStringList{kFontMessage});
}

class HelpCommands : public DialogCommands {
protected:
    void installHelp() {
        QDir().mkpath(platformDir());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/ui/dialogs/help/KORBEL.HLP"),
                                QDir(platformDir()).filePath(QStringLiteral("KORBEL.HLP"))));
    }
};

TEST_F(HelpCommands, HelpOpensTheContents) {
    installHelp();
    set().showHelpContents(window.get());
    HelpViewer* viewer = set().helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->currentTopic(), kHelpContentsTopic);
    EXPECT_EQ(viewer->parentWidget(), window.get());
}

TEST_F(HelpCommands, F1InADialogOpensItsTopicBesideTheModalDialog) {
    installHelp();
    const std::pair<void (DialogSet::*)(), int> dialogs[] = {
        {&DialogSet::showOption, 10000}, {&DialogSet::showDefault, 11000}, {&DialogSet::showMkdir, 12000}, {&DialogSet::showAbout, 14000}};
    for (const auto& [show, topic] : dialogs) {
        SCOPED_TRACE(topic);
        ASSERT_TRUE(duringModal([&] { (set().*show)(); }, [&, topic = topic] {
            QWidget* dlg = QApplication::activeModalWidget();
            // Pressed in the control that has the focus, which passes it on.
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_F1);
            HelpViewer* viewer = set().helpViewer();
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->currentTopic(), topic);
            // Owned by the dialog, so the modal dialog does not block it.
            EXPECT_EQ(viewer->parentWidget(), dlg);
            EXPECT_FALSE(QApplication::activeModalWidget() == viewer);
            // Back in the dialog nothing was reloaded: it is still open.
            EXPECT_TRUE(dlg->isVisible());
            dlg->hide();
            EXPECT_TRUE(viewer->isVisible()); }));
    }
}

TEST_F(HelpCommands, HelpOpenedFromADialogOutlivesIt) {
    installHelp();
    ASSERT_TRUE(duringModal([&] { set().showOption(); }, [&] {
        QTest::keyClick(set().option(), Qt::Key_F1);
        set().option()->close(); }));
    EXPECT_EQ(set().option(), nullptr);
    HelpViewer* viewer = set().helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), window.get());
    EXPECT_EQ(viewer->currentTopic(), 10000);
}

TEST_F(HelpCommands, TopicOfTheMainWindowAndTheMissingFileMessage) {
    set().showHelpTopic(window.get(), 5000);
    HelpViewer* viewer = set().helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->currentTopic(), -1);
    EXPECT_TRUE(viewer->browser()->toPlainText().contains(QStringLiteral("ヘルプファイル KORBEL.HLP が見つかりません。")));
    installHelp();
    set().showHelpTopic(window.get(), 5000);
    EXPECT_EQ(set().helpViewer(), viewer);
    EXPECT_EQ(viewer->currentTopic(), 5000);
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }

TEST_F(DialogCommands, ACloseRequestDuringADialogKeepsTheCloseOrder) {
    openAll();
    ASSERT_TRUE(duringModal([&] { set().showMkdir(); }, [&] { window->requestClose(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    EXPECT_TRUE(noneAlive());
    EXPECT_EQ(dialogKeysInStore(),
              (QStringList{"Option_Left", "Option_Top", "Default_Left", "Default_Top", "Default_Width", "Default_Height",
                           "About_Left", "About_Top", "Mkdir_Left", "Mkdir_Top", "Mkdir_Width"}));
}

TEST_F(DialogCommands, AFaceThatIsNotInstalledLeavesTheDialogsDesignedFace) {
    const QString designed = QFontInfo(Font_FromGlobals(QFont())).family();
    Font_Name = QStringLiteral("No Such Face 42");
    openAndHide(&DialogSet::showOption);
    ASSERT_NE(set().option(), nullptr);
    EXPECT_NE(set().option()->font().family(), Font_Name);
    EXPECT_EQ(QFontInfo(set().option()->font()).family(), designed);
}
