// The main window's placement across starts and closes: what a close stores is what the
// start read. Runs offscreen (no window manager) and under openbox on Xvfb, where the
// window manager frames the window only after it is shown.
#include <QTest>
#include <QWindow>

#include "support/main_window_support.h"
#include "ui/main/frm_main.h"
#include "ui/windows/twips.h"

namespace {

const QStringList kPlacementKeys{"Main_Left", "Main_Top", "Main_Width", "Main_Height", "Main_WindowState"};

class MainPlacement : public MainWindowTest {
protected:
    std::map<QString, QString> placementInStore() const {
        std::map<QString, QString> keys;
        for (const QString& key : kPlacementKeys)
            keys[key] = storeValue(key);
        return keys;
    }

    // Under a window manager: until the window has been framed and placed in its frame.
    static void waitUntilFramed(FrmMain& w, const QRect& framePixels) {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_WM"))
            return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.windowHandle()->frameMargins().isNull(); }, 5000))
            << "the window manager never framed the window";
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.frameGeometry() == framePixels; }, 2000))
            << "frame " << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
            << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        QTest::qWait(100);  // the window manager's late events change nothing more
    }
};

// Values in whole pixels (15 twips each at 96 dpi), so that the store holds them exactly.
TEST_F(MainPlacement, ThreeStartsAndClosesStoreWhatTheyRead) {
    const std::map<QString, QString> stored{{"Main_Left", "1500"}, {"Main_Top", "900"}, {"Main_Width", "7500"}, {"Main_Height", "6000"}, {"Main_WindowState", "0"}};
    writeStore(stored);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        auto w = start();
        const int dpi = win::logicalDpi(w.get());
        const QRect frame(win::twipsToPixels(1500, dpi), win::twipsToPixels(900, dpi), win::twipsToPixels(7500, dpi),
                          win::twipsToPixels(6000, dpi));
        waitUntilFramed(*w, frame);
        EXPECT_EQ(w->frameGeometry(), frame);
        w->close();
        EXPECT_EQ(placementInStore(), stored);
    }
}

// A window that stays maximised from start to close keeps the normal frame it read.
TEST_F(MainPlacement, MaximisedStartsAndClosesKeepTheNormalFrame) {
    const std::map<QString, QString> stored{{"Main_Left", "1500"}, {"Main_Top", "900"}, {"Main_Width", "7500"}, {"Main_Height", "6000"}, {"Main_WindowState", "2"}};
    writeStore(stored);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        auto w = start();
        EXPECT_TRUE(w->isMaximized());
        if (qEnvironmentVariableIsSet("VELMORA_TEST_WM")) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->windowHandle()->frameMargins().isNull(); }, 5000));
        }
        w->close();
        EXPECT_EQ(placementInStore(), stored);
    }
}

// From an empty store the defaults (100, 100, 5000 x 5000 twips) are stored as the
// nearest whole pixels, and from then on unchanged.
TEST_F(MainPlacement, DefaultPlacementStaysPutFromTheSecondStart) {
    std::map<QString, QString> first;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        auto w = start();
        const int dpi = win::logicalDpi(w.get());
        waitUntilFramed(*w, QRect(win::twipsToPixels(100, dpi), win::twipsToPixels(100, dpi),
                                  win::twipsToPixels(5000, dpi), win::twipsToPixels(5000, dpi)));
        w->close();
        if (cycle == 1)
            first = placementInStore();
        else
            EXPECT_EQ(placementInStore(), first);
    }
    EXPECT_EQ(first.at("Main_Top"), QStringLiteral("105"));
    EXPECT_EQ(first.at("Main_Height"), QStringLiteral("4995"));
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
