// What l, t, x and e do with archives of other LHA programs, entry by entry, through the
// `unlha` program: an entry that cannot be tested or extracted (unknown method, damaged data, a name
// leaving the target, a file in the way, a link that cannot be made) is skipped with a
// message and a non-zero result while the others are extracted; absolute names land
// inside the target; names with an Amiga comment; self-extracting programs; and files
// that only start like an empty archive are left alone.
#include <gtest/gtest.h>

#include "support/crafted_archive.h"
#include "support/unlha_harness.h"

using namespace unlha_test;
using archive_test::kEnd;
using archive_test::le16;
using archive_test::level01;
using archive_test::level2;
using archive_test::level3;

namespace {

class ReadPolicy : public ::testing::Test {
protected:
    // Writes the archive bytes to a.lzh and runs `unlha <command> a.lzh [args]` in the tree.
    RunResult onArchive(const std::string& command, const std::string& bytes, std::vector<std::string> args = {}) {
        writeFile(archive(), bytes);
        return onFile(command, archive(), std::move(args));
    }
    RunResult onFile(const std::string& command, const fs::path& file, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {command, file.string()});
        return runUnlha(args, t.root());
    }
    fs::path archive() const { return t / "a.lzh"; }
    // Extracts into out/ (emptied first).
    RunResult extract(const std::string& bytes, const char* command = "x") {
        fs::remove_all(t / "out");
        return onArchive(command, bytes, {"out/"});
    }
    std::map<std::string, std::string> out() const { return treeOf(t / "out"); }

    TempTree t;
};

TEST_F(ReadPolicy, AnUnknownMethodSkipsItsEntryAndTheOthersAreRead) {
    const std::string bytes = level2({{0x01, "good.txt"}}, "good\n") + level2({{0x01, "odd.bin"}}, "xxxx", "-zzz-") +
                              level01(0, "LATER.TXT", "later\n") + level3({{0x01, "odd3.bin"}}, "yy", "-q9q-") +
                              level2({{0x01, "pmarc.bin"}}, "zz", "-pm2-") + kEnd;  // known by name, not decoded
    const RunResult l = onArchive("l", bytes);
    EXPECT_EQ(l.exitCode, 0) << l.err;
    for (const char* line : {"-lh0- ", "-zzz- ", "-q9q- ", "-pm2- ", "5 entries",
                             "method -pm2- is not supported: 1 entry cannot be tested or extracted",
                             "method -zzz- is not supported: 1 entry cannot be tested or extracted",
                             "method -q9q- is not supported: 1 entry cannot be tested or extracted"})
        EXPECT_NE(l.out.find(line), std::string::npos) << line << " in\n"
                                                       << l.out;

    const RunResult test = onArchive("t", bytes);
    EXPECT_EQ(test.exitCode, 1);
    EXPECT_NE(test.err.find("odd.bin: not tested: method -zzz- is not supported"), std::string::npos) << test.err;
    EXPECT_NE(test.err.find("pmarc.bin: not tested: method -pm2- is not supported"), std::string::npos) << test.err;
    EXPECT_NE(test.err.find("2 of 5 entries tested without error (0x8017"), std::string::npos) << test.err;

    const std::map<std::string, std::string> good = {{"good.txt", digest("good\n")}, {"LATER.TXT", digest("later\n")}};
    for (const char* command : {"x", "e"}) {
        const RunResult x = extract(bytes, command);
        EXPECT_EQ(x.exitCode, 1) << command;
        EXPECT_NE(x.err.find("odd3.bin: skipped: method -q9q- is not supported"), std::string::npos) << x.err;
        EXPECT_NE(x.err.find("2 entries extracted"), std::string::npos) << x.err;
        EXPECT_NE(x.err.find("0x8017"), std::string::npos) << x.err;
        EXPECT_EQ(out(), good) << command;
    }
}

TEST_F(ReadPolicy, ADamagedEntryIsReportedAndTheOthersAreRead) {
    std::string bad = level2({{0x01, "bad.txt"}}, "damaged\n");
    bad.back() ^= 1;
    const std::string bytes = level2({{0x01, "first.txt"}}, "1\n") + bad + level01(0, "last.txt", "3\n") + kEnd;
    const RunResult test = onArchive("t", bytes);
    EXPECT_EQ(test.exitCode, 1);
    EXPECT_NE(test.err.find("bad.txt: CRC error"), std::string::npos) << test.err;
    EXPECT_NE(test.err.find("2 of 3 entries tested without error (0x800D"), std::string::npos) << test.err;
    const RunResult x = extract(bytes);
    EXPECT_EQ(x.exitCode, 1);
    EXPECT_NE(x.err.find("2 entries extracted"), std::string::npos) << x.err;
    EXPECT_EQ(out(), (std::map<std::string, std::string>{{"first.txt", digest("1\n")}, {"last.txt", digest("3\n")}}));
}

