// The main window's menu bar: its titles wrap onto rows so that all nine are in sight
// at the default and the designed width; the keys (Alt, F10, arrows, Esc, access keys)
// and F1 on a highlighted title or drop-down item; Esc closes the help viewer. Runs
// offscreen and under openbox on Xvfb.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

#include "support/main_window_support.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/frm_main.h"
#include "ui/windows/twips.h"
#include "ui/windows/wrap_menu_bar.h"

namespace {

const char* const kTitles[] = {"mnuExit", "mnuFont", "mnuFile", "mnuLog", "mnuOption",
                               "mnuDefault", "mnuMkdir", "mnuHelp", "mnuAbout"};

class MenuBarTest : public StartedWindowTest {
protected:
    void SetUp() override {
        StartedWindowTest::SetUp();
        QDir().mkpath(platformDir());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/ui/dialogs/help/KORBEL.HLP"),
                                QDir(platformDir()).filePath(QStringLiteral("KORBEL.HLP"))));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
    }
    win::WrapMenuBar* bar() const { return window->menuBarWidget(); }
    QAction* title(const char* name) const { return window->menu(name); }
    QMenu* menu(const char* name) const { return window->built().menus.value(QString::fromUtf8(name)); }
    // The window's frame this wide, at its height.
    void setFrameWidth(int pixels) {
        const int frame = window->frameGeometry().width() - window->geometry().width();
        window->resize(pixels - frame, window->height());
        QTest::qWait(50);
        QApplication::processEvents();
    }
    HelpViewer* viewer() const { return window->dialogs().helpViewer(); }
};

TEST_F(MenuBarTest, AllNineTitlesInSightAtTheDefaultAndTheDesignedWidth) {
    const int dpi = win::logicalDpi(window.get());
    const int frameWidth = window->frameGeometry().width() - window->geometry().width();
    for (const int width : {win::twipsToPixels(5000, dpi), win::twipsToPixels(6075, dpi) + frameWidth}) {
        SCOPED_TRACE(width);
        setFrameWidth(width);
        QRect previous;
        for (const char* name : kTitles) {
            SCOPED_TRACE(name);
            const QRect r = bar()->titleRect(title(name));
            ASSERT_FALSE(r.isEmpty());
            EXPECT_TRUE(bar()->rect().contains(r));
            // Left to right, then on the next row.
            if (!previous.isNull()) {
                EXPECT_TRUE(r.top() > previous.top() || (r.top() == previous.top() && r.left() > previous.right()));
            }
            previous = r;
        }
        // The client area is what is left below the bar's rows.
        EXPECT_EQ(window->client()->geometry().top(), bar()->geometry().bottom() + 1);
        EXPECT_EQ(window->client()->geometry().bottom(), window->rect().bottom());
    }
    setFrameWidth(win::twipsToPixels(5000, dpi));
    EXPECT_GE(bar()->rowCount(), 2);
    setFrameWidth(1000);
    EXPECT_EQ(bar()->rowCount(), 1);
}

TEST_F(MenuBarTest, AltAndF10HighlightTheFirstTitleAndArrowsCrossTheRows) {
    const int dpi = win::logicalDpi(window.get());
    setFrameWidth(win::twipsToPixels(5000, dpi));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar()->activeAction(), title("mnuExit"));
    EXPECT_TRUE(bar()->hasFocus());
    QTest::keyClick(bar(), Qt::Key_Left);
    EXPECT_EQ(bar()->activeAction(), title("mnuAbout"));
    // From the last title of the first row to the first of the second.
    QAction* firstOfRow2 = nullptr;
    for (const char* name : kTitles)
        if (!firstOfRow2 && bar()->titleRect(title(name)).top() > bar()->titleRect(title("mnuExit")).top())
            firstOfRow2 = title(name);
    ASSERT_NE(firstOfRow2, nullptr);
    QTest::keyClick(bar(), Qt::Key_Right);  // round to Exit
    while (bar()->titleRect(bar()->activeAction()).top() == bar()->titleRect(title("mnuExit")).top())
        QTest::keyClick(bar(), Qt::Key_Right);
    EXPECT_EQ(bar()->activeAction(), firstOfRow2);
    QTest::keyClick(bar(), Qt::Key_Escape);
    EXPECT_EQ(bar()->activeAction(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), focused);

    QTest::keyClick(focused, Qt::Key_F10);
    EXPECT_EQ(bar()->activeAction(), title("mnuExit"));
    QTest::keyClick(bar(), Qt::Key_F10);
    EXPECT_EQ(bar()->activeAction(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), focused);
}

