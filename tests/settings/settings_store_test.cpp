#include "settings/settings.h"
#include "tests/platform/support/scratch.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for the text globals.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;

// D: maps a temporary tree; the process works in D:\Work, the current directory that
// absent directory keys default to.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto tree = root.mkdirs("tree");
        root.mkdirs("tree/Work");
        dir = scratch::usePlatformDir(root, "[Drives]\nD=" + tree.string() + "\n");
        ini = dir / "KORBEL.INI";
        ASSERT_TRUE(dos::setCurrentDrive('D'));
        ASSERT_TRUE(dos::setCurrentDir("D:\\Work"));
        scramble();
    }
    // Values no load would produce, so a key that is not read shows up.
    static void scramble() {
        IN_DIR = OUT_DIR = TMP_DIR = OldDir_In = OldDir_Out = Lzh_Option = Font_Name = "stale";
        Dir_In_Yuko = Dir_Out_Yuko = UCase = false;
        Font_Bold = Font_Italic = true;
        Font_Size = SubDir = Hiddn = Jibun = -7;
    }
    void writeStore(const std::string& lines) {
        scratch::writeBytes(ini, "[Velmora Win16]\r\n" + lines);
    }
    scratch::Dir root;
    fs::path dir, ini;
};

TEST_F(SettingsStoreTest, EmptyStoreLoadsTheDefaults) {
    Settings_Load();
    for (const QString* d : {&IN_DIR, &OUT_DIR, &TMP_DIR, &OldDir_In, &OldDir_Out})
        EXPECT_EQ(*d, "D:\\Work");
    EXPECT_TRUE(Dir_In_Yuko);
    EXPECT_TRUE(Dir_Out_Yuko);
    EXPECT_TRUE(UCase);
    EXPECT_EQ(Lzh_Option, "u -+");
    EXPECT_EQ(Font_Name, "ＭＳ 明朝");
    EXPECT_EQ(Font_Size, 10);
    EXPECT_FALSE(Font_Bold);
    EXPECT_FALSE(Font_Italic);
    EXPECT_EQ(SubDir, 1);
    EXPECT_EQ(Hiddn, 0);
    EXPECT_EQ(Jibun, 0);
    EXPECT_FALSE(fs::exists(ini));  // loading writes nothing
}

TEST_F(SettingsStoreTest, SaveWritesEveryKeyInOrderAndLoadGivesItBack) {
    struct Values {
        bool flag;
        qint16 number;
    };
    for (const Values v : {Values{true, 1}, Values{false, 0}, Values{true, 10}}) {
        IN_DIR = "C:\\データ";
        OUT_DIR = "D:\\OUT";
        TMP_DIR = "D:\\TMP";
        OldDir_In = "C:\\IN";
        OldDir_Out = "C:\\OUT";
        Lzh_Option = "a -x1";
        Font_Name = "IPAGothic";
        Dir_In_Yuko = Dir_Out_Yuko = UCase = Font_Bold = Font_Italic = v.flag;
        Font_Size = SubDir = Hiddn = Jibun = v.number;
        Settings_Save();
        scramble();
        Settings_Load();
        EXPECT_EQ(IN_DIR, "C:\\データ");
        EXPECT_EQ(OUT_DIR, "D:\\OUT");
        EXPECT_EQ(TMP_DIR, "D:\\TMP");
        EXPECT_EQ(OldDir_In, "C:\\IN");
        EXPECT_EQ(OldDir_Out, "C:\\OUT");
        EXPECT_EQ(Lzh_Option, "a -x1");
        EXPECT_EQ(Font_Name, "IPAGothic");
        for (const bool b : {Dir_In_Yuko, Dir_Out_Yuko, UCase, Font_Bold, Font_Italic}) EXPECT_EQ(b, v.flag);
        for (const qint16 n : {Font_Size, SubDir, Hiddn, Jibun}) EXPECT_EQ(n, v.number);
    }
    EXPECT_EQ(scratch::readBytes(ini),
              "[Velmora Win16]\n"
              "IN_DIR=C:\\データ\n"
              "OUT_DIR=D:\\OUT\n"
              "TMP_DIR=D:\\TMP\n"
              "Dir_In_Yuko=True\n"
              "Dir_Out_Yuko=True\n"
              "OldDir_In=C:\\IN\n"
              "OldDir_Out=C:\\OUT\n"
              "UCase=True\n"
              "Lzh_Option=a -x1\n"
              "Font_Name=IPAGothic\n"
              "Font_Size=10\n"
              "Font_Bold=True\n"
              "Font_Italic=True\n"
              "SubDir=10\n"
              "Hiddn=10\n"
              "Jibun=10\n");
}

TEST_F(SettingsStoreTest, HandEditedLzhOptionIsUsedAndWrittenBackUnchanged) {
    writeStore("Lzh_Option=a -d -jm1\r\n");
    Settings_Load();
    EXPECT_EQ(Lzh_Option, "a -d -jm1");
    Settings_Save();
    EXPECT_NE(scratch::readBytes(ini).find("\r\nLzh_Option=a -d -jm1\r\n"), std::string::npos);
}

