// Directory names in CP932 bytes (old Japanese disks) through the window: the bytes of
// 表 (95 5C, whose trail byte is "\") survive the directory list, the job list and the
// batch run, and the archive is named and filled by those very bytes.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include <filesystem>
#include <fstream>

#include "engine/dos_text.h"
#include "support/main_window_support.h"
#include "ui/main/frm_main.h"
#include "ui/windows/dir_list_box.h"

namespace {

namespace fs = std::filesystem;

const std::string kOmote = "\x95\x5c";          // 表
const std::string kSoNou = "\x83\x5c\x94\x5c";  // ソ能

class ShiftJisTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (!QFile::exists(QStringLiteral(VELMORA_SYSTEM_DIR "/UNLHA.DLL")))
            GTEST_SKIP() << "UNLHA.DLL is not built in " VELMORA_SYSTEM_DIR;
        src = bytes(hostDir(QStringLiteral("d/SRC")));
        fs::create_directories(src / kOmote / kSoNou);
        std::ofstream(src / kOmote / "top.txt") << "top\n";
        std::ofstream(src / kOmote / kSoNou / (kOmote + ".txt")) << "inside\n";
        hostDir(QStringLiteral("e/ARC"));
        w = start();
        ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\ARC")));
        ASSERT_TRUE(w->dlbDirIn()->setPath(QStringLiteral("D:\\SRC")));
    }

    // QTemporaryDir cannot remove what its names cannot spell.
    void TearDown() override {
        w.reset();
        for (const char* dir : {"d", "e", "back"}) fs::remove_all(bytes(host(QString::fromLatin1(dir))));
        MainWindowTest::TearDown();
    }

    static fs::path bytes(const QString& hostPath) { return fs::path(QFile::encodeName(hostPath).toStdString()); }
    static std::string readAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path src;
    std::unique_ptr<FrmMain> w;
};

TEST_F(ShiftJisTest, DirectoryIsOpenedAddedAndArchivedByItsBytes) {
    const QString omote = Dos_ToText("D:\\SRC\\" + kOmote);
    win::DirListBox* dir = w->dlbDirIn();
    ASSERT_EQ(dir->listCount(), 1);
    EXPECT_EQ(dir->list(0), omote);
    EXPECT_EQ(dir->model()->index(dir->chainCount(), 0).data().toString(), QStringLiteral("表"));
    EXPECT_EQ(entries(w->lstDirIn()), QStringList{Dos_ToText(kOmote)});

    // Opened: its own subdirectory listed, the chain up to it, and back.
    ASSERT_TRUE(dir->setPath(dir->list(0)));
    EXPECT_EQ(dir->path(), omote);
    EXPECT_EQ(dir->list(-1), omote);
    EXPECT_EQ(dir->list(-2), QStringLiteral("D:\\SRC"));
    EXPECT_EQ(dir->model()->index(dir->chainCount() - 1, 0).data().toString(), QStringLiteral("表"));
    ASSERT_EQ(dir->listCount(), 1);
    EXPECT_EQ(dir->list(0), Dos_ToText("D:\\SRC\\" + kOmote + "\\" + kSoNou));
    EXPECT_EQ(entries(w->lstDirIn()), QStringList{Dos_ToText(kSoNou)});
    ASSERT_TRUE(dir->setPath(dir->list(-2)));

    w->lstDirIn()->item(0)->setSelected(true);
    w->btnOneAdd_Click();
    EXPECT_EQ(entries(w->ltbDirListIn()), QStringList{omote});

    ASSERT_TRUE(w->setOutputDir(omote));
    EXPECT_EQ(w->txbDirOutPath()->text(), QStringLiteral("D:\\SRC\\表\\"));
    ASSERT_TRUE(w->setOutputDir(QStringLiteral("E:\\ARC")));

    w->btnOk_Click();
    EXPECT_TRUE(entries(w->ltbDirListIn()).isEmpty());
    const fs::path archive = bytes(host(QStringLiteral("e/ARC"))) / (kOmote + ".LZH");
    ASSERT_TRUE(fs::is_regular_file(archive)) << entries(w->lstExec()).join(u'\n').toStdString();

    // Read under a plain name: a command line of Qt's cannot carry the bytes.
    const fs::path back = bytes(hostDir(QStringLiteral("back")));
    fs::copy_file(archive, back / "copy.lzh");
    QProcess lhasa;
    lhasa.setWorkingDirectory(host(QStringLiteral("back")));
    lhasa.start(QStringLiteral("lhasa"), {QStringLiteral("xq"), QStringLiteral("copy.lzh")});
    ASSERT_TRUE(lhasa.waitForFinished(30000));
    ASSERT_EQ(lhasa.exitCode(), 0) << lhasa.readAllStandardError().toStdString();
    EXPECT_EQ(readAll(back / "top.txt"), "top\n");
    EXPECT_EQ(readAll(back / kSoNou / (kOmote + ".txt")), "inside\n");
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
