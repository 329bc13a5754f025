#include "engine/dir_validate.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "support/sandbox.h"
#include "support/test_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const QString kOutputRefused = QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘが圧縮ﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを含んでいます。");
const QString kTempRefused = QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘがﾃﾝﾎﾟﾗﾘﾃﾞｨﾚｸﾄﾘを含んでいます。");
const QString kGone = QStringLiteral("このﾃﾞｨﾚｸﾄﾘは現在存在していません。");

// Paths are written with {T} for the test's own directory (an existing D:\... path).
struct ValidateCase {
    const char* label;
    qint16 subDir;
    const char* source;
    const char* output;
    const char* temporary;
    const QString* message;  // nullptr: accepted
};

class DirValidate : public ::testing::TestWithParam<ValidateCase> {};

QString expand(const char* path, const QString& t) {
    return QString::fromUtf8(path).replace(QStringLiteral("{T}"), t);
}

// Validates the case's directories ({T} being t) and checks the answer and the message.
void expectVerdict(const ValidateCase& c, const QString& t) {
    SubDir = c.subDir;
    TestWindow window;
    const bool accepted = Dir_Validate(window, expand(c.source, t), expand(c.output, t),
                                       expand(c.temporary, t));
    EXPECT_EQ(accepted, c.message == nullptr);
    const QStringList expected = c.message ? QStringList{*c.message} : QStringList{};
    EXPECT_EQ(window.messages, expected);
}

}  // namespace

