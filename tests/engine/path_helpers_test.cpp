#include "engine/path_helpers.h"
#include "engine/dos_text.h"
#include "tests/platform/support/scratch.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* in;
    const char* out;
};

TEST(PathLastName, TextAfterTheLastBackslash) {
    const Case cases[] = {
        {"C:\\DATA", "DATA"},
        {"C:\\DATA\\SUB", "SUB"},
        {"C:\\", ""},
        {"D:\\OUT\\", ""},
        {"DATA", ""},
        {"\\DATA", ""},
        {"", ""},
        {"C:\\データ\\圧縮", "圧縮"},
        {"\\A\\B", "B"},
    };
    for (const auto& c : cases) EXPECT_EQ(Path_LastName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(PathParent, DirectoryThatContainsThePath) {
    const Case cases[] = {
        {"C:\\DATA\\SUB", "C:\\DATA"}, {"C:\\DATA", "C:\\"}, {"C:\\", "C:\\"}, {"NAME", ""}, {"\\X", ""}, {"AB:\\X", "AB:"}, {"C:\\データ\\圧縮", "C:\\データ"}, {"\U0001D538:\\X", "\U0001D538:\\"},  // two characters, one of them outside 16 bits
    };
    for (const auto& c : cases) EXPECT_EQ(Path_Parent(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(PathShorten, KeepsTheFirstTwoAndLastTwoComponentsOfLongPaths) {
    const Case cases[] = {
        {"", ""},
        {"C:\\A\\B\\C", "C:\\A\\B\\C"},
        {"C:\\A\\B\\C\\D", "C:\\A\\...\\C\\D"},
        {"C:\\WINDOWS\\SYSTEM\\DATA\\OLD\\X", "C:\\WINDOWS\\...\\OLD\\X"},
        {"C:\\A\\B\\C\\D\\", "C:\\A\\...\\D\\"},
        {"C:\\データ\\一\\二\\三\\四", "C:\\データ\\...\\三\\四"},
        {"NOSEPARATOR", "NOSEPARATOR"},
        {"\\\\\\\\", "\\\\...\\\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(Path_Shorten(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    QString deep = "C:";
    for (int i = 0; i < 300; ++i) deep += QString("\\D%1").arg(i);
    EXPECT_EQ(Path_Shorten(deep), "C:\\D0\\...\\D298\\D299");
}

TEST(NameUpper, OnlyAsciiLettersChange) {
    const Case cases[] = {
        {"c:\\data", "C:\\DATA"},
        {"ａｂｃｚ", "ａｂｃｚ"},  // full-width small letters
        {"ｱｲｳﾞ", "ｱｲｳﾞ"},          // half-width katakana
        {"αβςω", "αβςω"},          // Greek
        {"абвяё", "абвяё"},        // Cyrillic, ё included
        {"éß", "éß"},
        {"圧縮ファイル_1.lzh", "圧縮ファイル_1.LZH"},
        {"\U0001D4B6x", "\U0001D4B6X"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Name_Upper(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Names in CP932 bytes, where 0x5C ("\\") is also a trail byte: 表 = 95 5C, ソ = 83 5C,
// 能 = 94 5C. Such a trail byte separates nothing.
TEST(PathHelpers, ShiftJisTrailByte5CIsNoSeparator) {
    const auto text = [](const std::string& bytes) { return Dos_ToText(bytes); };
    const std::string omote = "\x95\x5c", soNou = "\x83\x5c\x94\x5c";
    EXPECT_EQ(Path_LastName(text("C:\\DATA\\" + omote)), text(omote));
    EXPECT_EQ(Path_LastName(text("C:\\" + omote + "\\" + soNou)), text(soNou));
    EXPECT_EQ(Path_Parent(text("C:\\" + omote + "\\" + soNou)), text("C:\\" + omote));
    EXPECT_EQ(Path_Parent(text("C:\\" + omote)), text("C:\\"));
    EXPECT_EQ(Path_Shorten(text("C:\\" + omote + "\\B\\C\\" + soNou)), text("C:\\" + omote + "\\...\\C\\" + soNou));
    EXPECT_EQ(Path_Shorten(text("C:\\" + omote + "\\" + soNou)), text("C:\\" + omote + "\\" + soNou));
    // The trail byte 0x61 of 0x83 0x61 is no letter a; the a after the name is.
    EXPECT_EQ(Name_Upper(text("\x83\x61"
                              "a.lzh")),
              text("\x83\x61"
                   "A.LZH"));
}

// D: maps a real tree with a file and a directory.
class PathOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree = root.mkdirs("tree");
        root.mkdirs("tree/Data/Sub");
        root.file("tree/Data/List.vlm", "C:\\OUT\r\n");
        scratch::usePlatformDir(root, "[Drives]\nD=" + tree.string() + "\n");
        ASSERT_TRUE(dos::setCurrentDrive('D'));
    }
    scratch::Dir root;
    fs::path tree;
};

TEST_F(PathOnDiskTest, FileExistsOnlyForFilesThatOpen) {
    EXPECT_TRUE(File_Exists("D:\\DATA\\LIST.VLM"));
    EXPECT_TRUE(File_Exists("d:\\data\\list.vlm"));
    EXPECT_FALSE(File_Exists("D:\\Data"));
    EXPECT_FALSE(File_Exists("D:\\Data\\none.vlm"));
    EXPECT_FALSE(File_Exists("D:\\Data/List.vlm"));
    EXPECT_FALSE(File_Exists(""));
}

TEST_F(PathOnDiskTest, DirExistsMakesItTheCurrentDirectoryOfItsDrive) {
    EXPECT_TRUE(Dir_Exists("D:\\DATA\\SUB"));
    EXPECT_EQ(dos::currentDir(), "D:\\Data\\Sub");
    EXPECT_EQ(fs::current_path(), tree / "Data" / "Sub");

    EXPECT_FALSE(Dir_Exists("D:\\Data\\Missing"));
    EXPECT_FALSE(Dir_Exists("D:\\Data\\List.vlm"));
    EXPECT_EQ(dos::currentDir(), "D:\\Data\\Sub");

    // Another drive: its current directory changes, the current drive does not.
    EXPECT_TRUE(Dir_Exists(QString::fromStdString(scratch::onDriveC(tree / "Data"))));
    EXPECT_EQ(dos::currentDrive(), 'D');
    EXPECT_EQ(fs::current_path(), tree / "Data" / "Sub");
}

TEST_F(PathOnDiskTest, NormaliseAppliesDotsNeverAboveTheRoot) {
    ASSERT_TRUE(Dir_Exists("D:\\Data"));
    const Case cases[] = {
        {"D:\\Data\\Sub\\..\\..", "D:\\"},
        {"D:\\..\\..\\..\\Data", "D:\\Data"},
        {"C:\\..\\..\\..", "C:\\"},
        {"D:\\Data\\.\\Sub\\.", "D:\\Data\\Sub"},
        {"d:\\data\\sub\\..", "D:\\data"},
        {"Sub\\..\\..", "D:\\"},   // relative: against D:'s current directory
        {"D:\\Data", "D:\\Data"},  // nothing to apply: as written
        {"d:\\data\\\\sub\\", "d:\\data\\\\sub\\"},
        {"D:\\three...dots\\.x", "D:\\three...dots\\.x"},
        {"Q:\\Unmapped\\..", "Q:\\Unmapped\\.."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Path_Normalise(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Upper case only where it still names the entry picked: beside "DATA", "Data" would
// name the other directory; beside "twin", "TWIN" would name neither for sure.
TEST_F(PathOnDiskTest, UpperCaseOnlyWhereItNamesTheSameEntry) {
    for (const char* d : {"tree/Pick/Data", "tree/Pick/DATA", "tree/Pick/Solo", "tree/Pick/Twin", "tree/Pick/twin",
                          "tree/Pick/Wide ａｂ", "tree/Pick/Plain", "tree/Case/sub", "tree/CASE", "tree/Only/inner"})
        root.mkdirs(d);
    root.file("tree/Pick/PLAIN", "a file of that name");
    const auto names = [](const char* list) { return QString::fromUtf8(list).split(u'|'); };
    EXPECT_EQ(Names_Upper("D:\\Pick", names("Data|DATA|Solo|Twin|twin|Wide ａｂ|Plain|Ghost")),
              names("Data|DATA|SOLO|Twin|twin|WIDE ａｂ|Plain|Ghost"));
    const Case paths[] = {
        {"D:\\Pick\\Data", "D:\\PICK\\Data"},
        {"D:\\Pick\\Solo", "D:\\PICK\\SOLO"},
        {"D:\\Case\\sub", "D:\\Case\\SUB"},
        {"d:\\Only\\inner", "D:\\ONLY\\INNER"},
        {"D:\\Only\\", "D:\\ONLY\\"},
        {"D:\\", "D:\\"},
        {"relative\\path", "relative\\path"},
    };
    for (const auto& c : paths) EXPECT_EQ(Path_Upper(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    for (const auto& c : paths) {
        if (QString::fromUtf8(c.in).startsWith("relative")) continue;
        EXPECT_EQ(dos::toHost(c.out), dos::toHost(c.in)) << c.in;
    }
}

TEST_F(PathOnDiskTest, ShiftJisNamesAreFoundAndKeptOnDisk) {
    const std::string omote = "\x95\x5c", soNou = "\x83\x5c\x94\x5c";  // 表, ソ能
    root.mkdirs("tree/" + omote + "/" + soNou);
    root.file("tree/" + omote + "/" + soNou + "/" + omote + ".vlm", "x");
    const QString dir = Dos_ToText("D:\\" + omote + "\\" + soNou);
    EXPECT_TRUE(File_Exists(dir + Dos_ToText("\\" + omote + ".vlm")));
    ASSERT_TRUE(Dir_Exists(dir));
    EXPECT_EQ(fs::current_path(), tree / omote / soNou);
    EXPECT_EQ(Path_Normalise(dir + QStringLiteral("\\..\\.")), Dos_ToText("D:\\" + omote));
    EXPECT_EQ(Path_Upper(Dos_ToText("d:\\" + omote + "\\" + soNou)), dir);
}

TEST_F(PathOnDiskTest, SystemDirectoryIsTheDosFormOfTheLibraryDirectory) {
    EXPECT_EQ(SysDir_Get().toStdString(), dos::toDos(VELMORA_SYSTEM_DIR).value());
    dos::setSystemDirectory(tree / "Data");
    EXPECT_EQ(SysDir_Get(), "D:\\Data");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
