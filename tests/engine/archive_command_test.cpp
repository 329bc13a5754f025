#include "engine/archive_command.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

namespace {

void defaults() {
    Lzh_Option = QStringLiteral("u -+");
    TMP_DIR = QStringLiteral("C:\\TEMP");
    UCase = true;
    SubDir = 1;
    Hiddn = 0;
    Jibun = 0;
}

QString command(const QString& source, const QString& output) {
    const QString name = source.mid(source.lastIndexOf(u'\\') + 1);
    return Archive_Command(source, Archive_Path(output, name));
}

}  // namespace

TEST(ArchiveCommand, DefaultsGiveTheClassicCommandByteForByte) {
    defaults();
    EXPECT_EQ(command(QStringLiteral("C:\\DATA"), QStringLiteral("D:\\OUT")).toStdString(),
              "u -+ -xr  -wC:\\TEMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS "
              "D:\\OUT\\DATA.LZH *.*");
}

struct SwitchCase {
    qint16 subDir, hiddn, jibun;
    const char* expected;
};

class ArchiveCommandSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ArchiveCommandSwitches, EachOptionCombination) {
    defaults();
    const SwitchCase c = GetParam();
    SubDir = c.subDir;
    Hiddn = c.hiddn;
    Jibun = c.jibun;
    EXPECT_EQ(command(QStringLiteral("C:\\DATA"), QStringLiteral("D:\\OUT")).toStdString(),
              c.expected);
}

#define EXCL " -wC:\\TEMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS D:\\OUT\\DATA.LZH "
INSTANTIATE_TEST_SUITE_P(
    Options, ArchiveCommandSwitches,
    ::testing::Values(SwitchCase{0, 0, 0, "u -+ -x" EXCL "*.*"},
                      SwitchCase{0, 1, 0, "u -+ -xa" EXCL "*.*"},
                      SwitchCase{1, 0, 0, "u -+ -xr " EXCL "*.*"},
                      SwitchCase{1, 1, 0, "u -+ -xra " EXCL "*.*"},
                      SwitchCase{0, 0, 1, "u -+ -x" EXCL "C:\\DATA\\*.*"},
                      SwitchCase{0, 1, 1, "u -+ -xa" EXCL "C:\\DATA\\*.*"},
                      SwitchCase{1, 0, 1, "u -+ -xr " EXCL "C:\\DATA\\*.*"},
                      SwitchCase{1, 1, 1, "u -+ -xra " EXCL "C:\\DATA\\*.*"},
                      // Values other than 0 count as on.
                      SwitchCase{2, 7, 0, "u -+ -xra " EXCL "*.*"}));
#undef EXCL

TEST(ArchiveCommand, OutputAtADriveRootGetsOneBackslash) {
    defaults();
    EXPECT_EQ(Archive_Path(QStringLiteral("D:\\"), QStringLiteral("DATA")),
              QStringLiteral("D:\\DATA.LZH"));
    EXPECT_EQ(Archive_Path(QStringLiteral("D:\\OUT"), QStringLiteral("DATA")),
              QStringLiteral("D:\\OUT\\DATA.LZH"));
}

TEST(ArchiveCommand, UCaseUpperCasesOnlySingleByteLettersOfTheName) {
    defaults();
    EXPECT_EQ(Archive_Path(QStringLiteral("D:\\out"), QStringLiteral("data1ｄａｔａ")),
              QStringLiteral("D:\\out\\DATA1ｄａｔａ.LZH"));
    UCase = false;
    EXPECT_EQ(Archive_Path(QStringLiteral("D:\\out"), QStringLiteral("Data")),
              QStringLiteral("D:\\out\\Data.LZH"));
}

TEST(ArchiveCommand, EmptyTemporaryDirectoryStillSendsTheBareSwitch) {
    defaults();
    TMP_DIR.clear();
    EXPECT_TRUE(command(QStringLiteral("C:\\DATA"), QStringLiteral("D:\\OUT"))
                    .startsWith(QStringLiteral("u -+ -xr  -w -jx386SPART.PAR ")));
}

TEST(ArchiveCommand, PiecesWithSpacesOrQuotesAreQuotedAsOnePiece) {
    defaults();
    TMP_DIR = QStringLiteral("C:\\MY TEMP");
    Jibun = 1;
    EXPECT_EQ(command(QStringLiteral("C:\\MY \"DATA\""), QStringLiteral("D:\\OUT DIR")),
              QStringLiteral("u -+ -xr  -w\"C:\\MY TEMP\" -jx386SPART.PAR -jxWIN386.SWP "
                             "-jxPAGEFILE.SYS \"D:\\OUT DIR\\MY \"\"DATA\"\".LZH\" "
                             "\"C:\\MY \"\"DATA\"\"\\*.*\""));
}

TEST(ArchiveCommand, QuoteLeavesPlainPiecesAlone) {
    EXPECT_EQ(Command_Quote(QStringLiteral("D:\\OUT\\DATA.LZH")), QStringLiteral("D:\\OUT\\DATA.LZH"));
    EXPECT_EQ(Command_Quote(QStringLiteral("A\tB")), QStringLiteral("\"A\tB\""));
    EXPECT_EQ(Command_Quote(QStringLiteral("\"")), QStringLiteral("\"\"\"\""));
    EXPECT_EQ(Command_Quote(QStringLiteral("ＤＡＴＡ　Ｘ")), QStringLiteral("ＤＡＴＡ　Ｘ"));
}
