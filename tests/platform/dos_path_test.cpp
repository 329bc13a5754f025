#include "platform/dos_platform.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// D: is a real tree:  Data/Sub, dup + DUP (same name but for case), exact + EXACT,
// file.txt, and "a\b" (a host name with a backslash).
class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree = root.mkdirs("tree");
        root.mkdirs("tree/Data/Sub");
        root.mkdirs("tree/dup");
        root.mkdirs("tree/DUP");
        root.mkdirs("tree/exact");
        root.mkdirs("tree/EXACT");
        root.mkdirs("tree/sibling");
        root.file("tree/file.txt", "x");
        root.mkdirs("tree/a\\b");
        scratch::usePlatformDir(root, "[Drives]\nD=" + tree.string() + "\n");
        ASSERT_TRUE(dos::setCurrentDrive('D'));
    }
    scratch::Dir root;
    fs::path tree;
};

TEST_F(DosPathTest, FullPathTidiesAndNeverClimbsAboveTheRoot) {
    ASSERT_TRUE(dos::setCurrentDir("D:\\Data"));
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"d:\\data\\sub", "D:\\data\\sub"},
        {"D:\\A\\\\B\\", "D:\\A\\B"},
        {"D:\\A\\.\\B\\..\\C", "D:\\A\\C"},
        {"D:\\..\\..\\X", "D:\\X"},
        {"D:\\A\\..\\..\\..", "D:\\"},
        {"D:", "D:\\Data"},
        {"D:Sub", "D:\\Data\\Sub"},
        {"Sub\\..\\..\\..", "D:\\"},
        {"\\X", "D:\\X"},
        {"*.*", "D:\\Data\\*.*"},
        {"C:\\TMP", "C:\\TMP"},
        {"c:\\TMP\\..\\..", "C:\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::fullPath(c.in).value_or("<none>"), c.out) << c.in;
}

TEST_F(DosPathTest, SlashOrNulInAComponentIsInvalid) {
    const std::string bad[] = {"D:\\Data/Sub", "D:\\..\\/tmp", "D:/", "/etc",
                               std::string("D:\\Data\0..\\x", 13), std::string("D:\\file.txt\0", 12)};
    for (const auto& p : bad) {
        EXPECT_FALSE(dos::fullPath(p)) << p;
        EXPECT_FALSE(dos::toHost(p)) << p;
        EXPECT_FALSE(dos::isDirectory(p)) << p;
        EXPECT_FALSE(dos::isReadableFile(p)) << p;
        EXPECT_FALSE(dos::setCurrentDir(p)) << p;
        EXPECT_FALSE(dos::makeDir(p)) << p;
        EXPECT_FALSE(dos::writeFileAtomic(p, "x")) << p;
    }
    EXPECT_FALSE(dos::toHost("Q:\\DATA"));  // unmapped drive
}

TEST_F(DosPathTest, LookupIgnoresCaseButNeverGuesses) {
    struct Case {
        const char* dos;
        std::optional<std::string> host;  // relative to the tree
    };
    const Case cases[] = {
        {"D:\\DATA\\SUB", "Data/Sub"},
        {"D:\\data\\sub\\New File.TXT", "Data/Sub/New File.TXT"},  // missing: kept as written
        {"D:\\Missing\\Deeper", "Missing/Deeper"},
        {"D:\\dup", "dup"},  // exact name wins
        {"D:\\DUP", "DUP"},
        {"D:\\Dup", std::nullopt},  // two case matches, no exact one
        {"D:\\Dup\\x", std::nullopt},
        {"D:\\exact", "exact"},
        {"D:\\FILE.TXT", "file.txt"},
        {"D:\\..\\..\\sibling", "sibling"},
        {"D:\\", ""},
    };
    for (const auto& c : cases) {
        const auto host = dos::toHost(c.dos);
        if (!c.host) {
            EXPECT_FALSE(host) << c.dos;
        } else {
            ASSERT_TRUE(host) << c.dos;
            EXPECT_EQ(*host, c.host->empty() ? tree : tree / *c.host) << c.dos;
        }
    }
    EXPECT_FALSE(dos::isDirectory("D:\\Dup"));
    EXPECT_FALSE(dos::listDir("D:\\Dup"));
}

TEST_F(DosPathTest, DotDotStaysInsideADriveMappedBelowTheRoot) {
    const auto host = dos::toHost("D:\\..\\..\\..\\..");
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, tree);
    ASSERT_TRUE(dos::setCurrentDir("D:\\..\\.."));
    EXPECT_EQ(fs::current_path(), tree);
}

