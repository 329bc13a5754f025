#include "engine/result_check.h"
#include "support/test_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

struct ResultCase {
    int code;
    qint16 result;
    const char* text;  // the one logged line, or nullptr
};

class ResultCheck : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultCheck, GivesTheJobResultAndLogsOnlyTheStoppingCodes) {
    const ResultCase c = GetParam();
    TestLog log;
    EXPECT_EQ(Result_Check(log, static_cast<qint16>(c.code)), c.result);
    const QStringList expected =
        c.text ? QStringList{QString::fromUtf8(c.text)} : QStringList{};
    EXPECT_EQ(log.all(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ResultCheck,
    ::testing::Values(ResultCase{0, 0, nullptr},
                      ResultCase{0x8005, -1, "解凍ファイルを格納する空きが足りません"},
                      ResultCase{0x8006, -1, "解凍ファイル格納先はリードオンリーです"},
                      ResultCase{0x8007, 1, nullptr}, ResultCase{0x801F, 1, nullptr},
                      ResultCase{0x802B, 1, nullptr}, ResultCase{-1, 1, nullptr},
                      ResultCase{0x8000, 1, nullptr}, ResultCase{0x8004, 1, nullptr},
                      ResultCase{0x802C, 1, nullptr}, ResultCase{1, 1, nullptr},
                      ResultCase{0x7FFF, 1, nullptr}),
    [](const auto& info) {
        char name[16];
        std::snprintf(name, sizeof name, "Code%04X", unsigned(info.param.code) & 0xFFFFu);
        return std::string(name);
    });
