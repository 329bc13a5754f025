// The main window's definition as built, and its layout routine at the designed size,
// at tiny sizes and at size zero; the Tab order.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include "support/main_window_support.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/frm_main_def.h"
#include "ui/windows/twips.h"
#include "ui/windows/window_builder.h"

namespace {

QRect twips(const FrmMain& w, const char* name) {
    return win::twipsGeometry(w.built().controls.value(QString::fromUtf8(name)));
}

class LayoutTest : public MainWindowTest {};

TEST_F(LayoutTest, DesignedPanelsTileTheClientArea) {
    QMainWindow window;
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    const win::BuiltWindow built = win::buildWindow(win::frmMainDef(), client, window.menuBar());
    const auto at = [&](const char* name) { return win::twipsGeometry(built.controls.value(QString::fromUtf8(name))); };
    EXPECT_EQ(at("pnlMainDown"), QRect(0, 0, 6075, 630));
    EXPECT_EQ(at("pnlMainLeft"), QRect(0, 630, 3030, 4545));
    EXPECT_EQ(at("pnlMainRight"), QRect(3030, 630, 3030, 4545));
    // The copy buttons in the top corners of the panels; btnDirCopy on the button row.
    EXPECT_EQ(at("btnDirOutCopy"), QRect(2520, 10, 375, 255));
    EXPECT_EQ(at("btnDirInCopy"), QRect(120, 10, 375, 255));
    EXPECT_EQ(at("btnDirCopy").top(), at("btnOneAdd").top());
    EXPECT_EQ(built.controls.value(QStringLiteral("btnDirOutCopy"))->parentWidget(),
              built.controls.value(QStringLiteral("pnlMainLeft")));
    EXPECT_FALSE(built.controls.value(QStringLiteral("btnCancel"))->isEnabled());
    // Pixels follow the twips at the screen's DPI.
    const int dpi = win::logicalDpi(client);
    EXPECT_EQ(built.controls.value(QStringLiteral("pnlMainLeft"))->width(), win::twipsToPixels(3030, dpi));

    QStringList menus;
    for (QAction* a : window.menuBar()->actions())
        menus.append(a->text());
    EXPECT_EQ(menus, (QStringList{"E(&x)it", "Fon(&t)", "(&F)ile", "(&L)og", "(&O)ption", "(&D)efault", "M(&k)dir",
                                  "(&H)elp", "(&A)bout"}));
    EXPECT_EQ(built.action(QStringLiteral("mnuSaveAs"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_EQ(built.action(QStringLiteral("mnuLog"))->data().toInt(), 9000);
}

TEST_F(LayoutTest, DesignedSizeLaysOutBothColumns) {
    auto w = start();
    setClientTwips(*w, 6075, 5175);
    const int hL = twips(*w, "lblDirIn").height();
    const int hD = twips(*w, "dlbDriveIn").height();
    const int hB = twips(*w, "btnAllDel").height();
    const int list = qRound((4545 - 350 - hL - hD - hB) / 3.0);
    EXPECT_EQ(twips(*w, "pnlMainDown"), QRect(0, 0, 6075, 630));
    EXPECT_EQ(twips(*w, "pnlMainLeft"), QRect(0, 630, 3037, 4545));
    EXPECT_EQ(twips(*w, "pnlMainRight"), QRect(3037, 630, 3037, 4545));
    EXPECT_EQ(twips(*w, "lstDirIn").width(), 2797);
    EXPECT_EQ(twips(*w, "lstExec").width(), 2797);
    EXPECT_EQ(twips(*w, "btnDirOutCopy").left(), 3037 - 120 - 375);
    EXPECT_EQ(twips(*w, "btnDirCopy").left(), 3037 - 120 - 375);
    EXPECT_EQ(twips(*w, "dlbDirIn"), QRect(120, 150 + hL + hD, 2797, list));
    EXPECT_EQ(twips(*w, "lstDirIn").top(), 200 + hL + hD + list);
    EXPECT_EQ(twips(*w, "btnOneAdd").top(), 250 + hL + hD + 2 * list);
    EXPECT_EQ(twips(*w, "ltbDirListIn").top(), 300 + hL + hD + 2 * list + hB);
    const QRect jobs = twips(*w, "ltbDirListIn");
    EXPECT_EQ(jobs.top() + jobs.height(), 300 + hL + hD + hB + 3 * list);
    const int hT = twips(*w, "txbDirOutPath").height();
    const int list2 = qRound((4545 - 300 - hL - hD - hT) / 2.0);
    EXPECT_EQ(twips(*w, "lstExec").top(), 250 + twips(*w, "lblDirOut").height() + hD + list2 + hT);
    EXPECT_EQ(twips(*w, "btnCancel").left(), 6075 - 120 - 1200);
    EXPECT_EQ(twips(*w, "btnOk"), QRect(120, 120, 1200, 375));
    EXPECT_EQ(twips(*w, "btnDirInCopy"), QRect(120, 10, 375, 255));
}

// Directory-list rows are one line of text high, as the list boxes' rows are: the root,
// the open folders of the path and the closed ones of its subdirectories alike, their
// pictures at one size, 16 pixels at 96 dpi.
TEST_F(LayoutTest, DirectoryListRowsAreOneLineHigh) {
    hostDir(QStringLiteral("cwd/A"));
    hostDir(QStringLiteral("cwd/B"));
    auto w = start();
    win::DirListBox* dir = w->dlbDirIn();
    ASSERT_GE(dir->chainCount(), 3);
    ASSERT_EQ(dir->listCount(), 2);
    ASSERT_GT(w->lstDirIn()->count(), 0);
    const int line = w->lstDirIn()->sizeHintForRow(0);
    EXPECT_LE(line, QFontMetrics(dir->font()).height() + 4);
    const int side = win::logicalDpi(dir) * 16 / 96;
    EXPECT_EQ(dir->iconSize(), QSize(side, side));
    for (int row = 0; row < dir->model()->rowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(dir->sizeHintForRow(row), line);
        const QModelIndex index = dir->model()->index(row, 0);
        EXPECT_EQ(dir->visualRect(index).height(), line);
        const QIcon picture = index.data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(picture.pixmap(dir->iconSize()).deviceIndependentSize(), QSizeF(side, side));
    }
}

TEST_F(LayoutTest, NarrowAndLowWindowKeepsWhatItsGuardsProtect) {
    auto w = start();
    setClientTwips(*w, 6075, 5175);
    const QRect lstDirIn = twips(*w, "lstDirIn");
    const QRect cancel = twips(*w, "btnCancel");
    const QRect exec = twips(*w, "lstExec");
    setClientTwips(*w, 450, 900);  // half 225: the inner width would be negative
    EXPECT_EQ(twips(*w, "pnlMainLeft").width(), 225);
    EXPECT_EQ(twips(*w, "pnlMainRight").width(), 225);
    EXPECT_EQ(twips(*w, "pnlMainRight").left(), 225);
    EXPECT_EQ(twips(*w, "lstDirIn"), lstDirIn);  // no width, and a list height <= 0
    EXPECT_EQ(twips(*w, "lstExec"), exec);
    EXPECT_EQ(twips(*w, "btnCancel"), cancel);  // x = 450 - 120 - 1200 < 0
}

TEST_F(LayoutTest, ZeroSizeUsesTheColumnHeightAndKeepsWidths) {
    auto w = start();
    setClientTwips(*w, 6075, 5175);
    const QRect left = twips(*w, "pnlMainLeft");
    const QRect lstDirIn = twips(*w, "lstDirIn");
    const QRect cancel = twips(*w, "btnCancel");
    setClientTwips(*w, 0, 0);
    EXPECT_EQ(twips(*w, "pnlMainLeft"), left);
    EXPECT_EQ(twips(*w, "btnCancel"), cancel);
    // avail falls back to the column's own height (4545), so the columns are as before.
    EXPECT_EQ(twips(*w, "lstDirIn"), lstDirIn);
}

TEST_F(LayoutTest, TabSkipsTheCopyButtonsAndFollowsTheTabIndices) {
    auto w = start();
    QWidget* first = w->built().controls.value(QStringLiteral("dlbDriveIn"));
    QStringList chain;
    QWidget* at = first;
    for (int i = 0; i < 14; ++i) {
        chain.append(at->objectName());
        at = at->nextInFocusChain();
        while (at != first && (at->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            at = at->nextInFocusChain();
        if (at == first)
            break;
    }
    EXPECT_EQ(chain.mid(0, 14), (QStringList{"dlbDriveIn", "dlbDirIn", "lstDirIn", "btnOneAdd", "btnAllAdd",
                                             "ltbDirListIn", "dlbDriveOut", "dlbDirOut", "lstExec", "btnOk",
                                             "btnCancel", "btnOneDel", "btnAllDel", "txbDirOutPath"}));
    for (const char* name : {"btnDirCopy", "btnDirOutCopy", "btnDirInCopy"})
        EXPECT_FALSE(w->built().controls.value(QString::fromUtf8(name))->focusPolicy() & Qt::TabFocus) << name;
}

TEST_F(LayoutTest, FontComesFromTheSettingsWithTheJapaneseSerifForMsMincho) {
    auto w = start();
    for (const char* name : {"lstExec", "dlbDirIn", "btnOk", "lblDirOut", "txbDirOutPath"}) {
        const QWidget* c = w->built().controls.value(QString::fromUtf8(name));
        EXPECT_EQ(c->font().pointSize(), 10) << name;
        EXPECT_EQ(QFontInfo(c->font()).family(), QStringLiteral("IPAMincho")) << name;
    }
}

TEST_F(LayoutTest, ThePictureButtonsKeepTheDesignedFont) {
    writeStore({{QStringLiteral("Font_Name"), QStringLiteral("IPAGothic")}, {QStringLiteral("Font_Size"), QStringLiteral("14")}, {QStringLiteral("Font_Bold"), QStringLiteral("True")}, {QStringLiteral("Font_Italic"), QStringLiteral("True")}});
    auto w = start();
    EXPECT_EQ(w->lstExec()->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(w->lstExec()->font().pointSize(), 14);
    for (const char* name : {"btnDirCopy", "btnDirOutCopy", "btnAllDel", "btnOneDel", "btnAllAdd", "btnOneAdd",
                             "btnDirInCopy"}) {
        const QFont font = w->built().controls.value(QString::fromUtf8(name))->font();
        EXPECT_EQ(font.family(), QStringLiteral("ＭＳ 明朝")) << name;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.75) << name;
        EXPECT_FALSE(font.bold()) << name;
        EXPECT_FALSE(font.italic()) << name;
    }
}

TEST_F(LayoutTest, AFontStepThatCannotApplyIsSkipped) {
    struct Case {
        const char* what;
        QString name;
        QString size;
        double expectedSize;
    };
    const std::vector<Case> cases{
        {"no face and no size", QString(), QStringLiteral("0"), 9.75},
        {"a face that is not installed", QStringLiteral("No Such Face Anywhere"), QStringLiteral("12"), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeStore({{QStringLiteral("Font_Size"), c.size}, {QStringLiteral("Font_Name"), c.name}, {QStringLiteral("Font_Bold"), QStringLiteral("True")}});
        auto w = start();
        const QFont font = w->lstExec()->font();
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.expectedSize);
        EXPECT_EQ(font.family(), QStringLiteral("ＭＳ 明朝"));  // the designed face stays
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAMincho"));
        EXPECT_TRUE(font.bold());
    }
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
