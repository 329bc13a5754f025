// The help file format, the shipped KORBEL.HLP, its lookup order and the viewer.
#include "support/main_window_support.h"

#include "platform/dos_platform.h"
#include "ui/dialogs/help_file.h"
#include "ui/dialogs/help_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

namespace {

const QString kShippedHelp = QStringLiteral(VELMORA_SOURCE_DIR "/ui/dialogs/help/KORBEL.HLP");

void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

TEST(HelpFileFormat, TopicsCommentsParagraphsAndLinks) {
    const HelpFile help = HelpFile::parse(QStringLiteral(
        "# comment before any topic\r\n"
        "@0 目次\r\n"
        "first line\r\n"
        "second <line>\r\n"
        "# comment inside a topic\r\n"
        "\r\n"
        "see {{10}} and {{99}}\r\n"
        "@10 オプション\n"
        "body\n\n\n"));
    EXPECT_EQ(help.topicIds(), (QList<int>{0, 10}));
    ASSERT_NE(help.topic(0), nullptr);
    EXPECT_EQ(help.topic(0)->title, QStringLiteral("目次"));
    EXPECT_EQ(help.topic(0)->body, QStringLiteral("first line\nsecond <line>\n\nsee {{10}} and {{99}}"));
    EXPECT_EQ(help.topic(10)->body, QStringLiteral("body"));
    EXPECT_EQ(help.topic(11), nullptr);

    const QString html = help.topicHtml(0);
    EXPECT_TRUE(html.contains(QStringLiteral("<p>first line<br>second &lt;line&gt;</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"topic:10\">オプション</a>")));
    // A link to a topic the file lacks still opens the viewer's "no such topic" page.
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"topic:99\">99</a>")));
}

TEST(HelpFileFormat, ShiftJisFileIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KORBEL.HLP"));
    // "@0 目次" in CP932.
    writeText(path, QByteArray("@0 \x96\xda\x8e\x9f\r\ntext\r\n"));
    const auto help = HelpFile::load(path);
    ASSERT_TRUE(help);
    ASSERT_NE(help->topic(0), nullptr);
    EXPECT_EQ(help->topic(0)->title, QStringLiteral("目次"));
}

// The shipped file has the contents and one topic for every window and menu context
// number, and no link leads nowhere.
TEST(ShippedHelpFile, HasEveryContextNumberAndNoDeadLinks) {
    const auto help = HelpFile::load(kShippedHelp);
    ASSERT_TRUE(help);
    EXPECT_NE(help->topic(kHelpContentsTopic), nullptr);
    for (int id = 5000; id <= 14000; id += 1000) {
        const HelpTopic* topic = help->topic(id);
        ASSERT_NE(topic, nullptr) << id;
        EXPECT_FALSE(topic->title.isEmpty()) << id;
        EXPECT_FALSE(topic->body.isEmpty()) << id;
    }
    const QRegularExpression link(QStringLiteral("\\{\\{(\\d+)\\}\\}"));
    for (int id : help->topicIds())
        for (auto it = link.globalMatch(help->topic(id)->body); it.hasNext();) {
            const int target = it.next().captured(1).toInt();
            EXPECT_NE(help->topic(target), nullptr) << "topic " << id << " links to " << target;
        }
}

TEST(ShippedHelpFile, BuildCopiesItBesideTheProgram) {
    QFile built(QStringLiteral(VELMORA_BIN_DIR "/KORBEL.HLP"));
    QFile source(kShippedHelp);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), source.readAll());
}

class HelpLookup : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        systemDir_ = hostDir(QStringLiteral("system"));
        dos::setSystemDirectory(systemDir_.toStdString());
    }
    void TearDown() override {
        dos::setSystemDirectory(VELMORA_SYSTEM_DIR);
        MainWindowTest::TearDown();
    }
    QString systemDir_;
};

TEST_F(HelpLookup, PlatformDirectoryThenProgramDirectoryThenSystemDirectory) {
    const QStringList paths = HelpFile_SearchPaths();
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[0], QDir(platformDir()).filePath(QStringLiteral("KORBEL.HLP")));
    EXPECT_EQ(paths[1], QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KORBEL.HLP")));
    EXPECT_EQ(QFileInfo(paths[2]).dir().canonicalPath(), QFileInfo(systemDir_).canonicalFilePath());

    // The test programs' directory has no help file, so the system directory is next.
    EXPECT_EQ(HelpFile_Locate(), QString());
    writeText(paths[2], "@0 system\n");
    EXPECT_EQ(HelpFile_Locate(), paths[2]);
    writeText(paths[0], "@0 platform\n");
    EXPECT_EQ(HelpFile_Locate(), paths[0]);
}

TEST_F(HelpLookup, ViewerOpensContentsTopicsAndFollowsLinks) {
    writeText(QDir(platformDir()).filePath(QStringLiteral("KORBEL.HLP")),
              QStringLiteral("@0 目次\n{{10000}}\n@10000 Option ダイアログ\n本文\n").toUtf8());
    HelpViewer viewer;
    viewer.openContents();
    EXPECT_EQ(viewer.currentTopic(), 0);
    EXPECT_TRUE(viewer.windowTitle().endsWith(QStringLiteral("目次")));

    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("topic:10000")));
    EXPECT_EQ(viewer.currentTopic(), 10000);
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("本文")));

    viewer.openTopic(12345);
    EXPECT_EQ(viewer.currentTopic(), -1);
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("トピック 12345 がありません")));
}

TEST_F(HelpLookup, MissingFileGivesTheViewersOwnMessage) {
    HelpViewer viewer;
    viewer.openTopic(10000);
    EXPECT_EQ(viewer.currentTopic(), -1);
    const QString text = viewer.browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("ヘルプファイル KORBEL.HLP が見つかりません。")));
    for (const QString& path : HelpFile_SearchPaths()) EXPECT_TRUE(text.contains(path)) << path.toStdString();
}

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
