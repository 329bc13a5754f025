// The four dialogs as built from their definitions: frames, captions, client sizes, help
// context numbers, button heights, tab order, and Enter and Esc per dialog.
#include "support/dialogs_support.h"
#include "support/main_window_support.h"

#include <QPushButton>
#include <QTest>

#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/frm_about.h"
#include "ui/dialogs/frm_default.h"
#include "ui/dialogs/frm_mkdir.h"
#include "ui/dialogs/frm_option.h"
#include "ui/main/frm_main.h"
#include "ui/windows/twips.h"

namespace {

// Names of the dialog's own controls in the order Tab visits them, from the first.
QStringList tabChain(const DialogWindow& dlg, const QString& first) {
    QStringList names;
    QWidget* start = dlg.built().controls.value(first);
    QWidget* w = start;
    do {
        if (dlg.built().controls.contains(w->objectName()) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            names << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != start);
    return names;
}

}  // namespace

class DialogDefinitions : public StartedWindowTest {};

TEST_F(DialogDefinitions, FramesCaptionsSizesAndHelpContexts) {
    FrmOption option(window.get());
    FrmDefault defaults(window.get());
    FrmMkdir mkdir(*window, window.get());
    FrmAbout about(window.get());
    struct Case {
        DialogWindow* dlg;
        const char* caption;
        int width, height, help;
        bool sizable;
    };
    for (const Case& c : {Case{&option, "Option", 4860, 2190, 10000, false}, Case{&about, "About", 3375, 2175, 14000, false},
                          Case{&defaults, "Default", 5000, 5000, 11000, true},  // the stored-size defaults
                          Case{&mkdir, "Mkdir", 4000, 1575, 12000, true}}) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.dlg->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.dlg->helpContext(), c.help);
        EXPECT_NEAR(c.dlg->twipsClientWidth(), c.width, 15);
        EXPECT_NEAR(c.dlg->twipsClientHeight(), c.height, 15);
        EXPECT_EQ(c.dlg->minimumSize() != c.dlg->maximumSize(), c.sizable);
        EXPECT_FALSE(c.dlg->windowIcon().isNull());
    }
}

TEST_F(DialogDefinitions, OptionButtonsShareATopWithTwoHeights) {
    FrmOption dlg(window.get());
    using win::twipsGeometry;
    EXPECT_EQ(twipsGeometry(dlg.btnInit()).height(), 375);
    EXPECT_EQ(twipsGeometry(dlg.btnCancel()).height(), 360);
    EXPECT_EQ(twipsGeometry(dlg.btnOk()).height(), 360);
    for (QPushButton* b : {dlg.btnInit(), dlg.btnCancel(), dlg.btnOk()}) EXPECT_EQ(twipsGeometry(b).top(), 1680);
}

TEST_F(DialogDefinitions, TabOrders) {
    FrmOption option(window.get());
    option.show();  // with "設定" disabled, which Tab passes over
    EXPECT_EQ(tabChain(option, QStringLiteral("chkSubDir")),
              (QStringList{"chkSubDir", "chkHiddn", "chkJibun", "btnCancel", "btnInit", "chkUCase"}));
    option.btnInit()->click();
    EXPECT_EQ(tabChain(option, QStringLiteral("chkSubDir")),
              (QStringList{"chkSubDir", "chkHiddn", "chkJibun", "btnOk", "btnCancel", "btnInit", "chkUCase"}));

    FrmDefault defaults(window.get());
    EXPECT_EQ(tabChain(defaults, QStringLiteral("dlbDriveIn")),
              (QStringList{"dlbDriveIn", "dlbDirIn", "dlbDriveOut", "dlbDirOut", "dlbDriveTmp", "dlbDirTmp", "btnOk",
                           "btnCancel", "txbDirInPath", "txbDirOutPath", "txbDirTmpPath", "cbxDriveIn", "cbxDriveOut"}));

    FrmMkdir mkdir(*window, window.get());
    EXPECT_EQ(tabChain(mkdir, QStringLiteral("tbxMkdir")), (QStringList{"tbxMkdir", "btnCancel", "btnOk"}));

    FrmAbout about(window.get());
    EXPECT_EQ(tabChain(about, QStringLiteral("btnOk")), QStringList{"btnOk"});
}

TEST_F(DialogDefinitions, OptionHasNeitherEnterNorEsc) {
    ASSERT_TRUE(duringModal([&] { window->dialogs().showOption(); }, [&] {
        FrmOption& dlg = *window->dialogs().option();
        dlg.chkHiddn()->click();
        QTest::keyClick(&dlg, Qt::Key_Return);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible());
        dlg.btnCancel()->click(); }));
}

// Enter on a focused button clicks that button, as a button with the focus does on the
// original platform; elsewhere Enter goes to the dialog's default button, if any.
TEST_F(DialogDefinitions, EnterOnAFocusedButtonClicksThatButton) {
    const std::pair<const char*, void (DialogSet::*)()> dialogs[] = {
        {"Option", &DialogSet::showOption}, {"Default", &DialogSet::showDefault}, {"Mkdir", &DialogSet::showMkdir}};
    for (const auto& [caption, show] : dialogs) {
        SCOPED_TRACE(caption);
        bool cancelled = false;
        ASSERT_TRUE(duringModal([&, show = show] { (window->dialogs().*show)(); }, [&] {
            auto* dlg = qobject_cast<DialogWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            auto* cancel = dlg->control<QPushButton>("btnCancel");
            QObject::connect(cancel, &QPushButton::clicked, [&] { cancelled = true; });
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Return);
            EXPECT_FALSE(dlg->isVisible()); }));
        EXPECT_TRUE(cancelled);
    }
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