TEST_F(ReadPolicy, AbsoluteNamesLandInsideTheTargetAndParentStepsAreSkipped) {
    const std::string absolute = level01(0, "\\abs\\name", "abs\n") + level01(0, "C:\\x", "cx\n") +
                                 level2({{0x01, "x"}, {0x02, "\xFFUntitled\xFF"}}, "mac\n") +
                                 level2({{0x01, "root"}, {0x02, "\xFF\xFF"}}, "r\n");
    const std::string parents = level01(0, "..\\up", "up\n") + level2({{0x01, "a/../../evil"}}, "evil\n");
    const std::string ok = level01(0, "ok.txt", "ok\n");
    const std::map<std::string, std::string> inside = {
        {"abs", "<dir>"}, {"abs/name", digest("abs\n")}, {"x", digest("cx\n")}, {"Untitled", "<dir>"}, {"Untitled/x", digest("mac\n")}, {"root", digest("r\n")}, {"ok.txt", digest("ok\n")}};

    const RunResult onlyAbsolute = extract(absolute + ok + kEnd);
    EXPECT_EQ(onlyAbsolute.exitCode, 0) << onlyAbsolute.err;
    EXPECT_EQ(out(), inside);
    for (const char* warning : {"/abs/name: absolute name, extracted as abs/name", "C:/x: absolute name, extracted as x",
                                "/Untitled/x: absolute name, extracted as Untitled/x"})
        EXPECT_NE(onlyAbsolute.out.find(warning), std::string::npos) << warning << " in\n"
                                                                     << onlyAbsolute.out;

    const RunResult withParents = extract(absolute + parents + ok + kEnd);
    EXPECT_EQ(withParents.exitCode, 1);
    EXPECT_EQ(out(), inside);
    EXPECT_NE(withParents.err.find("../up: skipped: \"..\" would leave the target directory"), std::string::npos)
        << withParents.err;
    EXPECT_NE(withParents.err.find("2 not extracted (0x8012"), std::string::npos) << withParents.err;
    EXPECT_EQ(namesIn(t.root()), (std::vector<std::string>{"a.lzh", "config", "out"}));
}

// A full destination stops x at once with its own code, and still says what was skipped
// before and what was extracted under another name.
TEST_F(ReadPolicy, AFullDestinationStopsTheRunButKeepsTheMessagesBeforeIt) {
    TmpfsMount full(t / "full", "1m");
    if (!full.mounted())
        GTEST_SKIP() << "cannot mount here (needs root and mount permission)";
    const std::string bytes = level2({{0x01, "odd.bin"}}, "xxxx", "-zzz-") + level01(0, "\\abs.txt", "abs\n") +
                              level2({{0x01, "big.bin"}}, randomBytes(3 << 20, 5)) + kEnd;
    const RunResult x = onArchive("x", bytes, {(t / "full").string() + "/"});
    EXPECT_EQ(x.exitCode, 1);
    for (const char* part : {"odd.bin: skipped: method -zzz- is not supported", "/abs.txt: absolute name, extracted as abs.txt",
                             "big.bin: ", "(0x8005"})
        EXPECT_NE(x.err.find(part), std::string::npos) << part << " in\n"
                                                       << x.err;
    EXPECT_EQ(namesIn(t / "full"), std::vector<std::string>{"abs.txt"});
}

TEST_F(ReadPolicy, AnEntryThatCannotBeMadeDoesNotStopTheRest) {
    const std::string link = le16(0120777);
    const std::string bytes =
        level01(0, "easubdir", "a file\n") + level01(0, "easubdir\\x", "under it\n") +  // OS/2: a file, then a path through it
        level2({{0x01, "nothing|"}, {0x50, link}}, "", "-lhd-") +                       // a link without a target
        level2({{0x01, "dangling|nowhere/x"}, {0x50, link}}, "", "-lhd-") + level01(0, "after.txt", "after\n") + kEnd;
    const RunResult x = extract(bytes);
    EXPECT_EQ(x.exitCode, 1);
    EXPECT_NE(x.err.find("easubdir/x: not extracted: a file extracted before (or already there) has the name of a "
                         "directory on its path"),
              std::string::npos)
        << x.err;
    EXPECT_NE(x.err.find("nothing: cannot create link"), std::string::npos) << x.err;
    EXPECT_EQ(out(), (std::map<std::string, std::string>{{"easubdir", digest("a file\n")},
                                                         {"dangling", "-> nowhere/x"},
                                                         {"after.txt", digest("after\n")}}));
}

