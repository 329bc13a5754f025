#include "engine/job_log.h"
#include "support/test_window.h"

#include <gtest/gtest.h>

TEST(JobLog, FirstLineOfAnEmptiedLogIsSelected)
{
    TestLog log;
    log.clear();
    Log_Add(log, QStringLiteral("a"));
    EXPECT_EQ(log.all(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(log.selected, 0);
    Log_Add(log, QStringLiteral("b"));
    EXPECT_EQ(log.selected, 1);
}

TEST(JobLog, KeepsAtMost30002LinesWithTheNewestSelected)
{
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
