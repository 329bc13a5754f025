// The commands through UNLHA.DLL as the tool calls it: the tool's own command line on a
// real tree (checked by lhasa, bsdtar and 7zz), update semantics, the switches, the
// stored names of plain and full patterns, quoting, and l / t / x / e / d.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/unlha_harness.h"
#include "unlha/archive/archive_reader.h"

using namespace unlha_test;

namespace {

std::string packedBytes(const fs::path& archive, const std::string& name) {
    unlha::ArchiveReader r(archive);
    for (const auto& e : r.entries())
        if (e.name == name)
            return readFile(archive).substr(e.dataOffset, e.packedSize);
    ADD_FAILURE() << name << " not in " << archive;
    return {};
}

// The DOS form of a host path through Z:, the drive of "/" when no other letter maps it.
std::string zPath(const fs::path& p) {
    std::string s = "Z:" + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

class ArchiveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        c = t / "c";
        d = t / "d";
        data = c / "DATA";
        fs::create_directories(c / "TEMP");
        fs::create_directories(d / "OUT");
        t.setDrives({{'C', c}, {'D', d}});
        writeFile(data / "README", sampleText(3000, 1));
        writeFile(data / "a.txt", "alpha\n");
        writeFile(data / "SUB" / "b.txt", sampleText(40000, 2));
        writeFile(data / "SUB" / "DEEP" / "c.dat", randomBytes(5000, 3));
        writeFile(data / "日本語 名前.txt", "japanese\n");
        writeFile(data / ".hidden", "hidden\n");
        writeFile(data / ".hdir" / "in.txt", "in hidden dir\n");
        writeFile(data / "386SPART.PAR", "swap\n");
        writeFile(data / "SUB" / "win386.swp", "swap\n");
        fs::create_symlink("a.txt", data / "link");
        ::mkfifo((data / "fifo").c_str(), 0644);
        ::symlink("/etc", (data / "outside").c_str());
    }

    // The tree the tool's command must archive (hidden, swap files, the pipe left out).
    std::map<std::string, std::string> expectedTree() const {
        auto tree = treeOf(data);
        for (const char* gone : {".hidden", ".hdir", ".hdir/in.txt", "386SPART.PAR", "SUB/win386.swp"})
            tree.erase(gone);
        return tree;
    }

    TempTree t;
    fs::path c, d, data;
};

TEST_F(ArchiveCommands, TheToolsCommandArchivesTheTree) {
    std::string out;
    ASSERT_EQ(callUnlha("u -+ -xr  -wC:\\TEMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS D:\\OUT\\DATA.LZH *.*", data,
                        &out),
              0)
        << out;
    const fs::path archive = d / "OUT" / "DATA.LZH";
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_EQ(namesIn(d / "OUT"), std::vector<std::string>{"DATA.LZH"});
    EXPECT_TRUE(namesIn(c / "TEMP").empty());

    const auto trees = extractWithReaders(archive, t / "check");
    const auto expected = expectedTree();
    EXPECT_EQ(trees.at("lhasa"), expected);
    EXPECT_EQ(trees.at("bsdtar"), expected);
    auto without = [](std::map<std::string, std::string> m) {  // 7zz cannot restore links
        std::erase_if(m, [](const auto& kv) { return kv.first.starts_with("link") || kv.first.starts_with("outside"); });
        return m;
    };
    EXPECT_EQ(without(trees.at("7zz")), without(expected));
    EXPECT_EQ(run({"7zz", "t", archive.string()}, t.root()).exitCode, 0);

    const auto names = bsdtarNames(archive);
    EXPECT_NE(std::find(names.begin(), names.end(), "SUB/"), names.end()) << "directory entries with -r";
    EXPECT_NE(std::find(names.begin(), names.end(), "SUB/DEEP/c.dat"), names.end());
}

TEST_F(ArchiveCommands, TheProgramMakesTheSameArchive) {
    ASSERT_EQ(callUnlha("u -+ -xr  -wC:\\TEMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS D:\\OUT\\DATA.LZH *.*", data), 0);
    const RunResult r = runUnlha({"u", "-+", "-xr", "-wC:\\TEMP", "-jx386SPART.PAR", "-jxWIN386.SWP", "-jxPAGEFILE.SYS",
                                  "D:\\OUT\\COPY.LZH", "*.*"},
                                 data);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(d / "OUT" / "COPY.LZH"), readFile(d / "OUT" / "DATA.LZH"));
}

