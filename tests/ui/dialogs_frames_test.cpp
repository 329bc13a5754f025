// The windows' frames under a window manager: what each window asks for (the Motif
// hints, which name the frame's functions, and a fixed size where the frame is not
// sizable) and what openbox then allows, read from the _NET_WM_ALLOWED_ACTIONS it sets
// on the windows it manages. Only meaningful under a window manager
// (run_under_openbox.sh); offscreen it is skipped.
//
// openbox takes resizing from the hints (and no resizing means no maximising), but it
// keeps minimise on every window it frames: it does not let Motif hints take buttons
// away. So minimise is checked only where it is asked for.
#include "support/dialogs_support.h"
#include "support/main_window_support.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include "ui/dialogs/dialog_set.h"
#include "ui/main/frm_main.h"

namespace {

// The values of an X property of w as xprop prints them ("A, B, C"); empty when unset.
QStringList property(const QWidget& w, const char* name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w.winId()), QString::fromUtf8(name)});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) return {};
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype equals = out.indexOf(u'=');
    if (equals < 0) return {};
    QStringList values;
    for (const QString& value : out.mid(equals + 1).split(u',', Qt::SkipEmptyParts)) values << value.trimmed();
    return values;
}

struct Frame {
    bool asksMinimiseMaximise = false;  // the Motif functions name both
    QStringList allowed;                // which of kSizing openbox allows
};

// The actions of _NET_WM_ALLOWED_ACTIONS that come from the window's hints.
const QStringList kSizing{"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"};

// Once the window manager has framed w and settled: the window's frame as asked for and
// as allowed, and all the allowed actions without their _NET_WM_ACTION_ prefix.
Frame managedFrame(const QWidget& w, QStringList* allActions = nullptr) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.windowHandle()->frameMargins().isNull(); }, 5000))
        << "the window manager never framed the window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !property(w, "_NET_WM_ALLOWED_ACTIONS").isEmpty(); }, 5000))
        << "no _NET_WM_ALLOWED_ACTIONS on the window";
    QTest::qWait(100);  // the window manager's late changes

    QStringList actions;
    for (QString atom : property(w, "_NET_WM_ALLOWED_ACTIONS")) actions << atom.remove(QStringLiteral("_NET_WM_ACTION_"));
    if (allActions) *allActions = actions;
    Frame frame;
    for (const QString& action : kSizing)
        if (actions.contains(action)) frame.allowed << action;
    // flags, functions, decorations, ...: functions count when flag 1 is set.
    constexpr uint kFunctions = 1, kMinimise = 0x08, kMaximise = 0x10;
    const QStringList motif = property(w, "_MOTIF_WM_HINTS");
    EXPECT_GE(motif.size(), 2) << "no Motif hints on the window";
    if (motif.size() >= 2 && (motif[0].toUInt(nullptr, 16) & kFunctions)) {
        const uint functions = motif[1].toUInt(nullptr, 16);
        frame.asksMinimiseMaximise = (functions & kMinimise) && (functions & kMaximise);
    }
    return frame;
}

void PrintTo(const Frame& f, std::ostream* os) {
    *os << "{asks minimise/maximise " << f.asksMinimiseMaximise << ", allows " << f.allowed.join(u' ').toStdString()
        << "}";
}
bool operator==(const Frame& a, const Frame& b) {
    return a.asksMinimiseMaximise == b.asksMinimiseMaximise && a.allowed == b.allowed;
}

}  // namespace

class Frames : public StartedWindowTest {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_WM")) GTEST_SKIP() << "needs a window manager";
        StartedWindowTest::SetUp();
    }
};

TEST_F(Frames, MainWindowIsSizableWithMinimiseAndMaximise) {
    QStringList actions;
    EXPECT_EQ(managedFrame(*window, &actions), (Frame{true, kSizing}));
    EXPECT_TRUE(actions.contains(QStringLiteral("MINIMIZE")));
}

// Option and About have a fixed frame; Default is sizable and Mkdir sizable in width
// only. No dialog asks for minimise or maximise.
TEST_F(Frames, DialogsAskForTheirFramesAndOpenboxHonoursTheSizing) {
    const struct {
        const char* caption;
        void (DialogSet::*show)();
        Frame frame;
    } cases[] = {
        {"Option", &DialogSet::showOption, {false, {}}},
        {"About", &DialogSet::showAbout, {false, {}}},
        {"Mkdir", &DialogSet::showMkdir, {false, kSizing}},
        {"Default", &DialogSet::showDefault, {false, kSizing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_TRUE(duringModal([&] { (window->dialogs().*c.show)(); }, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(managedFrame(*dlg), c.frame); }));
    }
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
