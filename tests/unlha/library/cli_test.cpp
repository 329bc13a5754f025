// The `unlha` program: host paths and DOS paths as arguments, a round trip through
// a, l, x and the independent readers.
#include <gtest/gtest.h>

#include "support/unlha_harness.h"
#include "unlha/library/result_code.h"

using namespace unlha_test;
using unlha::library::ResultCode;

namespace {

TEST(Cli, HostAndDosPaths) {
    TempTree t;
    writeFile(t / "src" / "Sub Dir" / "one.txt", "one\n");
    writeFile(t / "src" / "Sub Dir" / "two.c", "two\n");
    writeFile(t / "work" / ".keep", "");
    t.setDrives({{'S', t / "src"}});

    // A relative host pattern stays relative; an absolute archive path becomes a DOS one.
    RunResult r = runUnlha({"a", "-x", "-w" + (t / "work").string(), (t / "out.lzh").string(), "Sub Dir/*.txt"},
                           t / "src");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(entryNames(t / "out.lzh"), std::vector<std::string>{"Sub Dir/one.txt"});
    EXPECT_EQ(namesIn(t / "work"), std::vector<std::string>{".keep"});

    // DOS paths through a mapped drive; a full pattern stores the path below the root.
    r = runUnlha({"a", "-x", (t / "out.lzh").string(), "S:\\SUB DIR\\*.C"}, t.root());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(entryNames(t / "out.lzh"), (std::vector<std::string>{"Sub Dir/one.txt", "Sub Dir/two.c"}));

    r = runUnlha({"l", (t / "out.lzh").string()}, t.root());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Sub Dir/two.c"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 entries"), std::string::npos) << r.out;

    r = runUnlha({"x", (t / "out.lzh").string(), (t / "dest").string() + "/"}, t.root());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(treeOf(t / "dest"), (std::map<std::string, std::string>{
                                      {"Sub Dir", "<dir>"}, {"Sub Dir/one.txt", "one\n"}, {"Sub Dir/two.c", "two\n"}}));
    EXPECT_EQ(extractWithReaders(t / "out.lzh", t / "check").at("7zz"), treeOf(t / "dest"));
}

TEST(Cli, HelpAndVersionGoToStandardOutput) {
    TempTree t;
    for (const char* option : {"--help", "-h"}) {
        const RunResult r = runUnlha({option}, t.root());
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_TRUE(r.err.empty()) << r.err;
        for (const char* line : {"Usage: unlha COMMAND [SWITCH...] ARCHIVE [PATTERN...]", "  u    update",
                                 "  -jx<name>", "0x800A malformed command line", "DRIVES.INI",
                                 "-jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS", "2 bad usage"})
            EXPECT_NE(r.out.find(line), std::string::npos) << option << " lacks " << line;
    }
    // Every code the library has a meaning for, in its range 0x8005..0x802B.
    const RunResult help = runUnlha({"--help"}, t.root());
    for (auto code = static_cast<unsigned>(ResultCode::NoSpace); code <= 0x802B; ++code) {
        const std::string text = unlha::library::codeText(static_cast<ResultCode>(code));
        if (unlha::library::resultMeaning(static_cast<ResultCode>(code)) != "unknown result code") {
            EXPECT_NE(help.out.find(text + " "), std::string::npos) << "--help lacks " << text;
        }
    }
    const RunResult r = runUnlha({"--version"}, t.root());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("unlha (Velmora) "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nUNLHA.DLL 1.00\n"), std::string::npos) << r.out;
}

// Each mistake gives the usage code and one line that names it and points to --help;
// nothing is written.
TEST(Cli, BadUsageGivesOneLineAndTheUsageCode) {
    TempTree t;
    writeFile(t / "src" / "a.txt", "a\n");
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{}, "unlha: no command given; try --help\n"},
        {{"a"}, "unlha: no archive given; try --help\n"},
        {{"a", "--frobnicate", "out.lzh"}, "unlha: unknown option --frobnicate; try --help\n"},
        {{"a", "-q", "out.lzh"}, "unlha: unknown switch: -q (0x8009: unknown switch or bad switch value); try --help\n"},
        {{"k", "out.lzh"}, "unlha: unknown command: k (0x8008: unknown command); try --help\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = runUnlha(c.args, t / "src");
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_EQ(r.err, c.line);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(namesIn(t / "src"), std::vector<std::string>{"a.txt"});

    // A command that is well formed but fails keeps status 1.
    const RunResult r = runUnlha({"l", "missing.lzh"}, t / "src");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("0x800E"), std::string::npos) << r.err;
}

}  // namespace