TEST_F(MenuBarTest, DropDownsOpenFromTheKeysAndArrowsMoveToTheNextTitle) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu("mnuFile")->isVisible(); }, 2000));
    EXPECT_EQ(bar()->activeAction(), title("mnuFile"));
    EXPECT_EQ(menu("mnuFile")->activeAction(), window->menu("mnuOpen"));
    QTest::keyClick(menu("mnuFile"), Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu("mnuLog")->isVisible(); }, 2000));
    EXPECT_FALSE(menu("mnuFile")->isVisible());
    EXPECT_EQ(bar()->activeAction(), title("mnuLog"));
    // Right again reaches a title without a drop-down: it is only highlighted.
    QTest::keyClick(menu("mnuLog"), Qt::Key_Right);
    EXPECT_FALSE(menu("mnuLog")->isVisible());
    EXPECT_EQ(bar()->activeAction(), title("mnuOption"));
    QTest::keyClick(bar(), Qt::Key_Left);
    QTest::keyClick(bar(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu("mnuLog")->isVisible(); }, 2000));
    // Esc closes the drop-down back to its highlighted title, Esc again leaves the bar.
    QTest::keyClick(menu("mnuLog"), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu("mnuLog")->isVisible(); }, 2000));
    EXPECT_EQ(bar()->activeAction(), title("mnuLog"));
    QTest::keyClick(bar(), Qt::Key_Escape);
    EXPECT_EQ(bar()->activeAction(), nullptr);
    // An access key alone, while the bar has the keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QTest::keyClick(bar(), Qt::Key_L);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu("mnuLog")->isVisible(); }, 2000));
    menu("mnuLog")->close();
}

// With a drop-down open, the mouse over another title opens that one; a click on the
// open one's own title closes it.
TEST_F(MenuBarTest, TheMouseMovesBetweenDropDowns) {
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->titleRect(title("mnuFile")).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu("mnuFile")->isVisible(); }, 2000));
    const auto onTitle = [&](QWidget* popup, const char* name) {
        return popup->mapFromGlobal(bar()->mapToGlobal(bar()->titleRect(title(name)).center()));
    };
    QTest::mouseMove(menu("mnuFile"), onTitle(menu("mnuFile"), "mnuLog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu("mnuLog")->isVisible(); }, 2000));
    EXPECT_FALSE(menu("mnuFile")->isVisible());
    EXPECT_EQ(bar()->activeAction(), title("mnuLog"));
    QTest::mouseClick(menu("mnuLog"), Qt::LeftButton, {}, onTitle(menu("mnuLog"), "mnuLog"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu("mnuLog")->isVisible(); }, 2000));
    QTest::qWait(50);
    EXPECT_FALSE(menu("mnuLog")->isVisible());
    EXPECT_EQ(bar()->activeAction(), nullptr);
}

TEST_F(MenuBarTest, CommandTitlesActAtOnce) {
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->titleRect(title("mnuHelp")).center());
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->isVisible());
    EXPECT_EQ(viewer()->currentTopic(), 0);
    EXPECT_EQ(bar()->activeAction(), nullptr);
}

// F1 opens the topic of the highlighted title; a drop-down item has no number of its
// own, so it opens the window's. Esc closes the viewer.
TEST_F(MenuBarTest, F1OnATitleOrADropDownItemAndEscInTheViewer) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QTest::keyClick(bar(), Qt::Key_Right);
    QTest::keyClick(bar(), Qt::Key_Right);
    ASSERT_EQ(bar()->activeAction(), title("mnuFile"));
    QTest::keyClick(bar(), Qt::Key_F1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->currentTopic(), 8000);
    QTest::keyClick(viewer()->browser(), Qt::Key_Escape);
    EXPECT_FALSE(viewer() && viewer()->isVisible());

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu("mnuFile")->isVisible(); }, 2000));
    ASSERT_EQ(menu("mnuFile")->activeAction(), window->menu("mnuOpen"));
    QTest::keyClick(menu("mnuFile"), Qt::Key_F1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->currentTopic(), 5000);
    EXPECT_FALSE(menu("mnuFile")->isVisible());
    QTest::keyClick(viewer(), Qt::Key_Escape);
    EXPECT_FALSE(viewer() && viewer()->isVisible());

    // Opened with the mouse, no item is highlighted yet: the title's topic.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->titleRect(title("mnuLog")).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu("mnuLog")->isVisible(); }, 2000));
    EXPECT_EQ(menu("mnuLog")->activeAction(), nullptr);
    QTest::keyClick(menu("mnuLog"), Qt::Key_F1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->currentTopic(), 9000);
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
