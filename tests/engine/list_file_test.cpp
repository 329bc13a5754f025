// The one reader and writer of directory-list files, on real files.
#include "engine/list_file.h"
#include "support/sandbox.h"
#include "tests/platform/support/scratch.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        t = sandbox::testDir();
        h = sandbox::host(t);
    }
    void write(const QByteArray& bytes) {
        std::ofstream(h / "JOB.VLM", std::ios::binary).write(bytes.constData(), bytes.size());
    }
    QString file() const { return t + QStringLiteral("\\JOB.VLM"); }

    QString t;
    fs::path h;
};

}  // namespace

TEST_F(ListFileTest, LinesEndInCrLfLfOrCr) {
    struct Case {
        const char* label;
        QByteArray bytes;
        QStringList entries;
    };
    const Case cases[] = {
        {"CR LF", "D:\\OUT\r\nD:\\A\r\nD:\\B\r\n", {"D:\\A", "D:\\B"}},
        {"LF", "D:\\OUT\nD:\\A\nD:\\B\n", {"D:\\A", "D:\\B"}},
        {"CR", "D:\\OUT\rD:\\A\rD:\\B\r", {"D:\\A", "D:\\B"}},
        {"mixed, no end after the last", "D:\\OUT\rD:\\A\nD:\\B\r\nD:\\C", {"D:\\A", "D:\\B", "D:\\C"}},
        {"an empty line is an empty entry", "D:\\OUT\r\n\r\nD:\\A\r\n\r\n", {"", "D:\\A", ""}},
        {"the output line alone", "D:\\OUT\r\n", {}},
        {"Shift-JIS", "D:\\OUT\r\nD:\\\x83\x66\x81\x5B\x83\x5E\r\n", {"D:\\データ"}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "D:\\OUT\r\nD:\\データ\r\n",
         {"D:\\データ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write(c.bytes);
        ListFileProblem problem = ListFileProblem::Unreadable;
        const auto list = ListFile_Read(file(), &problem);
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(problem, ListFileProblem::None);
        EXPECT_EQ(list->outputDir, QStringLiteral("D:\\OUT"));
        EXPECT_EQ(list->entries, c.entries);
    }
}

TEST_F(ListFileTest, EntriesWithDotsNameTheDirectoryTheyLeadTo) {
    write(
        "D:\\OUT\r\n"
        "D:\\SRC\\SUB\\..\\..\r\n"
        "C:\\..\\..\\..\r\n"
        "D:\\A\\.\\B\r\n"
        "d:\\Keep\\As\\Written\\\r\n"
        "D:\\three...dots\r\n"
        "Q:\\UNMAPPED\\..\r\n");
    const auto list = ListFile_Read(file());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->entries, (QStringList{"D:\\", "C:\\", "D:\\A\\B", "d:\\Keep\\As\\Written\\",
                                          "D:\\three...dots", "Q:\\UNMAPPED\\.."}));
}

TEST_F(ListFileTest, WhatIsNoListFileIsRefusedWithItsReason) {
    fs::create_directory(h / "DIR.VLM");
    std::ofstream(h / "BIG.VLM") << "D:\\OUT\r\n"
                                 << std::string(kListFileMaxBytes, 'x');
    std::ofstream(h / "EMPTY.VLM");
    struct Case {
        const char* name;
        ListFileProblem problem;
    };
    for (const Case& c : {Case{"MISSING.VLM", ListFileProblem::Unreadable}, Case{"DIR.VLM", ListFileProblem::NotRegular},
                          Case{"BIG.VLM", ListFileProblem::TooLarge}, Case{"EMPTY.VLM", ListFileProblem::Empty}}) {
        ListFileProblem problem = ListFileProblem::None;
        EXPECT_FALSE(ListFile_Read(t + u'\\' + QString::fromUtf8(c.name), &problem).has_value()) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }
}

TEST_F(ListFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
    const scratch::Fifo fifo(h / "JOB.VLM");
    ASSERT_TRUE(fifo.made());
    ListFileProblem problem = ListFileProblem::None;
    EXPECT_FALSE(ListFile_Read(file(), &problem).has_value());
    EXPECT_EQ(problem, ListFileProblem::NotRegular);
}

TEST_F(ListFileTest, WrittenInUtf8WithCrLfAndReadBackUnchanged) {
    const ListFile list{QStringLiteral("E:\\ARC"), {"D:\\ONE", "d:\\two", "D:\\三", ""}};
    ASSERT_TRUE(ListFile_Write(file(), list));
    std::ifstream in(h / "JOB.VLM", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "E:\\ARC\r\nD:\\ONE\r\nd:\\two\r\nD:\\三\r\n\r\n");
    const auto back = ListFile_Read(file());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->outputDir, list.outputDir);
    EXPECT_EQ(back->entries, list.entries);
}

TEST_F(ListFileTest, FifoIsNotReplacedBySaving) {
    const scratch::Fifo fifo(h / "JOB.VLM");
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(ListFile_Write(file(), ListFile{QStringLiteral("E:\\ARC"), {"D:\\ONE"}}));
    EXPECT_TRUE(fs::is_fifo(h / "JOB.VLM"));
}
