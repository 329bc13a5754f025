// Names as real disks have them: bytes that are not UTF-8 (Latin-1, Shift-JIS from old
// Japanese data) and control characters. They are stored and extracted as they are, and
// shown escaped wherever they are printed.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/unlha_harness.h"

using namespace unlha_test;

namespace {

const std::string kLatin1 = "caf\xe9";                         // not valid CP932 either
const std::string kShiftJis = "\x83\x65\x83\x58\x83\x67.txt";  // テスト.txt
const std::string kShiftJisDir = "\x93\xfa\x96\x7b";           // 日本
const std::string kControls = "line\nbreak\x1b[31mred\x7f";

class StoredNames : public ::testing::Test {
protected:
    TempTree t;
    fs::path src = t / "src";
    fs::path archive = t / "NAMES.LZH";
};

TEST_F(StoredNames, NamesThatAreNotUtf8AreStoredAsTheirBytes) {
    writeFile(src / kLatin1, "latin-1\n");
    writeFile(src / kShiftJis, "shift-jis\n");
    writeFile(src / kShiftJisDir / "in.txt", "inside\n");
    writeFile(src / "plain.txt", "plain\n");
    const RunResult added = runUnlha({"a", "-xr", archive.string(), "*.*"}, src);
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const std::string bytes = readFile(archive);
    EXPECT_NE(bytes.find(kLatin1), std::string::npos);
    EXPECT_NE(bytes.find(kShiftJis), std::string::npos);

    // Read back as Windows archives' unmarked names are: Shift-JIS where the bytes are
    // valid CP932, else the bytes themselves.
    std::vector<std::string> names = entryNames(archive);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kLatin1, "plain.txt", "テスト.txt", "日本", "日本/in.txt"}));
    const RunResult update = runUnlha({"u", "-xr", archive.string(), "*.*"}, src);
    EXPECT_NE(update.out.find("up to date"), std::string::npos) << update.out << update.err;
    const RunResult listed = runUnlha({"l", archive.string()}, src);
    EXPECT_NE(listed.out.find("caf\\xe9"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("テスト.txt"), std::string::npos) << listed.out;

    ASSERT_EQ(runUnlha({"x", archive.string(), (t / "ours").string() + "/"}, src).exitCode, 0);
    EXPECT_EQ(treeOf(t / "ours"), (std::map<std::string, std::string>{{kLatin1, "latin-1\n"},
                                                                      {"plain.txt", "plain\n"},
                                                                      {"テスト.txt", "shift-jis\n"},
                                                                      {"日本", "<dir>"},
                                                                      {"日本/in.txt", "inside\n"}}));
    // lhasa and 7zz give back the very bytes. bsdtar stops at the first such name unless
    // told the code page; with CP932 it shows the Shift-JIS name in Japanese.
    for (const std::vector<std::string>& reader :
         {std::vector<std::string>{"lhasa", "xq"}, std::vector<std::string>{"7zz", "x", "-bd"}}) {
        const fs::path out = t / reader.front();
        fs::create_directories(out);
        std::vector<std::string> argv = reader;
        argv.push_back(archive.string());
        ASSERT_EQ(run(argv, out).exitCode, 0) << reader.front();
        EXPECT_EQ(treeOf(out), treeOf(src)) << reader.front();
    }
    const fs::path japanese = t / "JAPANESE.LZH";
    ASSERT_EQ(runUnlha({"a", japanese.string(), kShiftJis}, src).exitCode, 0);
    EXPECT_EQ(run({"env", "LC_ALL=C.UTF-8", "bsdtar", "--options", "hdrcharset=CP932", "-tf", japanese.string()}, t.root()).out,
              "テスト.txt\n");
}

// In CP932, 0x5C ("\\") is also a trail byte: 表 = 95 5C, ソ = 83 5C. Such a name given on
// the command line is one name, not a directory and what follows.
TEST_F(StoredNames, AShiftJisNameWithTrailByte5CIsOneName) {
    const std::string omote = "\x95\x5c";          // 表
    const std::string soNou = "\x83\x5c\x94\x5c";  // ソ能
    writeFile(src / (omote + ".txt"), "file\n");
    writeFile(src / omote / (soNou + ".txt"), "inside\n");
    const RunResult file = runUnlha({"a", archive.string(), omote + ".txt"}, src);
    ASSERT_EQ(file.exitCode, 0) << file.out << file.err;
    EXPECT_EQ(entryNames(archive), (std::vector<std::string>{"表.txt"}));

    const fs::path tree = t / "TREE.LZH";
    const RunResult dir = runUnlha({"a", "-xr", tree.string(), omote}, src);
    ASSERT_EQ(dir.exitCode, 0) << dir.out << dir.err;
    const RunResult inside = runUnlha({"a", "-x", tree.string(), omote + "\\" + soNou + ".txt"}, src);
    ASSERT_EQ(inside.exitCode, 0) << inside.out << inside.err;
    const fs::path out = t / "lhasa";
    fs::create_directories(out);
    ASSERT_EQ(run({"lhasa", "xq", tree.string()}, out).exitCode, 0);
    EXPECT_EQ(treeOf(out), (std::map<std::string, std::string>{{omote, "<dir>"},
                                                               {omote + "/" + soNou + ".txt", "inside\n"}}));
}

TEST_F(StoredNames, ControlCharactersAreShownEscapedAndKeptOnDisk) {
    writeFile(src / kControls, "data\n");
    ASSERT_EQ(runUnlha({"a", archive.string(), kControls}, src).exitCode, 0);
    const RunResult listed = runUnlha({"l", archive.string()}, src);
    EXPECT_NE(listed.out.find("line\\nbreak\\x1b[31mred\\x7f\n"), std::string::npos) << listed.out;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 3) << "header, entry, summary";
    EXPECT_EQ(listed.out.find('\x1b'), std::string::npos);

    ASSERT_EQ(runUnlha({"x", archive.string(), (t / "out").string() + "/"}, src).exitCode, 0);
    EXPECT_EQ(readFile(t / "out" / kControls), "data\n");

    // A message quoting the name: a directory of that name is in the way.
    fs::create_directories(t / "blocked" / kControls);
    const RunResult refused = runUnlha({"x", archive.string(), (t / "blocked").string() + "/"}, src);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("line\\nbreak\\x1b[31mred\\x7f"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 2) << "the entry's line and the summary: " << refused.err;
}

}  // namespace
