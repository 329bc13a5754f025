// One job at a time with the real archiver library on real directories; the archives
// are read back by the independent LZH readers.
#include "engine/dir_archive.h"
#include "engine/path_helpers.h"
#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "support/sandbox.h"
#include "support/test_window.h"
#include "tests/platform/support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const QString kHeading = QStringLiteral("　圧縮中です");
const QString kDone = QStringLiteral("　圧縮正常終了しました");
const QString kFailed = QStringLiteral("　圧縮できませんでした");

class DirArchive : public ::testing::Test {
protected:
    void SetUp() override {
        t = sandbox::testDir();
        sandbox::makeTree(sandbox::host(t), {QStringLiteral("DATA/a.txt"), QStringLiteral("DATA/.hidden"),
                                             QStringLiteral("DATA/SUB/b.txt"), QStringLiteral("DATA/SUB/.h2"),
                                             QStringLiteral("OUT/"), QStringLiteral("TMP/")});
        sandbox::resetSettings(t + QStringLiteral("\\TMP"));
        ASSERT_TRUE(sandbox::loadRealLibrary()) << "build/system/UNLHA.DLL did not load";
    }

    // The three readers agree on the names and return them.
    QStringList names(const QString& archiveDos) {
        const fs::path archive = sandbox::host(archiveDos);
        EXPECT_TRUE(fs::is_regular_file(archive)) << archive;
        const QStringList byLhasa = sandbox::namesByLhasa(archive);
        EXPECT_EQ(sandbox::namesByBsdtar(archive), byLhasa);
        EXPECT_EQ(sandbox::namesBy7zz(archive), byLhasa);
        return byLhasa;
    }

    QString t;
    TestWindow window;
};

struct OptionCase {
    qint16 subDir, hiddn, jibun;
    QStringList names;  // relative to the stored prefix
};

class DirArchiveOptions : public DirArchive, public ::testing::WithParamInterface<OptionCase> {};

}  // namespace