TEST_F(DosPathTest, HostToDosUsesTheLongestMappedPrefixAndKeepsCase) {
    EXPECT_EQ(dos::toDos(tree / "Data" / "Sub"), "D:\\Data\\Sub");
    EXPECT_EQ(dos::toDos(tree), "D:\\");
    EXPECT_EQ(dos::toDos(tree.parent_path()), scratch::onDriveC(tree.parent_path()));
    EXPECT_EQ(dos::toDos("/"), "C:\\");
    EXPECT_EQ(dos::toDos(tree / "x" / ".." / "Data"), "D:\\Data");
    EXPECT_FALSE(dos::toDos(tree / "a\\b"));  // a backslash in a host name has no DOS form
    fs::current_path(tree / "Data");
    EXPECT_EQ(dos::toDos("Sub"), "D:\\Data\\Sub");
}

TEST_F(DosPathTest, DriveReachedThroughALinkStillGetsItsLetter) {
    const auto link = root.path() / "link";
    fs::create_directory_symlink(tree, link);
    scratch::usePlatformDir(root, "[Drives]\nL=" + link.string() + "\n");
    // getcwd reports the real location; the working directory still maps to L:.
    EXPECT_EQ(dos::toDos(tree / "Data"), "L:\\Data");
    EXPECT_EQ(dos::toDos(link / "Data"), "L:\\Data");
}

// Names from old Japanese disks in CP932 bytes, where 0x5C is also the trail byte of
// many double-byte characters: 表 = 95 5C, ソ = 83 5C, 能 = 94 5C.
class ShiftJisDosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree = root.mkdirs("tree");
        root.mkdirs("tree/" + kOmote + "/" + kSoNou);
        root.file("tree/" + kOmote + "/" + kSoNou + "/" + kOmote + ".txt", "x");
        root.mkdirs("tree/caf\xe9/sub");  // Latin-1, its last byte a CP932 lead byte
        scratch::usePlatformDir(root, "[Drives]\nD=" + tree.string() + "\n");
        ASSERT_TRUE(dos::setCurrentDrive('D'));
    }
    const std::string kOmote = "\x95\x5c";          // 表
    const std::string kSoNou = "\x83\x5c\x94\x5c";  // ソ能
    scratch::Dir root;
    fs::path tree;
};

TEST_F(ShiftJisDosPathTest, ATrailByte5CIsNoSeparator) {
    const std::string dir = "D:\\" + kOmote + "\\" + kSoNou;
    const std::string file = dir + "\\" + kOmote + ".txt";
    struct Case {
        std::string in, full;
    };
    const Case cases[] = {
        {dir, dir},
        {dir + "\\", dir},
        {"d:\\" + kOmote + "\\\\" + kSoNou + "\\.\\", dir},
        {dir + "\\..", "D:\\" + kOmote},
        {"D:\\" + kOmote + "\\..\\" + kOmote, "D:\\" + kOmote},
        {file, file},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::fullPath(c.in).value_or("<none>"), c.full) << c.in;

    ASSERT_TRUE(dos::toHost(file));
    EXPECT_EQ(*dos::toHost(file), tree / kOmote / kSoNou / (kOmote + ".txt"));
    EXPECT_TRUE(dos::isDirectory(dir));
    EXPECT_TRUE(dos::isReadableFile(file));
    EXPECT_EQ(dos::toDos(tree / kOmote / kSoNou).value_or("<none>"), dir);
    EXPECT_EQ(dos::toDos(tree / kOmote / kSoNou / (kOmote + ".txt")).value_or("<none>"), file);
    ASSERT_TRUE(dos::setCurrentDir(dir));
    EXPECT_EQ(dos::currentDir(), dir);
    EXPECT_EQ(dos::fullPath(kOmote + ".txt").value_or("<none>"), file);

    const auto listed = dos::listDir("D:\\" + kOmote);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, kSoNou);
    EXPECT_TRUE(listed->front().isDir);
}

TEST_F(ShiftJisDosPathTest, ATrailByteIsNoLetterWhenCaseIsIgnored) {
    root.mkdirs(
        "tree/\x83\x61"
        "a");  // ヂ, then the letter a
    EXPECT_EQ(dos::toHost("D:\\\x83\x61"
                          "A")
                  .value_or("<none>"),
              tree /
                  "\x83\x61"
                  "a");
    EXPECT_FALSE(dos::isDirectory(
        "D:\\\x83\x41"
        "a"));  // ア + a is another name
}

TEST_F(ShiftJisDosPathTest, AHostNameThatWouldTakeTheSeparatorAsItsTrailByteHasNoDosForm) {
    // "caf\xe9\sub" reads as one name "caf" + (E9 5C) + "sub": no DOS text names sub.
    EXPECT_EQ(dos::toDos(tree / "caf\xe9").value_or("<none>"), "D:\\caf\xe9");
    EXPECT_FALSE(dos::toDos(tree / "caf\xe9" / "sub"));
}

}  // namespace