// A link that no disk takes (no target, a target longer than a path) fails before the
// file of its name is removed.
TEST_F(ReadPolicy, ALinkThatCannotBeMadeLeavesTheFileInItsWay) {
    const std::string link = le16(0120777);
    const std::string bytes = level2({{0x01, "empty|"}, {0x50, link}}, "", "-lhd-") +
                              level2({{0x01, "long|" + std::string(5000, 'a')}, {0x50, link}}, "", "-lhd-") + kEnd;
    fs::remove_all(t / "out");
    writeFile(t / "out/empty", "kept\n");
    writeFile(t / "out/long", "kept too\n");
    const RunResult x = onArchive("x", bytes, {"out/"});
    EXPECT_EQ(x.exitCode, 1);
    EXPECT_NE(x.err.find("2 not extracted (0x8013"), std::string::npos) << x.err;
    EXPECT_EQ(out(), (std::map<std::string, std::string>{{"empty", digest("kept\n")}, {"long", digest("kept too\n")}}));
}

TEST_F(ReadPolicy, ANulInANameEndsTheNameNotTheListing) {
    const std::string bytes = level01(0, std::string("name.txt\0Amiga comment", 22), "abc\n") +
                              level01(1, std::string("one.txt\0MorphOS note", 20), "one\n") +
                              level01(0, "last.txt", "last\n") + kEnd;
    const RunResult l = onArchive("l", bytes);
    EXPECT_EQ(l.exitCode, 0) << l.err;
    for (const char* part : {"name.txt  [Amiga comment]\n", "one.txt  [MorphOS note]\n", "last.txt\n", "3 entries, 13 bytes"})
        EXPECT_NE(l.out.find(part), std::string::npos) << part << " in\n"
                                                       << l.out;
    const RunResult x = extract(bytes);
    EXPECT_EQ(x.exitCode, 0) << x.err;
    EXPECT_EQ(out(), (std::map<std::string, std::string>{
                         {"name.txt", digest("abc\n")}, {"one.txt", digest("one\n")}, {"last.txt", digest("last\n")}}));
}

TEST_F(ReadPolicy, ADirectoryHeaderWithoutANameIsTheTargetItself) {
    const std::string bytes = level01(0, "", "", {}, "", "-lhd-") + level01(0, "x.txt", "x\n") + kEnd;
    const RunResult l = onArchive("l", bytes);
    EXPECT_EQ(l.exitCode, 0) << l.err;
    EXPECT_NE(l.out.find("  ./\n"), std::string::npos) << l.out;
    const RunResult x = extract(bytes);
    EXPECT_EQ(x.exitCode, 0) << x.err;
    EXPECT_EQ(out(), (std::map<std::string, std::string>{{"x.txt", digest("x\n")}}));
}

// Other forms of the same: "." and "/." in a level-2 directory header, ".\" in a level-0 one.
TEST_F(ReadPolicy, ADirectoryNamedDotIsTheTargetItself) {
    const std::string bytes = level2({{0x02, ".\xFF"}}, "", "-lhd-") + level2({{0x02, "\xFF.\xFF"}}, "", "-lhd-") +
                              level01(0, ".\\", "", {}, "", "-lhd-") + level01(0, "x.txt", "x\n") + kEnd;
    const RunResult x = extract(bytes);
    EXPECT_EQ(x.exitCode, 0) << x.err;
    EXPECT_EQ(out(), (std::map<std::string, std::string>{{"x.txt", digest("x\n")}}));
}

