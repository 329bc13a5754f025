// The reader on archives it did not write: jlha's level 0, 1 and 2 headers, names in
// every encoding found in the wild, and damaged or hostile archives, which must end in
// ArchiveError, never a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <random>

#include "support/archive_support.h"
#include "support/crafted_archive.h"
#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/extract.h"

using namespace archive_test;
using unlha::ArchiveError;
using unlha::ErrorKind;
using unlha::Method;

namespace {

ErrorKind openErrorKind(const fs::path& a) {
    try {
        unlha::ArchiveReader r(a);
        for (const unlha::Entry& e : r.entries()) r.test(e);
    } catch (const ArchiveError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no ArchiveError";
    return ErrorKind::Io;
}

struct NameCase {
    const char* what;
    std::string archive;
    std::string name;
};

TEST(ArchiveReading, DecodesNamesInEveryForm) {
    const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語 in CP932
    const std::vector<NameCase> cases = {
        {"UTF-16 copies win over 8-bit names", level2({{0x01, "garbage"}, {0x44, std::string("n\0\x7e\x30", 4)}, {0x02, "x\xFF"}, {0x45, std::string("d\0\xFF\xFF", 4)}}, "1"), "d/nま"},
        {"code page 932", level2({{0x46, le32(932)}, {0x01, sjis + ".txt"}, {0x02, sjis + "\xFF"}}, "1"), "日本語/日本語.txt"},
        {"code page 65001", level2({{0x46, le32(65001)}, {0x01, "日本語.txt"}}, "1"), "日本語.txt"},
        {"valid UTF-8 without code page", level2({{0x01, "日本語.txt"}, {0x02,
                                                                         "a\xFF"
                                                                         "b\xFF"}},
                                                 "1"),
         "a/b/日本語.txt"},
        {"Shift-JIS without code page", level2({{0x01, sjis}}, "1"), "日本語"},
        {"neither UTF-8 nor CP932: the bytes", level2({{0x01, "caf\xe9"}, {0x02, "\x81\x20\xFF"}}, "1"), "\x81\x20/caf\xe9"},
        // 0x5C is a trail byte of 表 in CP932, not a separator.
        {"level 1, CP932 and backslashes", level01(1, "dir\\\x95\x5c.txt", "1"), "dir/表.txt"},
        {"level 0 path", level01(0, "A\\B\\C.TXT", "1"), "A/B/C.TXT"},
        {"backslash is a character on UNIX level 2", level2({{0x01, "a\\b"}}, "1"), "a\\b"},
    };
    TempDir tmp;
    for (const NameCase& c : cases) {
        writeFile(tmp / "a.lzh", c.archive + std::string(1, '\0'));
        unlha::ArchiveReader r(tmp / "a.lzh");
        ASSERT_EQ(r.entries().size(), 1u) << c.what;
        EXPECT_EQ(r.entries()[0].name, c.name) << c.what;
        EXPECT_NO_THROW(r.test(r.entries()[0])) << c.what;
    }
}

TEST(ArchiveReading, ReadsLevel01Attributes) {
    TempDir tmp;
    Extensions ext = {{0x50, le16(0100640)}, {0x51, le16(12) + le16(34)}, {0x54, le32(1234567890)}};
    writeFile(tmp / "a.lzh", level01(1, "file", "content", ext) + level01(0, "plain", "x") + std::string(1, '\0'));
    unlha::ArchiveReader r(tmp / "a.lzh");
    ASSERT_EQ(r.entries().size(), 2u);
    const unlha::Entry& e = r.entries()[0];
    EXPECT_EQ(e.unixMode, 0100640);
    EXPECT_EQ(e.gid, 12);
    EXPECT_EQ(e.uid, 34);
    EXPECT_EQ(e.mtime, 1234567890);
    EXPECT_EQ(e.packedSize, 7u);
    EXPECT_NO_THROW(r.test(e));
    EXPECT_EQ(r.entries()[1].headerLevel, 0);
    EXPECT_NO_THROW(r.test(r.entries()[1]));
}

class JlhaArchive : public testing::TestWithParam<const char*> {};

TEST_P(JlhaArchive, IsReadAndExtracted) {
    TempDir tmp;
    fs::path src = tmp / "src";
    writeFile(src / "a.txt", makeText(40000, 1));
    writeFile(src / "sub/deep/b.bin", makeRandom(5000, 2));
    writeFile(src / "sub/empty.txt", "");
    fs::create_directories(src / "sub/emptydir");
    RunResult made = run("cd " + quote(src) + " && jlha " + GetParam() + " ../j.lzh a.txt sub");
    ASSERT_EQ(made.status, 0) << made.output;
    unlha::ArchiveReader r(tmp / "j.lzh");
    for (const unlha::Entry& e : r.entries()) unlha::extractEntry(r, e, tmp / "out", true);
    EXPECT_EQ(differences(snapshot(src, false), snapshot(tmp / "out", false)), "");
    auto mtime = [](const fs::path& p) { return fs::last_write_time(p).time_since_epoch(); };
    // Level 0 and 1 keep DOS times: two-second steps.
    EXPECT_LE(std::chrono::abs(mtime(src / "a.txt") - mtime(tmp / "out/a.txt")), std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Jlha, JlhaArchive, testing::Values("a0", "a1", "a2", "ao7", "az"),
                         [](const auto& info) { return std::string(info.param); });

struct DamageCase {
    const char* what;
    std::string archive;
    ErrorKind kind;
};

TEST(ArchiveReading, DamagedArchivesGiveArchiveErrors) {
    std::string good = level2({{0x01, "name.txt"}}, "some stored data");
    std::string badHeaderCrc = good;
    badHeaderCrc[27] ^= 1;
    std::string badDataCrc = good;
    badDataCrc.back() ^= 1;
    std::string hugePacked = good;
    hugePacked.replace(7, 4, le32(0xFFFFFFF0));
    hugePacked.replace(27, 2, le16(0));
    hugePacked.replace(27, 2, le16(crcOf(hugePacked.substr(0, 0 + static_cast<unsigned char>(hugePacked[0])))));
    std::string tinyHeader = good;
    tinyHeader.replace(0, 2, le16(20));
    std::string extBeyond = level2({{0x01, "x"}}, "d");
    extBeyond.replace(24, 2, le16(0xFFF0));  // first extension larger than the header
    std::string extTooSmall = level2({{0x01, "x"}}, "d");
    extTooSmall.replace(24, 2, le16(1));
    std::string level3 = good;
    level3[20] = 3;
    std::string unknownMethod = level2({{0x01, "x"}}, "d", "-zzz-");
    std::string noMethodId = level2({{0x01, "x"}}, "d", "lh5  ");
    std::string badChecksum = level01(0, "x", "d");
    badChecksum[1] ^= 0x55;
    // A level-1 extension chain larger than the entry it belongs to.
    std::string loop1 = level01(1, "x", "d", {{0x50, le16(0644)}});
    loop1.replace(7, 4, le32(2));
    unsigned sum = 0;
    for (std::size_t i = 2; i < static_cast<unsigned char>(loop1[0]) + 2u; ++i) sum += static_cast<unsigned char>(loop1[i]);
    loop1[1] = static_cast<char>(sum & 0xFF);
    std::string stored = level2({{0x01, "x"}}, "abc");
    stored.replace(11, 4, le32(4));
    stored.replace(27, 2, le16(0));
    std::string noCrcHeader = stored.substr(0, static_cast<unsigned char>(stored[0]));
    stored.replace(27, 2, le16(crcOf(noCrcHeader)));
    const std::vector<DamageCase> cases = {
        {"header CRC", badHeaderCrc, ErrorKind::Crc},
        {"data CRC", badDataCrc, ErrorKind::Crc},
        {"packed size beyond the file", hugePacked, ErrorKind::Damaged},
        {"header size below the base header", tinyHeader, ErrorKind::Damaged},
        {"extension beyond the header", extBeyond, ErrorKind::Damaged},
        {"extension smaller than its fields", extTooSmall, ErrorKind::Damaged},
        {"header level 3", level3, ErrorKind::Damaged},
        {"unknown method: the entry is read, its data refused", unknownMethod, ErrorKind::UnsupportedMethod},
        {"no method id", noMethodId, ErrorKind::Damaged},
        {"level-0 checksum", badChecksum, ErrorKind::Crc},
        {"level-1 extensions larger than the entry", loop1, ErrorKind::Damaged},
        {"stored entry with two sizes", stored, ErrorKind::Damaged},
        {"truncated in the base header", good.substr(0, 10), ErrorKind::Damaged},
        {"truncated in the extensions", good.substr(0, 30), ErrorKind::Damaged},
        {"truncated in the data", good.substr(0, good.size() - 3), ErrorKind::Damaged},
    };
    TempDir tmp;
    for (const DamageCase& c : cases) {
        writeFile(tmp / "a.lzh", c.archive);
        EXPECT_EQ(openErrorKind(tmp / "a.lzh"), c.kind) << c.what;
    }
}

TEST(ArchiveReading, DamagedCompressedDataIsAnErrorNotACrash) {
    TempDir tmp;
    writeFile(tmp / "t.txt", makeText(200000, 3));
    for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7}) {
        unlha::writeArchive(tmp / "a.lzh", {unlha::FileItem{tmp / "t.txt", "t.txt"}}, writeOptions(m));
        std::vector<std::uint8_t> good = readBytes(tmp / "a.lzh");
        std::size_t dataAt = good[0] | (good[1] << 8);
        std::mt19937 rng(static_cast<unsigned>(m));
        for (int i = 0; i < 60; ++i) {
            std::vector<std::uint8_t> b = good;
            std::size_t at = dataAt + rng() % (b.size() - 1 - dataAt);
            b[at] ^= static_cast<std::uint8_t>(1 + rng() % 255);
            writeBytes(tmp / "bad.lzh", b);
            ErrorKind k = openErrorKind(tmp / "bad.lzh");
            EXPECT_TRUE(k == ErrorKind::Damaged || k == ErrorKind::Crc) << "offset " << at;
        }
    }
}

// Random damage anywhere in a many-entry archive: only ArchiveError may come out.
TEST(ArchiveReading, RandomlyDamagedArchivesNeverEscapeArchiveError) {
    TempDir tmp;
    makeSampleTree(tmp / "src");
    fs::remove(tmp / "src/text/big text.txt");
    writeTree(tmp / "src", tmp / "a.lzh", writeOptions(Method::Lh6));
    std::vector<std::uint8_t> good = readBytes(tmp / "a.lzh");
    std::mt19937 rng(42);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint8_t> b = good;
        for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; ++k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        if (rng() % 4 == 0) b.resize(rng() % b.size());
        writeBytes(tmp / "bad.lzh", b);
        try {
            unlha::ArchiveReader r(tmp / "bad.lzh");
            for (const unlha::Entry& e : r.entries()) {
                try {
                    r.test(e);
                } catch (const ArchiveError&) {
                }
            }
        } catch (const ArchiveError&) {
        }
    }
}

}  // namespace

namespace {

// Every fuzzer seed and every input that once crashed it, run through the ordinary build.
TEST(ArchiveReading, FuzzSeedsAndRegressionsEndInArchiveErrorAtWorst) {
    std::size_t inputs = 0;
    for (const char* dir : {"seeds", "regressions"}) {
        for (const auto& f : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "tests/unlha/archive/fuzz" / dir)) {
            ++inputs;
            try {
                unlha::ArchiveReader r(f.path());
                for (const unlha::Entry& e : r.entries()) r.test(e);
            } catch (const ArchiveError&) {
            }
        }
    }
    EXPECT_GT(inputs, 0u);
}

}  // namespace