TEST_F(ArchiveCommands, UpdateAddsReplacesAndKeeps) {
    for (const auto& f : {"README", "a.txt", "SUB/b.txt", "SUB/DEEP/c.dat"})
        setMtime(data / f, 1600000000);
    const std::string cmd = "u -xr D:\\OUT\\U.LZH *.*";
    ASSERT_EQ(callUnlha(cmd, data), 0);
    const fs::path archive = d / "OUT" / "U.LZH";
    const std::string keptBefore = packedBytes(archive, "SUB/b.txt");

    // Unchanged: the archive is not rewritten at all.
    struct stat before, after;
    ::stat(archive.c_str(), &before);
    const std::string bytes = readFile(archive);
    ASSERT_EQ(callUnlha(cmd, data), 0);
    ::stat(archive.c_str(), &after);
    EXPECT_EQ(readFile(archive), bytes);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

    // A newer file replaces its entry, an older one does not, a new one is appended.
    writeFile(data / "a.txt", "alpha, second edition\n");
    setMtime(data / "a.txt", 1700000000);
    writeFile(data / "README", "older text\n");
    setMtime(data / "README", 1500000000);
    writeFile(data / "new.txt", "new\n");
    std::string out;
    ASSERT_EQ(callUnlha(cmd, data, &out), 0) << out;
    const auto names = entryNames(archive);
    EXPECT_EQ(names.back(), "new.txt");
    EXPECT_EQ(std::count(names.begin(), names.end(), "a.txt"), 1);
    EXPECT_EQ(packedBytes(archive, "SUB/b.txt"), keptBefore) << "kept entries are copied, not recompressed";
    const auto tree = extractWithReaders(archive, t / "check").at("bsdtar");
    EXPECT_EQ(tree.at("a.txt"), "alpha, second edition\n");
    EXPECT_EQ(tree.at("README"), digest(sampleText(3000, 1)));
    EXPECT_EQ(tree.at("new.txt"), "new\n");

    // `a` replaces whatever the files name, older or not.
    ASSERT_EQ(callUnlha("a -x D:\\OUT\\U.LZH README", data), 0);
    EXPECT_EQ(extractWithReaders(archive, t / "check2").at("lhasa").at("README"), "older text\n");
    EXPECT_EQ(entryNames(archive).size(), names.size());
}

TEST_F(ArchiveCommands, StoredNamesOfPlainAndFullPatterns) {
    writeFile(c / "DA*TA" / "q.txt", "q\n");
    fs::create_directories(c / "OTHER");
    struct Case {
        std::string command;
        fs::path cwd;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"a -x D:\\OUT\\N.LZH *.*", data, {"386SPART.PAR", "a.txt", "link", "outside", "README", "SUB", "日本語 名前.txt"}},
        {"a -x D:\\OUT\\N.LZH *.TXT", data, {"a.txt", "日本語 名前.txt"}},
        {"a -x D:\\OUT\\N.LZH sub\\*.*", data, {"SUB/b.txt", "SUB/DEEP", "SUB/win386.swp"}},
        {"a -x D:\\OUT\\N.LZH C:\\DATA\\*.txt", c / "OTHER", {"DATA/a.txt", "DATA/日本語 名前.txt"}},
        {"a -x D:\\OUT\\N.LZH ..\\DATA\\A.TXT", c / "OTHER", {"DATA/a.txt"}},
        {"a -xr D:\\OUT\\N.LZH C:\\DATA\\SUB\\*.*", data, {"DATA/SUB/b.txt", "DATA/SUB/DEEP", "DATA/SUB/DEEP/c.dat", "DATA/SUB/win386.swp"}},
        {"a -r D:\\OUT\\N.LZH SUB\\*.*", data, {"b.txt", "c.dat", "win386.swp"}},
        {"a -x D:\\OUT\\N.LZH C:\\DA*TA\\*.*", data, {"DA*TA/q.txt"}},
        {"a -xr D:\\OUT\\N.LZH *.dat", data, {"SUB/DEEP/c.dat"}},
        {"a -xra D:\\OUT\\N.LZH .h*", data, {".hdir", ".hidden"}},
        {"a -x -a- D:\\OUT\\N.LZH .hidden", data, {".hidden"}},
        {"a -xr -jxSUB -jx*.TXT -jxREADME -jx386* -jxlink -jxoutside D:\\OUT\\N.LZH *.*", data, {}},
        {"a -xr -jxSUB\\*.TXT -jx*.dat D:\\OUT\\N.LZH SUB", data, {"SUB", "SUB/DEEP", "SUB/win386.swp"}},
    };
    for (const auto& cs : cases) {
        fs::remove(d / "OUT" / "N.LZH");
        std::string out;
        const int code = callUnlha(cs.command, cs.cwd, &out);
        if (cs.names.empty()) {
            EXPECT_EQ(code, 0x8007) << cs.command;
            continue;
        }
        ASSERT_EQ(code, 0) << cs.command << ": " << out;
        EXPECT_EQ(entryNames(d / "OUT" / "N.LZH"), cs.names) << cs.command;
    }
}