TEST_P(DirValidate, RefusesContainedOutputOrTemporaryDirectories) {
    const ValidateCase c = GetParam();
    const QString t = sandbox::testDir();
    sandbox::makeTree(sandbox::host(t), {QStringLiteral("DATA/OUT/"), QStringLiteral("DATAOUT/")});
    expectVerdict(c, t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirValidate,
    ::testing::Values(
        ValidateCase{"OutputIsSource", 1, "{T}\\DATA", "{T}\\DATA", "", &kOutputRefused},
        ValidateCase{"OutputBelowIgnoringCase", 1, "{T}\\DATA", "{T}\\data\\out", "", &kOutputRefused},
        ValidateCase{"SharedBeginningIsNotContainment", 1, "{T}\\DATA", "{T}\\DATAOUT", "", nullptr},
        ValidateCase{"OutputBelowWithoutSubDir", 0, "{T}\\DATA", "{T}\\DATA\\OUT", "", nullptr},
        ValidateCase{"OutputIsSourceWithoutSubDir", 0, "{T}\\DATA", "{T}\\data", "", &kOutputRefused},
        ValidateCase{"OutputAboveSource", 1, "{T}\\DATA", "D:\\", "", nullptr},
        ValidateCase{"OtherSubDirValueGetsTheWholePathTest", 2, "{T}\\DATA", "{T}\\DATA\\OUT", "", nullptr},
        ValidateCase{"TemporaryBelow", 1, "{T}\\DATA", "E:\\", "{T}\\DATA\\OUT", &kTempRefused},
        ValidateCase{"TemporaryIsSourceWithoutSubDir", 0, "{T}\\DATA", "E:\\", "{T}\\DATA", &kTempRefused},
        ValidateCase{"TemporaryBelowWithoutSubDir", 0, "{T}\\DATA", "E:\\", "{T}\\DATA\\OUT", nullptr},
        ValidateCase{"OutputCheckedBeforeTemporary", 1, "{T}\\DATA", "{T}\\DATA", "{T}\\DATA", &kOutputRefused},
        ValidateCase{"EmptyTemporaryNeverRefuses", 1, "{T}\\DATA", "E:\\", "", nullptr},
        ValidateCase{"DriveRootHoldsItsDrive", 1, "D:\\", "D:\\OUT", "", &kOutputRefused},
        ValidateCase{"DriveRootAndAnotherDrive", 1, "D:\\", "E:\\", "", nullptr},
        ValidateCase{"FullWidthCaseIsNotIgnored", 1, "{T}\\ＤＡＴＡ", "{T}\\ｄａｔａ\\OUT", "", &kGone},
        ValidateCase{"MissingDirectory", 1, "{T}\\GONE", "E:\\", "", &kGone},
        ValidateCase{"DriveNotReady", 1, "N:\\DATA", "E:\\", "", &kGone},
        ValidateCase{"UnmappedDrive", 1, "Q:\\DATA", "E:\\", "", &kGone}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DirValidateSideEffects, LeavesTheSourceCurrentOnItsDrive) {
    const QString t = sandbox::testDir();
    sandbox::makeTree(sandbox::host(t), {QStringLiteral("DATA/")});
    SubDir = 1;
    ASSERT_TRUE(dos::setCurrentDrive('E'));
    TestWindow window;
    ASSERT_TRUE(Dir_Validate(window, t + QStringLiteral("\\data"), QStringLiteral("E:\\"), QString()));
    EXPECT_EQ(dos::currentDrive(), 'D');
    EXPECT_EQ(QString::fromStdString(dos::currentDir()).toUpper(), (t + QStringLiteral("\\DATA")).toUpper());
    EXPECT_EQ(std::filesystem::current_path(), sandbox::host(t + QStringLiteral("\\DATA")));
}

// Making a directory current on the current drive goes straight to it; when it is gone
// and so is the drive's own current directory, the drive's root is current afterwards,
// as when the drive is made current first.
TEST(DirValidateSideEffects, GoneSourceAfterAGoneCurrentDirectoryLeavesTheDriveRoot) {
    const QString t = sandbox::testDir();
    sandbox::makeTree(sandbox::host(t), {QStringLiteral("OLD/"), QStringLiteral("NEXT/")});
    TestWindow window;
    ASSERT_TRUE(Dir_MakeCurrent(t + QStringLiteral("\\OLD")));
    ASSERT_TRUE(Dir_MakeCurrent(t + QStringLiteral("\\NEXT")));
    EXPECT_EQ(std::filesystem::current_path(), sandbox::host(t + QStringLiteral("\\NEXT")));

    std::filesystem::remove(sandbox::host(t + QStringLiteral("\\NEXT")));
    EXPECT_FALSE(Dir_Validate(window, t + QStringLiteral("\\GONE"), QString(), QString()));
    EXPECT_EQ(window.messages, QStringList{kGone});
    EXPECT_EQ(dos::currentDir(), std::string("D:\\"));
    EXPECT_EQ(std::filesystem::current_path(), sandbox::host(QStringLiteral("D:\\")));
}

namespace {

// The same checks on the directories themselves, whatever names them: H: maps the
// output directory {T}\DATA\OUT inside the source, I: the source {T}\DATA itself, LINK
// leads into the source and ELSE to its sibling.
class DirValidateOnDisk : public ::testing::TestWithParam<ValidateCase> {
protected:
    void SetUp() override {
        t = sandbox::testDir();
        const std::filesystem::path h = sandbox::host(t);
        sandbox::makeTree(h, {QStringLiteral("DATA/OUT/DEEP/"), QStringLiteral("DATAOUT/")});
        std::filesystem::create_directory_symlink(h / "DATA" / "OUT", h / "LINK");
        std::filesystem::create_directory_symlink(h / "DATAOUT", h / "ELSE");
        drivesIni = sandbox::root() / "config" / "velmora" / "DRIVES.INI";
        std::ifstream in(drivesIni, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
        std::ofstream(drivesIni, std::ios::binary)
            << original << "H=" << (h / "DATA" / "OUT").string() << "\r\nI=" << (h / "DATA").string() << "\r\n";
        dos::reloadDrives();
    }
    void TearDown() override {
        std::ofstream(drivesIni, std::ios::binary) << original;
        dos::reloadDrives();
    }

    QString t;
    std::filesystem::path drivesIni;
    std::string original;
};

}  // namespace

TEST_P(DirValidateOnDisk, RefusesTheRealDirectoriesWhateverNamesThem) {
    expectVerdict(GetParam(), t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirValidateOnDisk,
    ::testing::Values(
        ValidateCase{"OutputOnADriveMappedInsideTheSource", 1, "{T}\\DATA", "H:\\", "", &kOutputRefused},
        ValidateCase{"OutputBelowADriveMappedInsideTheSource", 1, "{T}\\DATA", "H:\\DEEP", "", &kOutputRefused},
        ValidateCase{"SourceByAnotherLetter", 1, "I:\\", "{T}\\DATA\\OUT", "", &kOutputRefused},
        ValidateCase{"OneDirectoryByTwoLettersWithoutSubDir", 0, "I:\\", "{T}\\DATA", "", &kOutputRefused},
        ValidateCase{"DriveInsideTheSourceWithoutSubDir", 0, "{T}\\DATA", "H:\\", "", nullptr},
        ValidateCase{"OutputSpelledAroundTheSource", 1, "{T}\\DATA", "{T}\\DATAOUT\\..\\DATA\\OUT", "",
                     &kOutputRefused},
        ValidateCase{"OutputThroughALinkIntoTheSource", 1, "{T}\\DATA", "{T}\\LINK\\DEEP", "", &kOutputRefused},
        ValidateCase{"TemporaryThroughALinkIntoTheSource", 1, "{T}\\DATA", "E:\\", "{T}\\LINK", &kTempRefused},
        ValidateCase{"TemporaryNotMadeYetInsideTheSource", 1, "{T}\\DATA", "E:\\", "H:\\NEW\\TMP", &kTempRefused},
        ValidateCase{"OutputThroughALinkToASibling", 1, "{T}\\DATA", "{T}\\ELSE", "", nullptr},
        ValidateCase{"SiblingOfTheSourceByAnotherLetter", 1, "I:\\", "{T}\\DATAOUT", "", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });
