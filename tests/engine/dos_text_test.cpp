// DOS path text from disks whose names are not UTF-8 (CP932 bytes from old Japanese
// data, Latin-1) passes through QString and comes back byte for byte.
#include "engine/dos_text.h"
#include "engine/visible_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DosText, BytesThatAreNotUtf8ComeBackUnchanged) {
    const std::string cases[] = {
        "C:\\DATA",
        "C:\\データ\\圧縮",
        "C:\\\x95\x5c\\\x83\x5c\x94\x5c.txt",  // 表\ソ能.txt
        "C:\\caf\xe9",
        "\x95",                          // a lead byte cut off
        "\xed\xa0\x80\xf0\x9f\x98\x80",  // a UTF-16 surrogate in UTF-8 form, then 😀
        "\x82\xa0\xe3\x81\x82",          // あ in CP932, then あ in UTF-8
    };
    for (const std::string& bytes : cases) EXPECT_EQ(Dos_FromText(Dos_ToText(bytes)), bytes) << bytes;
    EXPECT_EQ(Dos_ToText("C:\\データ"), QStringLiteral("C:\\データ"));  // UTF-8 reads as text
}

TEST(DosText, OnlyTheSeparatingBackslashesAreSeparators) {
    struct Case {
        std::string path;
        QList<qsizetype> separators;  // positions in the text
    };
    const Case cases[] = {
        {"C:\\A\\B", {2, 4}},
        {"C:\\データ\\B", {2, 6}},
        {"C:\\\x95\x5c", {2}},
        {"C:\\\x95\x5c\\\x83\x5c\x94\x5c\\", {2, 5, 10}},
        {"\x5c\x95\x5c\x5c", {0, 3}},
    };
    for (const Case& c : cases) {
        const QString text = Dos_ToText(c.path);
        EXPECT_EQ(Dos_Separators(text), c.separators) << c.path;
        EXPECT_EQ(Dos_LastSeparator(text), c.separators.isEmpty() ? -1 : c.separators.back()) << c.path;
    }
}

TEST(DosText, ShownAsTheCp932CharactersTheyForm) {
    EXPECT_EQ(Text_Visible(Dos_ToText("C:\\\x95\x5c\\\x83\x5c\x94\x5c.txt")), QStringLiteral("C:\\表\\ソ能.txt"));
    EXPECT_EQ(Text_Visible(Dos_ToText("C:\\caf\xe9")), QStringLiteral("C:\\caf<xE9>"));
    EXPECT_EQ(Text_Visible(Dos_ToText("\x95\x5c\n")), QStringLiteral("表<U+000A>"));
}

}  // namespace
