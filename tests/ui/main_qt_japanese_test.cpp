// Qt's own texts in Japanese whatever the locale: message box buttons, the font and file
// dialogs, and our own texts where Qt's translation has none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "ui/main/qt_japanese.h"

namespace {

TEST(QtJapanese, MessageBoxButtons) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("KORBEL"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

TEST(QtJapanese, FontDialog) {
    QFontDialog dialog;
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("フォントの選択"));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("サイズ(&S)"))) << labels.join(u' ').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("フォント(&F)"))) << labels.join(u' ').toStdString();
}

TEST(QtJapanese, FileDialog) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const auto label = [&](const char* name) {
        const QLabel* l = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QString();
    };
    EXPECT_EQ(label("lookInLabel"), QStringLiteral("アドレス:"));
    EXPECT_EQ(label("fileNameLabel"), QStringLiteral("ファイル名(&N):"));
    EXPECT_EQ(label("fileTypeLabel"), QStringLiteral("ファイルの種類:"));
}

TEST(QtJapanese, OurOwnTextWhereQtHasNone) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Cancel"), QStringLiteral("キャンセル(&C)"));
    EXPECT_EQ(QtJapanese_Fallback("QPlatformTheme", "&Cancel"), QStringLiteral("キャンセル(&C)"));
    EXPECT_EQ(QtJapanese_Fallback("QPlatformTheme", "&Yes"), QString());  // Qt's own translation has it
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An English locale: the translation is loaded whatever the user's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qputenv("LANG", "C");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!QtJapanese_Install()) {
        ADD_FAILURE() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
        return 1;
    }
    return RUN_ALL_TESTS();
}
