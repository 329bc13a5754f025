// The option dialog: loading from the globals on every opening, "設定" enabled only by a
// change, "初期値", confirming and cancelling, and its placement.
#include "support/dialogs_support.h"
#include "support/main_window_support.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>

#include "settings/settings.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/frm_option.h"
#include "ui/main/frm_main.h"

namespace {

struct Options {
    qint16 subDir, hiddn, jibun;
    bool ucase;
};

Options globals() { return {SubDir, Hiddn, Jibun, UCase}; }
void setGlobals(const Options& o) {
    SubDir = o.subDir;
    Hiddn = o.hiddn;
    Jibun = o.jibun;
    UCase = o.ucase;
}
bool operator==(const Options& a, const Options& b) {
    return a.subDir == b.subDir && a.hiddn == b.hiddn && a.jibun == b.jibun && a.ucase == b.ucase;
}
void PrintTo(const Options& o, std::ostream* os) {
    *os << "{SubDir " << o.subDir << ", Hiddn " << o.hiddn << ", Jibun " << o.jibun << ", UCase " << o.ucase << "}";
}

// The opposite of every default, so that loading and resetting both show.
constexpr Options kNonDefault{0, 1, 1, false};
constexpr Options kDefaults{1, 0, 0, true};

}  // namespace

class OptionDialog : public StartedWindowTest {
protected:
    void SetUp() override {
        StartedWindowTest::SetUp();
        setGlobals(kNonDefault);
    }
    // Opens the dialog through the menu command and runs steps while it is up.
    void open(const std::function<void(FrmOption&)>& steps) {
        ASSERT_TRUE(duringModal([&] { window->dialogs().showOption(); },
                                [&] { steps(*window->dialogs().option()); }));
    }
};

TEST_F(OptionDialog, OpensWithTheGlobalsAndSetDisabled) {
    open([](FrmOption& dlg) {
        EXPECT_FALSE(dlg.chkSubDir()->isChecked());
        EXPECT_TRUE(dlg.chkHiddn()->isChecked());
        EXPECT_TRUE(dlg.chkJibun()->isChecked());
        EXPECT_FALSE(dlg.chkUCase()->isChecked());
        // Loading the boxes notified as clicks; the activation still ends unchanged.
        EXPECT_FALSE(dlg.changed());
        EXPECT_FALSE(dlg.btnOk()->isEnabled());
        EXPECT_EQ(dlg.chkSubDir()->text(), QStringLiteral("サブディレクトリも圧縮する"));
        EXPECT_EQ(dlg.chkJibun()->text(), QStringLiteral("圧縮ファイルに現在のディレクトリ名を含む"));
        EXPECT_TRUE(dlg.isModal());
        dlg.btnCancel()->click();
    });
}

TEST_F(OptionDialog, AnyBoxOrInitialValuesEnablesSet) {
    for (const char* name : {"chkSubDir", "chkHiddn", "chkJibun", "chkUCase", "btnInit"}) {
        SCOPED_TRACE(name);
        open([&](FrmOption& dlg) {
            ASSERT_FALSE(dlg.btnOk()->isEnabled());
            if (auto* box = dlg.built().control<QCheckBox>(QString::fromUtf8(name)))
                box->click();
            else
                dlg.btnInit()->click();
            EXPECT_TRUE(dlg.changed());
            EXPECT_TRUE(dlg.btnOk()->isEnabled());
            dlg.btnCancel()->click();
        });
        EXPECT_EQ(globals(), kNonDefault);
    }
}

TEST_F(OptionDialog, InitialValuesThenCancelChangesNothing) {
    open([](FrmOption& dlg) {
        dlg.btnInit()->click();
        EXPECT_TRUE(dlg.chkSubDir()->isChecked());
        EXPECT_TRUE(dlg.chkUCase()->isChecked());
        dlg.btnCancel()->click();
    });
    EXPECT_EQ(globals(), kNonDefault);
    // The same window object shows the old values again.
    FrmOption* first = window->dialogs().option();
    open([&](FrmOption& dlg) {
        EXPECT_EQ(&dlg, first);
        EXPECT_FALSE(dlg.chkSubDir()->isChecked());
        EXPECT_FALSE(dlg.chkUCase()->isChecked());
        EXPECT_FALSE(dlg.btnOk()->isEnabled());
        dlg.btnCancel()->click();
    });
}

TEST_F(OptionDialog, InitialValuesThenSetWritesTheDefaults) {
    open([](FrmOption& dlg) {
        dlg.btnInit()->click();
        dlg.btnOk()->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(globals(), kDefaults);
}

TEST_F(OptionDialog, SetWritesEachBoxUnconvertedAndUCaseConverted) {
    open([](FrmOption& dlg) {
        dlg.chkHiddn()->click();
        dlg.chkUCase()->click();
        dlg.btnOk()->click();
    });
    EXPECT_EQ(globals(), (Options{0, 0, 1, true}));
}

TEST_F(OptionDialog, TickedTwiceStaysChangedAndWritesTheSameValues) {
    open([](FrmOption& dlg) {
        dlg.chkJibun()->click();
        dlg.chkJibun()->click();
        EXPECT_TRUE(dlg.btnOk()->isEnabled());
        dlg.btnOk()->click();
    });
    EXPECT_EQ(globals(), kNonDefault);
}

TEST_F(OptionDialog, ClosingTheFrameDestroysItWritingOnlyItsPosition) {
    open([](FrmOption& dlg) {
        dlg.chkHiddn()->click();
        dlg.moveTwips(1500, 900);
        dlg.close();
    });
    EXPECT_EQ(window->dialogs().option(), nullptr);
    EXPECT_EQ(globals(), kNonDefault);
    EXPECT_EQ(storeValue(QStringLiteral("Option_Left")), QStringLiteral("1500"));
    EXPECT_EQ(storeValue(QStringLiteral("Option_Top")), QStringLiteral("900"));
    EXPECT_EQ(storeValue(QStringLiteral("Hiddn")), QString());
    // Created again at the saved position, loaded from the globals.
    open([](FrmOption& dlg) {
        EXPECT_EQ(dlg.twipsLeft(), 1500);
        EXPECT_EQ(dlg.twipsTop(), 900);
        EXPECT_TRUE(dlg.chkHiddn()->isChecked());
        dlg.btnCancel()->click();
    });
}

// The boxes paint the designed light grey, as the panel around them does.
TEST_F(OptionDialog, CheckBoxesPaintTheDesignedGrey) {
    open([](FrmOption& dlg) {
        for (QCheckBox* box : {dlg.chkSubDir(), dlg.chkHiddn(), dlg.chkJibun(), dlg.chkUCase()}) {
            SCOPED_TRACE(box->objectName().toStdString());
            const QImage image = box->grab().toImage();
            // Right of the caption, where only the background is painted.
            EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() / 2), QColor(192, 192, 192));
        }
        dlg.btnCancel()->click();
    });
}

TEST(OptionConversions, BoolToCheckAndBack) {
    EXPECT_EQ(Bool_To_Check(true), 1);
    EXPECT_EQ(Bool_To_Check(false), 0);
    EXPECT_TRUE(Check_To_Bool(1));
    for (qint16 state : {0, 2, -1}) EXPECT_FALSE(Check_To_Bool(state)) << state;
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
