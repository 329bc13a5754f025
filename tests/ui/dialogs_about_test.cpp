// The About box: its texts with and without the archiver library, VerMake, Enter, and a
// placement without a size.
#include "support/dialogs_support.h"
#include "support/main_window_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "settings/settings.h"
#include "ui/dialogs/dialog_set.h"
#include "ui/dialogs/frm_about.h"
#include "ui/main/frm_main.h"

class AboutDialog : public StartedWindowTest {
protected:
    void open(const std::function<void(FrmAbout&)>& steps) {
        ASSERT_TRUE(duringModal([&] { window->dialogs().showAbout(); },
                                [&] { steps(*window->dialogs().about()); }));
    }
};

TEST_F(AboutDialog, LinesWithTheLibraryFoundAndMissing) {
    struct Case {
        bool found;
        qint16 version;
        const char* line;
    };
    for (const Case& c : {Case{true, 113, "UNLHA.DLL Ver.1.13"}, Case{false, 113, ""}}) {
        SCOPED_TRACE(c.found);
        Unlha_Found = c.found;
        Unlha_Version = c.version;
        open([&](FrmAbout& dlg) {
            EXPECT_EQ(dlg.label("lblVer")->text(), QString::fromUtf8(c.line));
            EXPECT_EQ(dlg.label("lblAboutVersion")->text(), QStringLiteral("Ver.1.09"));
            EXPECT_EQ(dlg.label("lblAboutProgName")->text(), QStringLiteral("Velmora for Win16"));
            EXPECT_EQ(dlg.label("lblName")->text(), QStringLiteral("ディレクトリ連続圧縮ﾌﾟﾛｸﾞﾗﾑ"));
            EXPECT_FALSE(dlg.label("lblAboutName")->text().isEmpty());
            EXPECT_EQ(dlg.focusWidget(), dlg.btnOk());
            QTest::keyClick(&dlg, Qt::Key_Return);  // Enter clicks "ＯＫ"
            EXPECT_FALSE(dlg.isVisible());
        });
        // The texts are made at creation only.
        window->dialogs().destroyForClose();
    }
}

TEST_F(AboutDialog, EscDoesNothingSpecial) {
    open([](FrmAbout& dlg) {
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible());
        dlg.btnOk()->click();
    });
}

TEST_F(AboutDialog, PlacementIsThePositionOnly) {
    open([](FrmAbout& dlg) {
        dlg.moveTwips(1200, 1350);
        dlg.btnOk()->click();
    });
    window->dialogs().destroyForClose();
    EXPECT_EQ(storeValue(QStringLiteral("About_Left")), QStringLiteral("1200"));
    EXPECT_EQ(storeValue(QStringLiteral("About_Top")), QStringLiteral("1350"));
    EXPECT_EQ(storeValue(QStringLiteral("About_Width")), QString());
    open([](FrmAbout& dlg) {
        EXPECT_EQ(dlg.twipsLeft(), 1200);
        EXPECT_EQ(dlg.twipsClientWidth(), 3375);
        dlg.btnOk()->click();
    });
}

TEST(AboutVersion, VerMakeHasTwoDecimals) {
    const std::pair<qint16, const char*> cases[] = {{113, "1.13"}, {100, "1.00"}, {200, "2.00"}, {5, "0.05"}, {0, "0.00"}, {1234, "12.34"}};
    for (const auto& [version, text] : cases) EXPECT_EQ(VerMake(version), QString::fromUtf8(text)) << version;
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
