#include "platform/dos_platform.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr char kApp[] = "KORBEL";
constexpr char kSection[] = "Velmora Win16";

class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch::usePlatformDir(root);
        ini = dir / "KORBEL.INI";
    }
    std::string read(const char* key, const char* def = "<default>") {
        return dos::profileRead(kApp, kSection, key, def);
    }
    scratch::Dir root;
    fs::path dir, ini;
};

TEST_F(ProfileStoreTest, MissingStoreGivesDefaultsAndFirstWriteCreatesIt) {
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(read("UCase"), "<default>");
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "UCase", "True"));
    EXPECT_EQ(scratch::readBytes(ini), "[Velmora Win16]\nUCase=True\n");
    EXPECT_EQ(read("ucase"), "True");
    EXPECT_EQ(dos::profileRead(kApp, "VELMORA WIN16", "UCASE", ""), "True");
    EXPECT_EQ(dos::profileRead(kApp, "Other", "UCase", "d"), "d");
}

TEST_F(ProfileStoreTest, ReadsWindowsProfileText) {
    using namespace std::string_literals;
    scratch::writeBytes(ini,
                        "; comment line\r\n"
                        "Orphan=before any section\r\n"
                        "[Other]\r\nLzh_Option=wrong section\r\n"
                        "  [ velmora win16 ]  \r\n"
                        "no equals sign here\r\n"
                        "  Lzh_Option  =   u -r  \r\n"
                        "LZH_OPTION=second key loses\r\n"
                        "Empty=\r\n"
                        "Nul=a\0b\r\n"s +
                            "Long=" + std::string(1 << 20, 'L') + "\r\n" +
                            "[Velmora Win16]\r\nLater=repeated section loses\r\n"
                            "Last=no line end");
    EXPECT_EQ(read("Lzh_Option"), "u -r");
    EXPECT_EQ(read("Empty"), "");
    EXPECT_EQ(read("Nul"), std::string("a\0b", 3));
    EXPECT_TRUE(read("Long") == std::string(1 << 20, 'L'));
    EXPECT_EQ(read("Later"), "<default>");
    EXPECT_EQ(read("Orphan"), "<default>");
    EXPECT_EQ(dos::profileRead(kApp, "Other", "Last", "d"), "d");
    EXPECT_EQ(dos::profileRead(kApp, kSection, "", "d"), "d");
}

TEST_F(ProfileStoreTest, ShiftJisStoreFromTheOriginalPlatformIsRead) {
    scratch::writeBytes(ini,
                        "[Velmora Win16]\r\n"
                        "Font_Name=\x82\x6C\x82\x72 \x96\xBE\x92\xA9\r\n"
                        "IN_DIR=C:\\\x83\x66\x81\x5B\x83\x5E\r\n");
    EXPECT_EQ(read("Font_Name"), "ＭＳ 明朝");
    EXPECT_EQ(read("IN_DIR"), "C:\\データ");
    // Writing converts the whole store to UTF-8 and keeps its CR LF line ends.
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "UCase", "False"));
    EXPECT_EQ(scratch::readBytes(ini), "[Velmora Win16]\r\nFont_Name=ＭＳ 明朝\r\nIN_DIR=C:\\データ\r\nUCase=False\r\n");
}

TEST_F(ProfileStoreTest, WritingOneKeyKeepsEveryOtherLineInPlace) {
    scratch::writeBytes(ini,
                        "; keep me\n"
                        "[Velmora Win16]\n"
                        "lzh_option = u -+\n"
                        "junk line\n"
                        "SubDir=1\n"
                        "\n"
                        "[Other]\n"
                        "SubDir=7\n");
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "LZH_OPTION", "a -d"));
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "Hiddn", "0"));
    ASSERT_TRUE(dos::profileWrite(kApp, "Third", "Key", "v"));
    EXPECT_EQ(scratch::readBytes(ini),
              "; keep me\n"
              "[Velmora Win16]\n"
              "lzh_option=a -d\n"
              "junk line\n"
              "SubDir=1\n"
              "Hiddn=0\n"
              "\n"
              "[Other]\n"
              "SubDir=7\n"
              "\n"
              "[Third]\n"
              "Key=v\n");
}

// Outer white space and outer quotes survive a write and a read: such values are
// written quoted, and a read removes one matching outer pair of quotes.
TEST_F(ProfileStoreTest, AwkwardValuesReadBackAsWritten) {
    struct Case {
        const char* value;
        const char* stored;  // the line as it stands in the file
    };
    const Case cases[] = {
        {"C:\\TRAIL ", "K=\"C:\\TRAIL \""},
        {" lead", "K=\" lead\""},
        {"\ttab\t", "K=\"\ttab\t\""},
        {"  ", "K=\"  \""},
        {"\"u -+\"", "K=\"\"u -+\"\""},
        {"'single'", "K=\"'single'\""},
        {"\"", "K=\"\"\""},
        {"'", "K=\"'\""},
        {"\"half", "K=\"\"half\""},
        {"half'", "K=\"half'\""},
        {"in \"the\" middle", "K=in \"the\" middle"},
        {"u -+", "K=u -+"},
        {"", "K="},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dos::profileWrite(kApp, kSection, "K", c.value)) << c.value;
        EXPECT_EQ(scratch::readBytes(ini), std::string("[Velmora Win16]\n") + c.stored + "\n") << c.value;
        EXPECT_EQ(read("K"), c.value) << c.stored;
    }
}

