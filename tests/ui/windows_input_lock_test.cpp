// The input lock of a window: keys, clicks and shortcuts (a menu item's and the window's
// own) are refused everywhere in the window except by the controls let through, the
// window's own dialogs stay usable, and everything works again once the lock is gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "support/main_window_support.h"
#include "ui/windows/input_lock.h"

namespace {

class InputLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* client = new QWidget(&window);
        auto* layout = new QVBoxLayout(client);
        for (QPushButton* b : {other, passed}) {
            layout->addWidget(b);
            QObject::connect(b, &QPushButton::clicked, [this, b] { ++clicks[b]; });
        }
        layout->addWidget(text);
        window.setCentralWidget(client);
        QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
        open = file->addAction(QStringLiteral("&Open"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        save = new QAction(QStringLiteral("Save"), &window);
        save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        window.addAction(save);
        for (QAction* a : {open, save})
            QObject::connect(a, &QAction::triggered, [this, a] { ++triggers[a]; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // What each kind of input did: true when it reached its handler.
    struct Taken {
        bool otherClicked, otherSpace, passedClicked, passedSpace, menuShortcut, windowShortcut, typed;
    };
    Taken tryEverything() {
        clicks.clear();
        triggers.clear();
        text->clear();
        QTest::mouseClick(other, Qt::LeftButton);
        const bool otherClicked = clicks[other] == 1;
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Space);
        const bool otherSpace = clicks[other] == (otherClicked ? 2 : 1);
        QTest::mouseClick(passed, Qt::LeftButton);
        const bool passedClicked = clicks[passed] == 1;
        passed->setFocus();
        QTest::keyClick(passed, Qt::Key_Space);
        const bool passedSpace = clicks[passed] == (passedClicked ? 2 : 1);
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("ab"));
        QTest::keyClick(text, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        return {otherClicked, otherSpace, passedClicked, passedSpace, triggers[open] == 1, triggers[save] == 1,
                text->text() == QStringLiteral("ab")};
    }

    QMainWindow window;
    QPushButton* other = new QPushButton(QStringLiteral("other"));
    QPushButton* passed = new QPushButton(QStringLiteral("passed"));
    QLineEdit* text = new QLineEdit;
    QAction* open = nullptr;
    QAction* save = nullptr;
    std::map<QObject*, int> clicks;
    std::map<QObject*, int> triggers;
};

TEST_F(InputLockTest, OnlyTheControlsLetThroughTakeInputWhileItLasts) {
    const Taken before = tryEverything();
    EXPECT_TRUE(before.otherClicked && before.otherSpace && before.passedClicked && before.passedSpace &&
                before.menuShortcut && before.windowShortcut && before.typed);

    auto lock = std::make_unique<win::InputLock>(window, QList<QWidget*>{passed});
    const Taken locked = tryEverything();
    EXPECT_FALSE(locked.otherClicked);
    EXPECT_FALSE(locked.otherSpace);
    EXPECT_FALSE(locked.menuShortcut);
    EXPECT_FALSE(locked.windowShortcut);
    EXPECT_FALSE(locked.typed);
    EXPECT_TRUE(locked.passedClicked);
    EXPECT_TRUE(locked.passedSpace);

    lock.reset();
    const Taken after = tryEverything();
    EXPECT_TRUE(after.otherClicked && after.otherSpace && after.menuShortcut && after.windowShortcut && after.typed);
}

TEST_F(InputLockTest, TheWindowsDialogsAndItsOpenDropDownAreItsOwnOrNot) {
    const win::InputLock lock(window, {});
    // A dialog of the window (a message shown during the lock) is answered as usual.
    QDialog dialog(&window);
    auto* answer = new QLineEdit(&dialog);
    dialog.show();
    answer->setFocus();
    QTest::keyClicks(answer, QStringLiteral("yes"));
    EXPECT_EQ(answer->text(), QStringLiteral("yes"));
    dialog.hide();

    // A drop-down menu belongs to the window: its items are refused.
    QMenu* file = window.menuBar()->actions().constFirst()->menu();
    file->popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));
    file->setActiveAction(open);
    QTest::keyClick(file, Qt::Key_Return);
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(open).center());
    EXPECT_EQ(triggers[open], 0);
    file->close();
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
