#include "platform/dos_platform.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// D: and E: map two real trees.
class CurrentDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        d = root.mkdirs("d");
        e = root.mkdirs("e");
        root.mkdirs("d/One/Two");
        root.mkdirs("e/Other");
        scratch::usePlatformDir(root, "[Drives]\nD=" + d.string() + "\nE=" + e.string() + "\n");
        ASSERT_TRUE(dos::setCurrentDrive('D'));
    }
    scratch::Dir root;
    fs::path d, e;
};

TEST_F(CurrentDirTest, StartsFromTheWorkingDirectory) {
    fs::current_path(d / "One");
    dos::reloadDrives();
    EXPECT_EQ(dos::currentDrive(), 'D');
    EXPECT_EQ(dos::currentDir(), "D:\\One");
    EXPECT_EQ(dos::currentDir('e'), "E:\\");
}

TEST_F(CurrentDirTest, ChangingTheCurrentDrivesDirectoryMovesTheProcess) {
    ASSERT_TRUE(dos::setCurrentDir("d:\\one\\TWO"));
    EXPECT_EQ(dos::currentDir(), "D:\\One\\Two");  // spelled as on disk
    EXPECT_EQ(fs::current_path(), d / "One" / "Two");
    ASSERT_TRUE(dos::setCurrentDir(".."));
    EXPECT_EQ(dos::currentDir(), "D:\\One");
    EXPECT_EQ(dos::fullPath("*.*"), "D:\\One\\*.*");
}

TEST_F(CurrentDirTest, AnotherDrivesDirectoryIsRememberedUntilThatDriveIsCurrent) {
    ASSERT_TRUE(dos::setCurrentDir("D:\\One"));
    ASSERT_TRUE(dos::setCurrentDir("E:\\Other"));
    EXPECT_EQ(dos::currentDrive(), 'D');
    EXPECT_EQ(fs::current_path(), d / "One");
    EXPECT_EQ(dos::currentDir('E'), "E:\\Other");
    EXPECT_EQ(dos::fullPath("E:x"), "E:\\Other\\x");

    ASSERT_TRUE(dos::setCurrentDrive('e'));
    EXPECT_EQ(fs::current_path(), e / "Other");
    ASSERT_TRUE(dos::setCurrentDrive('D'));
    EXPECT_EQ(fs::current_path(), d / "One");
}

TEST_F(CurrentDirTest, FailedChangesLeaveEverythingAsItWas) {
    ASSERT_TRUE(dos::setCurrentDir("D:\\One"));
    root.file("d/One/file.txt", "x");
    for (const char* bad : {"D:\\Nowhere", "D:\\One\\file.txt", "Q:\\", "", "E:\\Nowhere"})
        EXPECT_FALSE(dos::setCurrentDir(bad)) << bad;
    EXPECT_FALSE(dos::setCurrentDrive('Q'));
    EXPECT_EQ(dos::currentDrive(), 'D');
    EXPECT_EQ(dos::currentDir(), "D:\\One");
    EXPECT_EQ(dos::currentDir('E'), "E:\\");
    EXPECT_EQ(fs::current_path(), d / "One");
}

TEST_F(CurrentDirTest, RemovedRememberedDirectoryFallsBackToTheRoot) {
    ASSERT_TRUE(dos::setCurrentDir("E:\\Other"));
    fs::remove(e / "Other");
    ASSERT_TRUE(dos::setCurrentDrive('E'));
    EXPECT_EQ(dos::currentDir(), "E:\\");
}

TEST_F(CurrentDirTest, FollowsAWorkingDirectoryChangedByAnotherCopyOfTheLayer) {
    ASSERT_TRUE(dos::setCurrentDir("D:\\One"));
    ASSERT_EQ(::chdir((e / "Other").c_str()), 0);  // as the archiver library's own copy does
    EXPECT_EQ(dos::currentDrive(), 'E');
    EXPECT_EQ(dos::currentDir(), "E:\\Other");
    EXPECT_EQ(dos::currentDir('D'), "D:\\One");
    EXPECT_EQ(dos::fullPath("x"), "E:\\Other\\x");
    ASSERT_EQ(::chdir((d / "One" / "Two").c_str()), 0);
    EXPECT_EQ(dos::fullPath("x"), "D:\\One\\Two\\x");
}

TEST_F(CurrentDirTest, DirectoryEnteredThroughALinkKeepsItsDosName) {
    fs::create_directory_symlink(e / "Other", d / "Link");
    ASSERT_TRUE(dos::setCurrentDir("D:\\Link"));
    EXPECT_EQ(dos::currentDir(), "D:\\Link");
    EXPECT_EQ(fs::current_path(), e / "Other");
}

}  // namespace