// A value quoted by hand loses its one outer pair of matching quotes, and only that.
TEST_F(ProfileStoreTest, HandQuotedValuesLoseOneMatchingPair) {
    scratch::writeBytes(ini,
                        "[Velmora Win16]\r\n"
                        "Double=\"u -+\"\r\n"
                        "Single=  'C:\\TRAIL '  \r\n"
                        "Twice=\"\"x\"\"\r\n"
                        "Mixed=\"x'\r\n"
                        "Lone=\"\r\n"
                        "Empty=\"\"\r\n");
    EXPECT_EQ(read("Double"), "u -+");
    EXPECT_EQ(read("Single"), "C:\\TRAIL ");
    EXPECT_EQ(read("Twice"), "\"x\"");
    EXPECT_EQ(read("Mixed"), "\"x'");
    EXPECT_EQ(read("Lone"), "\"");
    EXPECT_EQ(read("Empty"), "");
}

TEST_F(ProfileStoreTest, TextThatWouldAddLinesIsRefused) {
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "OldDir_In", "C:\\DATA"));
    const std::string before = scratch::readBytes(ini);
    const std::string bad[][3] = {
        {kSection, "OldDir_In", "C:\\X\n[Velmora Win16]\nLzh_Option=x"},
        {kSection, "OldDir_In", "C:\\X\rY"},
        {kSection, "OldDir_In", std::string("C:\\X\0Y", 6)},
        {kSection, "Key=Value", "x"},
        {kSection, "[Key", "x"},
        {kSection, " Key", "x"},
        {kSection, "", "x"},
        {"Sec]tion", "Key", "x"},
        {"Sec\ntion", "Key", "x"},
    };
    for (const auto& [section, key, value] : bad)
        EXPECT_FALSE(dos::profileWrite(kApp, section, key, value)) << key << " / " << value;
    EXPECT_EQ(scratch::readBytes(ini), before);
    for (const char* app : {"", "../KORBEL", "a/b", ".."}) {
        EXPECT_FALSE(dos::profileWrite(app, kSection, "K", "v")) << app;
        EXPECT_EQ(dos::profileRead(app, kSection, "K", "d"), "d") << app;
    }
}

TEST_F(ProfileStoreTest, SeveralKeysGoInOneReplacementOrNotAtAll) {
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "B", "old"));
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, {{"A", "1"}, {"b", "2"}, {"C", "3"}}));
    EXPECT_EQ(scratch::readBytes(ini), "[Velmora Win16]\nB=2\nA=1\nC=3\n");
    EXPECT_FALSE(dos::profileWrite(kApp, kSection, {{"A", "x"}, {"B", "line\nbreak"}}));
    EXPECT_EQ(read("A"), "1");
}

TEST_F(ProfileStoreTest, DeleteRemovesTheWholeStore) {
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "UCase", "True"));
    ASSERT_TRUE(dos::profileWrite(kApp, "Other", "K", "v"));
    EXPECT_TRUE(dos::profileDelete(kApp));
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_EQ(read("UCase"), "<default>");
    EXPECT_FALSE(dos::profileDelete(kApp));
}

TEST_F(ProfileStoreTest, FileWhereThePlatformDirectoryShouldBe) {
    scratch::writeBytes(root.path() / "config" / "velmora", "not a directory");
    EXPECT_FALSE(dos::profileWrite(kApp, kSection, "UCase", "True"));
    EXPECT_EQ(read("UCase"), "<default>");
    EXPECT_EQ(scratch::readBytes(root.path() / "config" / "velmora"), "not a directory");
}

TEST_F(ProfileStoreTest, ReadOnlyPlatformDirectoryKeepsTheExistingStore) {
    // Root writes through permission bits, so it gets a read-only file system instead.
    const bool asRoot = ::geteuid() == 0;
    std::optional<scratch::Tmpfs> mount;
    if (asRoot) {
        mount.emplace(dir, "size=1m");
        if (!mount->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "UCase", "True"));
    const std::string before = scratch::readBytes(ini);
    if (asRoot)
        ASSERT_TRUE(mount->remountReadOnly());
    else
        fs::permissions(dir, fs::perms(0555));
    EXPECT_FALSE(dos::profileWrite(kApp, kSection, "UCase", "False"));
    EXPECT_FALSE(dos::profileDelete(kApp));
    EXPECT_EQ(scratch::readBytes(ini), before);
    EXPECT_EQ(read("UCase"), "True");
    if (!asRoot) fs::permissions(dir, fs::perms(0755));
}

TEST_F(ProfileStoreTest, FullDiskKeepsTheExistingStore) {
    scratch::Tmpfs mount(dir, "size=64k");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "UCase", "True"));
    const std::string before = scratch::readBytes(ini);
    EXPECT_FALSE(dos::profileWrite(kApp, kSection, "Big", std::string(1 << 20, 'x')));
    EXPECT_EQ(scratch::readBytes(ini), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temp left
}

// A writer killed at arbitrary moments: the store on disk is always one whole version.
TEST_F(ProfileStoreTest, InterruptedSaveNeverLeavesAHalfWrittenStore) {
    const std::size_t size = 256 << 10;
    ASSERT_TRUE(dos::profileWrite(kApp, kSection, "Value", std::string(size, 'a')));
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                dos::profileWrite(kApp, kSection, "Value", std::string(size, char('b' + i % 20)));
        }
        ::usleep(1000 + round * 700);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string value = read("Value");
        ASSERT_EQ(value.size(), size) << "round " << round;
        EXPECT_EQ(value.find_first_not_of(value[0]), std::string::npos) << "round " << round;
    }
}

}  // namespace
