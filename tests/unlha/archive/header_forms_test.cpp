// Header forms of other LHA programs that our writer never makes, built byte by byte:
// level 3, OS-9/68k's short level-2 size, Amiga names with a comment after a NUL, a
// directory header without a name, OS-9 level-0 times, and methods no decoder here knows.
// Where lhasa reads a form, it must extract what our reader extracts.
#include <gtest/gtest.h>

#include "support/archive_support.h"
#include "support/crafted_archive.h"
#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/extract.h"

using namespace archive_test;
using unlha::ArchiveError;
using unlha::ErrorKind;

namespace {

// The OS-9/68k LHa 2.01 form: OS id 'K' and a header size two bytes short of its
// extensions (the last one's closing size field left out); CRC over the whole header.
std::string os9Level2(const std::string& name, const std::string& data) {
    std::string a = level2({{0x01, name}}, data);
    const std::size_t size = static_cast<unsigned char>(a[0]) | (static_cast<unsigned char>(a[1]) << 8);
    a[23] = 'K';
    a.replace(0, 2, le16(static_cast<unsigned>(size - 2)));
    a.replace(27, 2, le16(0));
    a.replace(27, 2, le16(crcOf(a.substr(0, size))));
    return a;
}

struct FormCase {
    const char* what;
    std::string archive;
    std::vector<std::string> names;
    bool lhasaReadsIt;
};

class HeaderForms : public testing::Test {
protected:
    // Extracts every entry with our reader into out; returns the tree.
    Snapshot extractOurs(const fs::path& archive, const fs::path& out) {
        unlha::ArchiveReader r(archive);
        for (const unlha::Entry& e : r.entries())
            if (!e.name.empty()) unlha::extractEntry(r, e, out, true);
        return snapshot(out, false);
    }
    TempDir tmp;
};

TEST_F(HeaderForms, AreReadAsLhasaReadsThem) {
    const std::string mode = le16(0100644);
    const std::vector<FormCase> cases = {
        {"level 3", level3({{0x01, "hello.txt"}, {0x02, "dir\xFF"}, {0x50, mode}}, "hello world\n") + level3({{0x01, "b.txt"}}, "bee\n"), {"dir/hello.txt", "b.txt"}, true},
        {"level 3 between levels 0 and 2", level01(0, "a.txt", "a\n") + level3({{0x01, "m.txt"}}, "m\n") + level2({{0x01, "z.txt"}}, "z\n"), {"a.txt", "m.txt", "z.txt"}, true},
        {"OS-9/68k level 2, size two bytes short", os9Level2("short.txt", "short data\n") + level2({{0x01, "next.txt"}}, "next\n"), {"short.txt", "next.txt"}, true},
        {"level 0 name with an Amiga comment", level01(0, std::string("name.txt\0a comment", 18), "abc\n") + level01(0, "second.txt", "2\n"), {"name.txt", "second.txt"}, true},
        {"level 1 name with an Amiga comment", level01(1, std::string("one.txt\0note", 12), "abc\n") + level01(1, "second.txt", "2\n"), {"one.txt", "second.txt"}, true},
        {"level 2 name with a NUL", level2({{0x01, std::string("two.txt\0rest", 12)}}, "abc\n") + level2({{0x01, "second.txt"}}, "2\n"), {"two.txt", "second.txt"}, true},
        // lhasa stops at the nameless directory (exit 0, the rest unread); 7zz and unar read on.
        {"level 0 directory without a name", level01(0, "", "", {}, "", "-lhd-") + level01(0, "x.txt", "x\n"), {"", "x.txt"}, false},
    };
    for (const FormCase& c : cases) {
        const fs::path a = tmp / "a.lzh";
        writeFile(a, c.archive + kEnd);
        unlha::ArchiveReader r(a);
        std::vector<std::string> names;
        for (const unlha::Entry& e : r.entries()) {
            names.push_back(e.name);
            EXPECT_NO_THROW(r.test(e)) << c.what << ": " << e.name;
        }
        EXPECT_EQ(names, c.names) << c.what;
        fs::remove_all(tmp / "ours");
        fs::remove_all(tmp / "lhasa");
        const Snapshot ours = extractOurs(a, tmp / "ours");
        if (!c.lhasaReadsIt) continue;
        fs::create_directories(tmp / "lhasa");
        RunResult l = run("cd " + quote(tmp / "lhasa") + " && lhasa xq " + quote(a));
        EXPECT_EQ(l.status, 0) << c.what << ": " << l.output;
        EXPECT_EQ(differences(snapshot(tmp / "lhasa", false), ours), "") << c.what;
    }
}

// Other writers do not avoid a level-2 header size of 256 (its first byte 0, like the end
// marker). lhasa and 7zz read on; an archive must not end there, hiding the rest.
TEST_F(HeaderForms, ALevel2HeaderOf256BytesIsNoEndMarker) {
    const std::string name = std::string(218, 'n') + ".txt";
    const std::string big = level2({{0x01, name}}, "big\n");
    ASSERT_EQ(big.substr(0, 2), le16(256));
    for (const std::string& archive : {big + level2({{0x01, "b.txt"}}, "b\n"), level2({{0x01, "b.txt"}}, "b\n") + big}) {
        writeFile(tmp / "a.lzh", archive + kEnd);
        unlha::ArchiveReader r(tmp / "a.lzh");
        ASSERT_EQ(r.entries().size(), 2u);
        for (const unlha::Entry& e : r.entries()) EXPECT_NO_THROW(r.test(e));
        EXPECT_EQ(r.entries()[archive.starts_with(big) ? 0 : 1].name, name);
    }
}

TEST_F(HeaderForms, KeepWhatTheirHeadersSay) {
    const std::string unixTail = std::string(1, '\0') + le32(1500000000) + le16(0100600) + le16(5) + le16(6);
    writeFile(tmp / "a.lzh", level3({{0x01, "l3"}, {0x50, le16(0100751)}, {0x51, le16(7) + le16(8)}}, "3") +
                                 level01(0, "OS9", "9", {}, "K" + unixTail) + level01(0, "UNIX", "u", {}, "U" + unixTail) +
                                 level01(0, std::string("AMIGA\0Picture of the day", 24), "p") + kEnd);
    unlha::ArchiveReader r(tmp / "a.lzh");
    ASSERT_EQ(r.entries().size(), 4u);
    const unlha::Entry &l3 = r.entries()[0], &os9 = r.entries()[1], &unix = r.entries()[2], &amiga = r.entries()[3];
    EXPECT_EQ(l3.headerLevel, 3);
    EXPECT_EQ(l3.mtime, 1000000000);
    EXPECT_EQ(l3.unixMode, 0100751);
    EXPECT_EQ(l3.gid, 7);
    EXPECT_EQ(l3.uid, 8);
    // OS-9's own UNIX time field, as lhasa takes it; its permission bits are not UNIX modes.
    EXPECT_EQ(os9.mtime, 1500000000);
    EXPECT_FALSE(os9.unixMode);
    EXPECT_EQ(unix.mtime, 1500000000);
    EXPECT_EQ(unix.unixMode, 0100600);
    EXPECT_EQ(amiga.name, "AMIGA");
    EXPECT_EQ(amiga.comment, "Picture of the day");
}

TEST_F(HeaderForms, AnUnknownMethodRefusesItsEntryOnly) {
    writeFile(tmp / "a.lzh", level2({{0x01, "good.txt"}}, "good\n") + level2({{0x01, "odd.bin"}}, "xxxx", "-zzz-") +
                                 level01(0, "LATER.TXT", "later\n") + level3({{0x01, "odd3"}}, "yy", "-q9q-") + kEnd);
    unlha::ArchiveReader r(tmp / "a.lzh");
    ASSERT_EQ(r.entries().size(), 4u);
    for (const unlha::Entry& e : r.entries()) {
        const bool odd = e.name.starts_with("odd");
        EXPECT_EQ(e.methodSupported(), !odd) << e.name;
        if (!odd) {
            EXPECT_NO_THROW(r.test(e));
            continue;
        }
        try {
            r.test(e);
            ADD_FAILURE() << e.name << " decoded";
        } catch (const ArchiveError& err) {
            EXPECT_EQ(err.kind(), ErrorKind::UnsupportedMethod) << e.name;
        }
        EXPECT_THROW(unlha::extractEntry(r, e, tmp / "out", true), ArchiveError);
    }
    EXPECT_EQ(r.entries()[1].methodName(), "-zzz-");
    EXPECT_EQ(r.entries()[3].methodName(), "-q9q-");
    EXPECT_FALSE(fs::exists(tmp / "out/odd.bin"));
}

struct BrokenForm {
    const char* what;
    std::string archive;
};

TEST_F(HeaderForms, StayStrictWhereTheyAreBroken) {
    std::string os9WrongCrc = os9Level2("s", "d");
    os9WrongCrc[28] ^= 1;
    std::string fourShort = level2({{0x01, "x"}}, "d");
    fourShort.replace(0, 2, le16(static_cast<unsigned char>(fourShort[0]) - 4u));
    std::string level3BadUnit = level3({{0x01, "x"}}, "d");
    level3BadUnit[0] = 2;
    std::string level3Huge = level3({{0x01, "x"}}, "d");
    level3Huge.replace(24, 4, le32(0x7FFFFFF0));
    std::string level3ExtBeyond = level3({{0x01, "x"}}, "d");
    level3ExtBeyond.replace(28, 4, le32(0x10000));
    std::string level3ExtSmall = level3({{0x01, "x"}}, "d");
    level3ExtSmall.replace(28, 4, le32(4));
    const std::vector<BrokenForm> cases = {
        {"OS-9 short size with a wrong CRC", os9WrongCrc},
        {"level 2 four bytes short", fourShort},
        {"level 3 unit size not 4", level3BadUnit},
        {"level 3 header size beyond reason", level3Huge},
        {"level 3 extension beyond the header", level3ExtBeyond},
        {"level 3 extension smaller than its fields", level3ExtSmall},
        {"nameless file", level01(0, "", "data")},
    };
    for (const BrokenForm& c : cases) {
        writeFile(tmp / "a.lzh", c.archive + kEnd);
        EXPECT_THROW(unlha::ArchiveReader r(tmp / "a.lzh"), ArchiveError) << c.what;
    }
}

}  // namespace