TEST_F(ArchiveCommands, MethodLevelAndThreadSwitches) {
    struct Case {
        std::string switches;
        unlha::Method method;
    };
    const Case cases[] = {{"-o5", unlha::Method::Lh5}, {"-o6", unlha::Method::Lh6}, {"-o7 -jl9", unlha::Method::Lh7}, {"-jl1", unlha::Method::Lh5}, {"-+", unlha::Method::Lh5}};
    for (const auto& cs : cases) {
        const fs::path archive = d / "OUT" / "M.LZH";
        fs::remove(archive);
        ASSERT_EQ(callUnlha("a -xr " + cs.switches + " D:\\OUT\\M.LZH SUB\\*.*", data), 0) << cs.switches;
        unlha::ArchiveReader r(archive);
        for (const auto& e : r.entries()) {
            if (e.name == "SUB/b.txt") {
                EXPECT_EQ(e.method, cs.method) << cs.switches;
            }
        }
        const auto trees = extractWithReaders(archive, t / "check");
        for (const auto& [reader, tree] : trees)
            EXPECT_EQ(tree.at("SUB/b.txt"), digest(sampleText(40000, 2))) << reader << " " << cs.switches;
    }
    ASSERT_EQ(callUnlha("a -xr -jt1 D:\\OUT\\T1.LZH *.*", data), 0);
    ASSERT_EQ(callUnlha("a -xr -jt4 D:\\OUT\\T4.LZH *.*", data), 0);
    ASSERT_EQ(callUnlha("a -xr -jt0 D:\\OUT\\T0.LZH *.*", data), 0);
    EXPECT_EQ(readFile(d / "OUT" / "T1.LZH"), readFile(d / "OUT" / "T4.LZH"));
    EXPECT_EQ(readFile(d / "OUT" / "T1.LZH"), readFile(d / "OUT" / "T0.LZH"));
}

TEST_F(ArchiveCommands, QuotedNamesWithSpacesAndQuotes) {
    const fs::path odd = c / "My \"Data\" Dir";
    writeFile(odd / "f one.txt", "one\n");
    fs::create_directories(d / "OUT" / "a b");
    std::string out;
    ASSERT_EQ(callUnlha("a -x \"D:\\OUT\\a b\\MY \"\"X\"\".LZH\" \"C:\\My \"\"Data\"\" Dir\\*.*\"", data, &out), 0) << out;
    const fs::path archive = d / "OUT" / "a b" / "MY \"X\".LZH";
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_EQ(entryNames(archive), std::vector<std::string>{"My \"Data\" Dir/f one.txt"});
    // A name that looks like a switch, quoted, stays a name.
    writeFile(data / "-r", "dash\n");
    ASSERT_EQ(callUnlha("a \"-x.LZH\" \"-r\"", data, &out), 0) << out;
    EXPECT_EQ(entryNames(data / "-x.LZH"), std::vector<std::string>{"-r"});
}

TEST_F(ArchiveCommands, ListTestExtractDelete) {
    ASSERT_EQ(callUnlha("a -xr D:\\OUT\\R.LZH *.*", data), 0);
    const fs::path archive = d / "OUT" / "R.LZH";
    std::string out;
    ASSERT_EQ(callUnlha("l D:\\OUT\\R.LZH", data, &out), 0);
    EXPECT_NE(out.find("SUB/DEEP/c.dat"), std::string::npos) << out;
    EXPECT_NE(out.find("link -> a.txt"), std::string::npos) << out;
    ASSERT_EQ(callUnlha("l D:\\OUT\\R.LZH *.dat", data, &out), 0);
    EXPECT_EQ(out.find("a.txt"), std::string::npos) << out;
    ASSERT_EQ(callUnlha("t D:\\OUT\\R.LZH", data, &out), 0) << out;

    fs::create_directories(t / "x");
    ASSERT_EQ(callUnlha("x D:\\OUT\\R.LZH", t / "x", &out), 0) << out;
    auto expected = treeOf(data);
    for (const char* gone : {".hidden", ".hdir", ".hdir/in.txt"})
        expected.erase(gone);
    EXPECT_EQ(treeOf(t / "x"), expected);
    ASSERT_EQ(callUnlha("e D:\\OUT\\R.LZH " + zPath(t / "e") + "\\ *.txt", data, &out), 0) << out;
    EXPECT_EQ(treeOf(t / "e"), (std::map<std::string, std::string>{
                                   {"a.txt", "alpha\n"}, {"b.txt", digest(sampleText(40000, 2))}, {"日本語 名前.txt", "japanese\n"}}));

    ASSERT_EQ(callUnlha("d D:\\OUT\\R.LZH *.txt SUB\\DEEP\\*", data, &out), 0) << out;
    const auto names = entryNames(archive);
    for (const auto& n : names)
        EXPECT_FALSE(n.ends_with(".txt") || n.starts_with("SUB/DEEP/")) << n;
    EXPECT_NE(std::find(names.begin(), names.end(), "README"), names.end());
    EXPECT_EQ(callUnlha("d D:\\OUT\\R.LZH nothing.here", data), 0x8007);
    ASSERT_EQ(callUnlha("d D:\\OUT\\R.LZH *", data), 0);
    EXPECT_FALSE(fs::exists(archive)) << "an archive left without entries is removed";
}

}  // namespace
