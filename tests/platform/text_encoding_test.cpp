#include "platform/dos_platform.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Validation, AcceptsWellFormedAndRejectsMalformedSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"C:\\DATA", true},
        {"ＭＳ 明朝", true},
        {"\xF0\x9F\x98\x80", true},   // U+1F600, four bytes
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong "/", three bytes
        {"\xED\xA0\x80", false},      // UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE6\x98", false},          // cut off
        {"\x82\x6C\x82\x72", false},  // Shift-JIS "ＭＳ"
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Cp932Decoding, DecodesWindowsCodePageIncludingExtensions) {
    struct Case {
        std::string cp932, utf8;
    };
    const Case cases[] = {
        {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "ＭＳ 明朝"},
        {"\x88\xB3\x8F\x6B", "圧縮"},
        {"\xB1\xB2\xB3", "ｱｲｳ"},                         // half-width katakana
        {"\x87\x40", "①"},                               // NEC row 13
        {"\xFA\x40", "ⅰ"},                               // IBM extension
        {"\x81\x60", "～"},                              // the CP932 mapping of the wave dash
        {"C:\\\x83\x66\x81\x5B\x83\x5E", "C:\\データ"},  // 0x5C trail byte stays inside the character
    };
    for (const auto& c : cases) EXPECT_EQ(dos::cp932ToUtf8(c.cp932), c.utf8);
}

TEST(Cp932Decoding, MarksUndecodableBytesAndGoesOn) {
    EXPECT_EQ(dos::cp932ToUtf8("a\xFF"
                               "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(dos::cp932ToUtf8("ab\x82"), "ab\xEF\xBF\xBD");  // lead byte cut off at the end
    EXPECT_EQ(dos::cp932ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextDecoding, KeepsUtf8FallsBackToCp932AndDropsByteOrderMark) {
    EXPECT_EQ(dos::decodeText("圧縮"), "圧縮");
    EXPECT_EQ(dos::decodeText("\x88\xB3\x8F\x6B"), "圧縮");
    EXPECT_EQ(dos::decodeText("\xEF\xBB\xBF[Drives]"), "[Drives]");
}

}  // namespace