TEST_P(DirArchiveOptions, StoreTheFilesTheOptionsSelect) {
    const OptionCase c = GetParam();
    SubDir = c.subDir;
    Hiddn = c.hiddn;
    Jibun = c.jibun;
    const QString source = t + QStringLiteral("\\DATA");
    ASSERT_EQ(Dir_Archive(window, source, t + QStringLiteral("\\OUT")), 0);
    EXPECT_EQ(window.logList.all(),
              (QStringList{QStringLiteral("[ ") + source + QStringLiteral(" ]"), kHeading, kDone}));
    EXPECT_TRUE(window.messages.isEmpty());

    // The full pattern stores the source's path without its drive.
    const QString prefix = c.jibun ? source.mid(3).replace(u'\\', u'/') + u'/' : QString();
    QStringList expected;
    for (const QString& n : c.names)
        expected << prefix + n;
    expected.sort();
    EXPECT_EQ(names(t + QStringLiteral("\\OUT\\DATA.LZH")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, DirArchiveOptions,
    ::testing::Values(
        OptionCase{0, 0, 0, {"a.txt"}},
        OptionCase{0, 1, 0, {".hidden", "a.txt"}},
        OptionCase{1, 0, 0, {"SUB/b.txt", "a.txt"}},
        OptionCase{1, 1, 0, {".hidden", "SUB/.h2", "SUB/b.txt", "a.txt"}},
        OptionCase{0, 0, 1, {"a.txt"}},
        OptionCase{0, 1, 1, {".hidden", "a.txt"}},
        OptionCase{1, 0, 1, {"SUB/b.txt", "a.txt"}},
        OptionCase{1, 1, 1, {".hidden", "SUB/.h2", "SUB/b.txt", "a.txt"}}),
    [](const auto& info) {
        return "SubDir" + std::to_string(info.param.subDir) + "Hiddn" +
               std::to_string(info.param.hiddn) + "Jibun" + std::to_string(info.param.jibun);
    });

TEST_F(DirArchive, OutputAtADriveRoot) {
    fs::remove(sandbox::root() / "e" / "DATA.LZH");
    ASSERT_EQ(Dir_Archive(window, t + QStringLiteral("\\DATA"), QStringLiteral("E:\\")), 0);
    EXPECT_EQ(names(QStringLiteral("E:\\DATA.LZH")), (QStringList{"SUB/b.txt", "a.txt"}));
}

TEST_F(DirArchive, ArchiveNameFollowsUCase) {
    sandbox::makeTree(sandbox::host(t), {QStringLiteral("Mixed ｄａｔａ/f.txt")});
    const QString source = t + QStringLiteral("\\Mixed ｄａｔａ");
    UCase = false;
    ASSERT_EQ(Dir_Archive(window, source, t + QStringLiteral("\\OUT")), 0);
    EXPECT_TRUE(fs::exists(sandbox::root() / "d" / t.mid(3).toStdString() / "OUT" / "Mixed ｄａｔａ.LZH"));
    UCase = true;
    ASSERT_EQ(Dir_Archive(window, source, t + QStringLiteral("\\OUT")), 0);
    EXPECT_EQ(names(t + QStringLiteral("\\OUT\\MIXED ｄａｔａ.LZH")), QStringList{"f.txt"});
}

TEST_F(DirArchive, SpacesAndQuotesInEveryPathStayOnePiece) {
    sandbox::makeTree(sandbox::host(t), {QStringLiteral("MY \"DATA\"/x y.txt"), QStringLiteral("MY OUT/"),
                                         QStringLiteral("MY TMP/")});
    TMP_DIR = t + QStringLiteral("\\MY TMP");
    Jibun = 1;
    const QString source = t + QStringLiteral("\\MY \"DATA\"");
    ASSERT_EQ(Dir_Archive(window, source, t + QStringLiteral("\\MY OUT")), 0);
    EXPECT_EQ(names(t + QStringLiteral("\\MY OUT\\MY \"DATA\".LZH")),
              QStringList{source.mid(3).replace(u'\\', u'/') + QStringLiteral("/x y.txt")});
}

TEST_F(DirArchive, EmptyTemporaryDirectoryStillArchives) {
    TMP_DIR.clear();
    ASSERT_EQ(Dir_Archive(window, t + QStringLiteral("\\DATA"), t + QStringLiteral("\\OUT")), 0);
    EXPECT_EQ(names(t + QStringLiteral("\\OUT\\DATA.LZH")), (QStringList{"SUB/b.txt", "a.txt"}));
}

TEST_F(DirArchive, SourceStaysTheCurrentDirectory) {
    ASSERT_TRUE(dos::setCurrentDrive('E'));
    ASSERT_EQ(Dir_Archive(window, t + QStringLiteral("\\DATA"), t + QStringLiteral("\\OUT")), 0);
    EXPECT_EQ(dos::currentDrive(), 'D');
    EXPECT_EQ(fs::current_path(), sandbox::host(t + QStringLiteral("\\DATA")));
}

TEST_F(DirArchive, DriveRootSourceNeverReachesTheArchiver) {
    SubDir = 0;
    EXPECT_EQ(Dir_Archive(window, QStringLiteral("D:\\"), QStringLiteral("E:\\")), 1);
    EXPECT_EQ(window.logList.all(), QStringList{kFailed});
    EXPECT_TRUE(window.messages.isEmpty());

    window.logList.clear();
    SubDir = 1;
    EXPECT_EQ(Dir_Archive(window, QStringLiteral("D:\\"), t + QStringLiteral("\\OUT")), 1);
    EXPECT_EQ(window.logList.all(), QStringList{QStringLiteral("　圧縮しません")});
    EXPECT_EQ(window.messages,
              QStringList{QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘが圧縮ﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを含んでいます。")});
}

TEST_F(DirArchive, WithoutTheLibraryEveryJobFailsQuietly) {
    dos::setSystemDirectory(sandbox::root() / "e");
    Unlha_Check();
    ASSERT_FALSE(Unlha_Found);
    EXPECT_EQ(Dir_Archive(window, t + QStringLiteral("\\DATA"), t + QStringLiteral("\\OUT")), 1);
    EXPECT_EQ(window.logList.all(), QStringList{kFailed});
    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_FALSE(fs::exists(sandbox::host(t + QStringLiteral("\\OUT")) / "DATA.LZH"));
}

TEST_F(DirArchive, ArchiverErrorsOtherThanTheStoppingOnesLetTheBatchGoOn) {
    // An empty directory matches no file: the archiver's own failure code.
    sandbox::makeTree(sandbox::host(t), {QStringLiteral("EMPTY/")});
    EXPECT_EQ(Dir_Archive(window, t + QStringLiteral("\\EMPTY"), t + QStringLiteral("\\OUT")), 1);
    EXPECT_EQ(window.logList.all(),
              (QStringList{QStringLiteral("[ ") + t + QStringLiteral("\\EMPTY ]"), kHeading, kFailed}));
}

// The archiver works in this process and may leave another working directory current.
TEST_F(DirArchive, SourceIsCurrentAgainAfterTheArchiverMovedAway) {
    ASSERT_TRUE(sandbox::loadFakeLibrary("recording"));
    setenv("FAKE_UNLHA_CHDIR", sandbox::host(t + QStringLiteral("\\OUT")).c_str(), 1);
    const qint16 result = Dir_Archive(window, t + QStringLiteral("\\DATA"), t + QStringLiteral("\\OUT"));
    unsetenv("FAKE_UNLHA_CHDIR");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fs::current_path(), sandbox::host(t + QStringLiteral("\\DATA")));
    EXPECT_EQ(QString::fromStdString(dos::currentDir()), t + QStringLiteral("\\DATA"));
}

// "." and ".." are applied before the checks and before the archive name is taken.
TEST_F(DirArchive, EntryWithDotsIsArchivedAsTheDirectoryItLeadsTo) {
    ASSERT_EQ(Dir_Archive(window, t + QStringLiteral("\\DATA\\SUB\\..\\.\\"), t + QStringLiteral("\\OUT")), 0);
    EXPECT_EQ(window.logList.all(),
              (QStringList{QStringLiteral("[ ") + t + QStringLiteral("\\DATA ]"), kHeading, kDone}));
    EXPECT_EQ(names(t + QStringLiteral("\\OUT\\DATA.LZH")), (QStringList{"SUB/b.txt", "a.txt"}));

    window.logList.clear();
    EXPECT_EQ(Dir_Archive(window, t + QStringLiteral("\\OUT\\.."), t + QStringLiteral("\\OUT")), 1);
    EXPECT_EQ(window.messages,
              QStringList{QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘが圧縮ﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを含んでいます。")});
    EXPECT_FALSE(fs::exists(sandbox::host(t + QStringLiteral("\\OUT")) / "...LZH"));
}

// A line feed in a directory's name is shown escaped in the log (one line stays one
// line); the archive and the names in it keep the name as it is.
TEST_F(DirArchive, ControlCharactersInANameAreEscapedInTheLogOnly) {
    const QString name = QStringLiteral("two\nlines");
    sandbox::makeTree(sandbox::host(t), {name + QStringLiteral("/tab\there.txt")});
    UCase = false;
    ASSERT_EQ(Dir_Archive(window, t + u'\\' + name, t + QStringLiteral("\\OUT")), 0);
    EXPECT_EQ(window.logList.all(),
              (QStringList{QStringLiteral("[ ") + t + QStringLiteral("\\two<U+000A>lines ]"), kHeading, kDone}));
    const fs::path archive = sandbox::host(t + QStringLiteral("\\OUT")) / "two\nlines.LZH";
    ASSERT_TRUE(fs::is_regular_file(archive));
    EXPECT_EQ(sandbox::namesBy7zz(archive), QStringList{"tab\there.txt"});
}

// Where the archive would go there is a FIFO or a directory: the archiver refuses it at
// once, the user is told why, and it is left as it is.
TEST_F(DirArchive, ArchivePathThatIsNoRegularFileIsRefused) {
    const fs::path out = sandbox::host(t + QStringLiteral("\\OUT"));
    const scratch::Fifo fifo(out / "DATA.LZH");
    ASSERT_TRUE(fifo.made());
    sandbox::makeTree(sandbox::host(t), {QStringLiteral("OTHER/SUB/x.txt")});
    fs::create_directory(out / "SUB.LZH");
    for (const QString& source : {t + QStringLiteral("\\DATA"), t + QStringLiteral("\\OTHER\\SUB")}) {
        window.logList.clear();
        window.messages.clear();
        EXPECT_EQ(Dir_Archive(window, source, t + QStringLiteral("\\OUT")), 1);
        EXPECT_EQ(window.logList.all(), (QStringList{QStringLiteral("[ ") + Path_Shorten(source) + QStringLiteral(" ]"),
                                                     kHeading, kFailed}));
        EXPECT_EQ(window.messages, QStringList{QStringLiteral("圧縮ﾌｧｲﾙが通常のﾌｧｲﾙではありません。")});
    }
    EXPECT_TRUE(fs::is_fifo(out / "DATA.LZH"));
    EXPECT_TRUE(fs::is_empty(out / "SUB.LZH"));
}