// Level-2 directory names and UTF-16 names end at a NUL as level-0 and level-1 names do (as
// 7zz reads them): the listing shows every entry, and a ".." before the NUL is skipped.
TEST_F(ReadPolicy, ANulEndsADirectoryNameAndAUtf16Name) {
    const auto utf16 = [](const std::string& ascii) {
        std::string s;
        for (const char c : ascii)
            s += std::string{c, '\0'};
        return s;
    };
    const std::string bytes = level2({{0x01, "x.txt"}, {0x02, std::string("sub\0junk\xFFmore\xFF", 14)}}, "x\n") +
                              level2({{0x44, utf16(std::string("f.txt\0g", 7))}, {0x45, utf16(std::string("dir\0e", 5))}}, "f\n") +
                              level2({{0x01, "evil"}, {0x02, std::string("..\0/safe\xFF", 9)}}, "evil\n") +
                              level01(0, "last.txt", "last\n") + kEnd;
    const RunResult l = onArchive("l", bytes);
    EXPECT_EQ(l.exitCode, 0) << l.err;
    for (const char* part : {"  sub/x.txt\n", "  dir/f.txt\n", "  ../evil\n", "  last.txt\n", "4 entries, 14 bytes"})
        EXPECT_NE(l.out.find(part), std::string::npos) << part << " in\n"
                                                       << l.out;
    const RunResult x = extract(bytes);
    EXPECT_EQ(x.exitCode, 1);
    EXPECT_NE(x.err.find("../evil: skipped: \"..\" would leave the target directory"), std::string::npos) << x.err;
    EXPECT_EQ(out(), (std::map<std::string, std::string>{{"sub", "<dir>"},
                                                         {"sub/x.txt", digest("x\n")},
                                                         {"dir", "<dir>"},
                                                         {"dir/f.txt", digest("f\n")},
                                                         {"last.txt", digest("last\n")}}));
}

struct NotAnArchive {
    const char* what;
    std::string bytes;
};

TEST_F(ReadPolicy, AFileThatIsNoArchiveIsReportedAndLeftAsItIs) {
    writeFile(t / "a.txt", "new\n");
    const std::vector<NotAnArchive> files = {
        {"MP4 video", std::string("\0\0\0\x18"
                                  "ftypmp42\0\0\0\0mp42isom",
                                  24) +
                          randomBytes(3000, 1)},
        {"Amiga program", std::string("\0\0\x03\xF3\0\0\0\0\0\0\0\x01", 12) + randomBytes(500, 2)},
    };
    for (const NotAnArchive& f : files) {
        const fs::path file = t / "X.LZH";
        writeFile(file, f.bytes);
        for (const char* command : {"a", "u", "d", "l", "t", "x"}) {
            const RunResult r = onFile(command, file, {command[0] == 'x' ? "out/" : "a.txt"});
            EXPECT_EQ(r.exitCode, 1) << f.what << ", " << command;
            EXPECT_NE(r.err.find(": not an LZH archive"), std::string::npos) << f.what << ", " << command << ": " << r.err;
            EXPECT_NE(r.err.find("(0x800C"), std::string::npos) << f.what << ", " << command << ": " << r.err;
            EXPECT_EQ(r.out.find("0 entries"), std::string::npos) << f.what << ", " << command;
            EXPECT_EQ(readFile(file), f.bytes) << f.what << ", " << command;
        }
    }
}

TEST_F(ReadPolicy, ASelfExtractingProgramIsReadButNeverChanged) {
    writeFile(t / "src/a.txt", sampleText(20000, 3));
    writeFile(t / "src/sub/b.dat", randomBytes(2000, 4));
    ASSERT_EQ(runUnlha({"a", "-xr", (t / "plain.lzh").string(), "*.*"}, t / "src").exitCode, 0);
    // An MS-DOS .COM stub: mov ah,9; mov dx,msg; int 21h; mov ax,4C00h; int 21h; msg.
    const std::string stub = std::string("\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x00\x4C\xCD\x21", 12) + "Self-extracting.\r\n$";
    const fs::path sfx = t / "SETUP.COM";
    const std::string sfxBytes = stub + readFile(t / "plain.lzh");
    writeFile(sfx, sfxBytes);

    const RunResult plainList = onFile("l", t / "plain.lzh"), sfxList = onFile("l", sfx);
    EXPECT_EQ(sfxList.exitCode, 0) << sfxList.err;
    EXPECT_EQ(sfxList.out, plainList.out);
    const RunResult test = onFile("t", sfx);
    EXPECT_EQ(test.exitCode, 0) << test.err;
    EXPECT_EQ(onFile("x", sfx, {"out/"}).exitCode, 0);
    EXPECT_EQ(out(), treeOf(t / "src"));

    writeFile(t / "new.txt", "new\n");
    for (const char* command : {"a", "u", "d"}) {
        const RunResult r = onFile(command, sfx, {command[0] == 'd' ? "a.txt" : "new.txt"});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("is a self-extracting program: it is read, never changed (0x800C"), std::string::npos)
            << command << ": " << r.err;
        EXPECT_EQ(readFile(sfx), sfxBytes) << command;
    }
}

}  // namespace
