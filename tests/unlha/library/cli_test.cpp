// The `unlha` program: host paths and DOS paths as arguments, a round trip through
// a, l, x and the independent readers.
#include <gtest/gtest.h>

#include "support/unlha_harness.h"

using namespace unlha_test;

namespace {

TEST(Cli, HostAndDosPaths)
{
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

TEST(Cli, UsageWithoutArguments)
{
    TempTree t;
    const RunResult r = runUnlha({"a"}, t.root());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("usage: unlha COMMAND"), std::string::npos) << r.err;
}

}  // namespace
