// What is an archive: an empty file, the end marker alone, a file starting with a header,
// or a self-extracting program (MS-DOS .COM and .EXE, Windows, Amiga) with an archive after its
// stub. Files that merely start with a zero byte (MP4 video, Amiga programs) are not
// empty archives.
#include <gtest/gtest.h>

#include "support/archive_support.h"
#include "support/crafted_archive.h"
#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"

using namespace archive_test;
using unlha::ArchiveError;
using unlha::ErrorKind;

namespace {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

const std::string kMessage = "This program is a self-extracting LZH archive.\r\n$";

// An MS-DOS .COM program printing kMessage: mov ah,9; mov dx,msg; int 21h; mov ax,4C00h; int 21h.
std::string dosCom() {
    return std::string("\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x00\x4C\xCD\x21", 12) + kMessage;
}

// An MS-DOS .EXE doing the same (push cs; pop ds first); the archive follows as its overlay.
std::string dosExe() {
    const std::string code = std::string("\x0E\x1F\xB4\x09\xBA\x0E\x00\xCD\x21\xB8\x00\x4C\xCD\x21", 14) + kMessage;
    const std::size_t image = 32 + code.size();
    std::string h = "MZ" + le16(image % 512) + le16(static_cast<unsigned>((image + 511) / 512)) + le16(0) + le16(2) +
                    le16(0x10) + le16(0xFFFF) + le16(0) + le16(0x100) + le16(0) + le16(0) + le16(0) + le16(0x1C) + le16(0);
    return h + std::string(32 - h.size(), '\0') + code;
}

// An Amiga hunk program (a .run file): one code hunk, moveq #0,d0; rts. It starts with a zero byte.
std::string amigaRun() {
    return be32(0x3F3) + be32(0) + be32(1) + be32(0) + be32(0) + be32(1) + be32(0x3E9) + be32(1) +
           std::string("\x70\x00\x4E\x75", 4) + be32(0x3F2);
}

std::vector<std::string> namesOf(const unlha::ArchiveReader& r) {
    std::vector<std::string> names;
    for (const unlha::Entry& e : r.entries()) names.push_back(e.name);
    return names;
}

class SelfExtracting : public testing::Test {
protected:
    void SetUp() override {
        writeFile(tmp / "src/a.txt", makeText(30000, 1));
        writeFile(tmp / "src/sub/b.bin", makeRandom(3000, 2));
        writeTree(tmp / "src", tmp / "plain.lzh", writeOptions());
        plain = readFile(tmp / "plain.lzh");
    }
    ErrorKind openErrorKind(const std::string& bytes) {
        writeFile(tmp / "f", bytes);
        try {
            unlha::ArchiveReader r(tmp / "f");
            ADD_FAILURE() << "read as an archive of " << r.entries().size() << " entries";
        } catch (const ArchiveError& e) {
            return e.kind();
        }
        return ErrorKind::Io;
    }
    TempDir tmp;
    std::string plain;
};

struct Stub {
    const char* what;
    std::string bytes;
};

TEST_F(SelfExtracting, TheArchiveAfterAProgramStubIsRead) {
    // Bytes a stub may hold that look like the start of a header, but are none.
    const std::string decoys = std::string("\x01\x02-lh5-", 7) + std::string(20, '\0') + "-lh0- -lh5- -lhd-";
    // A header that checks out but whose entry runs past the end of the file.
    std::string beyond = level01(0, "X", "x");
    beyond.replace(7, 4, le32(0x7FFFFFFF));
    unsigned sum = 0;
    for (std::size_t i = 2; i < static_cast<unsigned char>(beyond[0]) + 2u; ++i) sum += static_cast<unsigned char>(beyond[i]);
    beyond[1] = static_cast<char>(sum);
    // A header that checks out, followed by bytes that are no header.
    const std::string falseStart = level01(0, "Y", "y") + "\x05garbage";
    // A long run of headers that ends in damage: every one of them is a start to try.
    std::string longFalseStart;
    for (int i = 0; i < 1500; ++i) longFalseStart += level01(0, "F" + std::to_string(i), "f");
    longFalseStart += "\x05garbage";
    const std::vector<Stub> stubs = {
        {"MS-DOS .COM", dosCom()},
        {"MS-DOS .EXE", dosExe()},
        {"Amiga .run", amigaRun()},
        {"stub with header-like bytes", dosExe() + decoys + beyond + falseStart},
        {"stub of almost 64 KiB", dosExe() + std::string(65000, '\x90')},
        {"stub with a long run of headers into damage", amigaRun() + longFalseStart},
    };
    unlha::ArchiveReader reference(tmp / "plain.lzh");
    for (const Stub& s : stubs) {
        const fs::path sfx = tmp / "sfx.exe";
        writeFile(sfx, s.bytes + plain);
        unlha::ArchiveReader r(sfx);
        EXPECT_EQ(r.archiveStart(), s.bytes.size()) << s.what;
        EXPECT_EQ(namesOf(r), namesOf(reference)) << s.what;
        for (const unlha::Entry& e : r.entries()) EXPECT_NO_THROW(r.test(e)) << s.what << ": " << e.name;
        RunResult l = run("lhasa t " + quote(sfx));
        EXPECT_EQ(l.status, 0) << s.what << ": " << l.output;
    }
    EXPECT_EQ(reference.archiveStart(), 0u);
}

// A header longer than any level-2 header (level 1 and 3 allow a megabyte) is no writer's
// first header: the search passes over it, however well it checks out, and finds the
// archive that lies inside its extensions.
TEST_F(SelfExtracting, AHeaderLongerThanALevel2HeaderStartsNoArchive) {
    const std::string filler(40000, '\0');
    const std::string decoy = level01(1, "DECOY", "", {{0x7F, plain + filler}, {0x7F, filler}});
    ASSERT_GT(decoy.size(), 0xFFFFu + 2);
    writeFile(tmp / "sfx.exe", dosCom() + decoy);
    unlha::ArchiveReader r(tmp / "sfx.exe"), reference(tmp / "plain.lzh");
    EXPECT_EQ(namesOf(r), namesOf(reference));
    EXPECT_EQ(r.archiveStart(), dosCom().size() + decoy.find(plain));
}

// A Windows program (PE, linked by clang and lld for Windows) with the archive as its overlay.
TEST_F(SelfExtracting, TheArchiveAfterAWindowsProgramIsRead) {
    writeFile(tmp / "stub.c", "int mainCRTStartup(void) { return 0; }\n");
    RunResult made = run(
        "clang --target=x86_64-pc-windows-msvc -nostdlib -fuse-ld=lld -Wl,/entry:mainCRTStartup "
        "-Wl,/subsystem:console -o " +
        quote(tmp / "stub.exe") + " " + quote(tmp / "stub.c"));
    if (made.status != 0) GTEST_SKIP() << "no clang and lld for Windows programs: " << made.output;
    const std::string stub = readFile(tmp / "stub.exe");
    ASSERT_EQ(stub.substr(0, 2), "MZ");
    writeFile(tmp / "sfx.exe", stub + plain);
    unlha::ArchiveReader r(tmp / "sfx.exe"), reference(tmp / "plain.lzh");
    EXPECT_EQ(r.archiveStart(), stub.size());
    EXPECT_EQ(namesOf(r), namesOf(reference));
    for (const unlha::Entry& e : r.entries()) EXPECT_NO_THROW(r.test(e)) << e.name;
}

TEST_F(SelfExtracting, AFileThatOnlyStartsLikeAnEmptyArchiveIsNoArchive) {
    const std::string mp4 = std::string(
                                "\0\0\0\x18"
                                "ftypisom\0\0\x02\0isomiso2avc1mp41",
                                32) +
                            makeRandom(5000, 3);
    const std::vector<Stub> cases = {
        {"MP4 video", mp4},
        {"Amiga program without an archive", amigaRun() + makeRandom(3000, 4)},
        {"MS-DOS program without an archive", dosExe()},
        {"zero byte and text", std::string(1, '\0') + "hello"},
        {"text", "just some text, no archive in it\n"},
        {"archive beyond the first 64 KiB", dosExe() + std::string(70000, '\x90') + plain},
    };
    for (const Stub& c : cases) EXPECT_EQ(openErrorKind(c.bytes), ErrorKind::Damaged) << c.what;
}

TEST_F(SelfExtracting, EmptyArchivesStayEmptyArchives) {
    for (const std::string& bytes : {std::string(), kEnd}) {
        writeFile(tmp / "e.lzh", bytes);
        unlha::ArchiveReader r(tmp / "e.lzh");
        EXPECT_TRUE(r.entries().empty()) << bytes.size();
        EXPECT_EQ(r.archiveStart(), 0u);
    }
}

}  // namespace
