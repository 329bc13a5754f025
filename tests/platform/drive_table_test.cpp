#include "platform/dos_platform.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string table() {
    std::string out;
    for (const auto& d : dos::drives()) out += std::string{d.letter, '='} + d.host.string() + ";";
    return out;
}

TEST(DriveTable, WithoutDrivesIniOnlyCMapsTheRoot) {
    scratch::Dir root;
    scratch::usePlatformDir(root);
    EXPECT_EQ(table(), "C=/;");
    EXPECT_TRUE(dos::driveReady('c'));
    EXPECT_FALSE(dos::driveHost('D'));
    EXPECT_FALSE(dos::driveReady('D'));
}

TEST(DriveTable, DrivesIniAddsAndReplacesLettersAndIgnoresMalformedLines) {
    scratch::Dir root;
    const auto media = root.mkdirs("media");
    const auto home = root.mkdirs("home");
    scratch::usePlatformDir(root,
                            "; drive letters\r\n"
                            "[Other]\r\nE=/nowhere\r\n"
                            "[drives]\r\n"
                            "d = " +
                                media.string() +
                                "/ \r\n"
                                "h=" +
                                home.string() +
                                "/./sub/..\r\n"
                                "D=/first/one/wins\r\n"
                                "no equals sign\r\n"
                                "DD=/two/letters\r\n"
                                "1=/digit\r\n"
                                "F=relative/dir\r\n"
                                "G=\r\n"
                                "=/no/key\r\n");
    EXPECT_EQ(table(), "C=/;D=" + media.string() + ";H=" + home.string() + ";");
}

TEST(DriveTable, MissingHostDirectoryIsNotReady) {
    scratch::Dir root;
    scratch::usePlatformDir(root, "[Drives]\nM=" + (root.path() / "gone").string() + "\n");
    ASSERT_TRUE(dos::driveHost('M'));
    EXPECT_FALSE(dos::driveReady('M'));
    EXPECT_FALSE(dos::setCurrentDrive('M'));
    EXPECT_FALSE(dos::toHost("M:\\X"));
    EXPECT_FALSE(dos::listDir("M:\\"));
}

TEST(DriveTable, RootGetsZWhenNoLetterMapsIt) {
    scratch::Dir root;
    const auto home = root.mkdirs("home");
    scratch::usePlatformDir(root, "[Drives]\nC=" + home.string() + "\n");
    EXPECT_EQ(table(), "C=" + home.string() + ";Z=/;");
    scratch::usePlatformDir(root, "[Drives]\nC=" + home.string() + "\nZ=" + home.string() + "\n");
    EXPECT_EQ(table(), "C=" + home.string() + ";Y=/;Z=" + home.string() + ";");
}

TEST(DriveTable, ShiftJisDrivesIniIsDecoded) {
    scratch::Dir root;
    const auto data = root.mkdirs("データ");
    scratch::usePlatformDir(root, "[Drives]\nD=" + root.path().string() + "/\x83\x66\x81\x5B\x83\x5E\n");
    EXPECT_EQ(dos::driveHost('D'), data);
}

}  // namespace
