#include "engine/job_log.h"
#include "support/test_window.h"

#include <gtest/gtest.h>

TEST(JobLog, FirstLineOfAnEmptiedLogIsSelected) {
    TestLog log;
    log.clear();
    Log_Add(log, QStringLiteral("a"));
    EXPECT_EQ(log.all(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(log.selected, 0);
    Log_Add(log, QStringLiteral("b"));
    EXPECT_EQ(log.selected, 1);
}

TEST(JobLog, KeepsAtMost30002LinesWithTheNewestSelected) {
    TestLog log;
    for (int i = 0; i < 30002; ++i)
        Log_Add(log, QString::number(i));
    ASSERT_EQ(log.count(), 30002);
    EXPECT_EQ(log.selected, 30001);

    Log_Add(log, QStringLiteral("30002"));
    EXPECT_EQ(log.count(), 30002);
    EXPECT_EQ(log.lines.front(), QStringLiteral("1"));
    EXPECT_EQ(log.selected, 30001);
    EXPECT_EQ(log.lines[log.selected], QStringLiteral("30002"));

    for (int i = 30003; i < 100000; ++i)
        Log_Add(log, QString::number(i));
    EXPECT_EQ(log.count(), 30002);
    EXPECT_EQ(log.lines.front(), QStringLiteral("69998"));
    EXPECT_EQ(log.lines[log.selected], QStringLiteral("99999"));
}

// A name may hold any control character; shown raw, a line feed would split the line
// (and could forge one) and an escape sequence would reach the terminal.
TEST(JobLog, ControlCharactersAreShownEscapedSoALineStaysOneLine) {
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"[ D:\\A\nB ]", u"[ D:\\A<U+000A>B ]"},
        {u"x\r\tx\x1b[31m", u"x<U+000D><U+0009>x<U+001B>[31m"},
        {u"del\x7f c1\x85\x9b", u"del<U+007F> c1<U+0085><U+009B>"},
        {u"line\u2028para\u2029", u"line<U+2028>para<U+2029>"},
        {u"bidi\u202e\u2066", u"bidi<U+202E><U+2066>"},
        {u"　圧縮中です データ ａｂ é", u"　圧縮中です データ ａｂ é"},
    };
    TestLog log;
    for (const Case& c : cases) {
        Log_Add(log, QString::fromUtf16(c.text));
        EXPECT_EQ(log.lines.back(), QString::fromUtf16(c.shown));
    }
    EXPECT_EQ(log.count(), 6);
}