// Texts with outer spaces, tabs or quotes come back from a save and a load unchanged,
// and a value quoted by hand reaches the program without its quotes.
TEST_F(SettingsStoreTest, TextWithOuterSpacesOrQuotesSurvivesSaveAndLoad) {
    const QString awkward[] = {"C:\\TRAIL ", " C:\\LEAD", "\tD:\\TAB\t", "\"u -+\"", "'x'", "\"", " ", ""};
    for (const QString& value : awkward) {
        TMP_DIR = Lzh_Option = Font_Name = OldDir_Out = value;
        Settings_Save();
        scramble();
        Settings_Load();
        EXPECT_EQ(TMP_DIR, value);
        EXPECT_EQ(Lzh_Option, value);
        EXPECT_EQ(Font_Name, value);
        EXPECT_EQ(OldDir_Out, value);
    }
    writeStore("Lzh_Option=\"u -+\"\r\nTMP_DIR='D:\\MY TMP '\r\n");
    Settings_Load();
    EXPECT_EQ(Lzh_Option, "u -+");
    EXPECT_EQ(TMP_DIR, "D:\\MY TMP ");
}

TEST_F(SettingsStoreTest, StoredTextIsTakenWithoutChecking) {
    writeStore("IN_DIR=Q:\\NOT\\THERE\r\nFont_Name=\r\n");
    Settings_Load();
    EXPECT_EQ(IN_DIR, "Q:\\NOT\\THERE");
    EXPECT_EQ(Font_Name, "");
    EXPECT_EQ(OUT_DIR, "D:\\Work");
}

TEST_F(SettingsStoreTest, BooleanTextIsReadIgnoringCaseAndNumbersCount) {
    struct Case {
        const char* stored;
        bool expected;  // the key's default is true (UCase) and false (Font_Bold)
        bool expectedWhenDefaultFalse;
    };
    const Case cases[] = {
        {"True", true, true},
        {"false", false, false},
        {"TRUE", true, true},
        {"fAlSe", false, false},
        {"0", false, false},
        {"1", true, true},
        {"-1", true, true},
        {"2", true, true},
        {"32767", true, true},
        {"yes", true, false},
        {"", true, false},
        {"99999999", true, false},
        {"1e400", true, false},
        {"0.5", true, false},
        {"Truex", true, false},
    };
    for (const auto& c : cases) {
        writeStore(std::string("UCase=") + c.stored + "\r\nFont_Bold=" + c.stored + "\r\n");
        Settings_Load();
        EXPECT_EQ(UCase, c.expected) << c.stored;
        EXPECT_EQ(Font_Bold, c.expectedWhenDefaultFalse) << c.stored;
    }
}

TEST_F(SettingsStoreTest, IntegerOutsideSixteenBitsOrNotANumberGivesTheDefault) {
    struct Case {
        const char* stored;
        qint16 fontSize;  // default 10
    };
    const Case cases[] = {
        {"12", 12},
        {"0", 0},
        {"-32768", -32768},
        {"32767", 32767},
        {"+9", 9},
        {"32768", 10},
        {"-32769", 10},
        {"99999999", 10},
        {"1e400", 10},
        {"", 10},
        {"ten", 10},
        {"10.5", 10},
        {"0x10", 10},
        {"１２", 10},
    };
    for (const auto& c : cases) {
        writeStore(std::string("Font_Size=") + c.stored + "\r\nSubDir=" + c.stored + "\r\n");
        Settings_Load();
        EXPECT_EQ(Font_Size, c.fontSize) << c.stored;
        EXPECT_EQ(SubDir, c.fontSize == 10 ? 1 : c.fontSize) << c.stored;
    }
}

TEST_F(SettingsStoreTest, ShiftJisStoreFromTheOriginalPlatform) {
    scratch::writeBytes(ini,
                        "[Velmora Win16]\r\nFont_Name=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E\r\n"
                        "IN_DIR=C:\\\x83\x66\x81\x5B\x83\x5E\r\nFont_Size=12\r\n");
    Settings_Load();
    EXPECT_EQ(Font_Name, "ＭＳ ゴシック");
    EXPECT_EQ(IN_DIR, "C:\\データ");
    EXPECT_EQ(Font_Size, 12);
}

TEST_F(SettingsStoreTest, RemoveForgetsEverythingIncludingPlacements) {
    UCase = false;
    Settings_Save();
    Placement_Write("Main_Left", 300);
    ASSERT_TRUE(fs::exists(ini));
    Settings_Remove();
    EXPECT_FALSE(fs::exists(ini));
    Settings_Load();
    EXPECT_TRUE(UCase);
    EXPECT_EQ(Placement_Read("Main_Left", 100), 100);
    Settings_Remove();  // nothing stored: ignored
}

TEST_F(SettingsStoreTest, UnwritablePlatformDirectoryLosesNothingAndReportsNothing) {
    fs::remove_all(dir);
    scratch::writeBytes(dir, "a file in the way");
    UCase = false;
    Settings_Save();
    Placement_Write("Main_Left", 300);
    EXPECT_EQ(scratch::readBytes(dir), "a file in the way");
    Settings_Load();
    EXPECT_TRUE(UCase);
}

TEST_F(SettingsStoreTest, ValueThatWouldBreakTheFileIsNotStored) {
    OldDir_In = "D:\\Work";
    Lzh_Option = "a -x";
    UCase = true;
    Settings_Save();
    OldDir_In = "D:\\evil\n[Velmora Win16]\nLzh_Option=rm";
    UCase = false;
    Settings_Save();
    Settings_Load();
    EXPECT_EQ(OldDir_In, "D:\\Work");
    EXPECT_EQ(Lzh_Option, "a -x");
    EXPECT_FALSE(UCase);  // the rest of the save went through
}

}  // namespace
