// Extraction never leaves the target directory, whatever the archive says, and never
// replaces a good file with a damaged one.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/archive_support.h"
#include "support/crafted_archive.h"
#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/extract.h"
#include "unlha/archive/temporary_file.h"

using namespace archive_test;
using unlha::ArchiveError;
using unlha::ErrorKind;

namespace {

class ArchiveExtract : public testing::Test {
protected:
    // Extracts every entry; returns the error kinds in order (none for success).
    std::vector<std::string> extractAll(const std::string& archive, bool withPaths = true) {
        writeFile(tmp_ / "a.lzh", archive + std::string(1, '\0'));
        unlha::ArchiveReader r(tmp_ / "a.lzh");
        std::vector<std::string> results;
        unlha::Extractor extractor(out_, withPaths);
        for (const unlha::Entry& e : r.entries()) {
            try {
                extractor.extract(r, e);
                results.push_back("ok");
            } catch (const ArchiveError& x) {
                results.push_back(x.kind() == ErrorKind::UnsafeName ? "unsafe" : x.kind() == ErrorKind::Crc ? "crc"
                                                                                                            : "other");
            }
        }
        extractor.finish();
        return results;
    }
    // Everything below tmp_ except the archive and the target: must stay empty.
    std::vector<std::string> outside() const {
        std::vector<std::string> found;
        for (const auto& d : fs::recursive_directory_iterator(tmp_.path())) {
            std::string rel = d.path().lexically_relative(tmp_.path()).string();
            if (rel != "a.lzh" && rel != "out" && !rel.starts_with("out/") && rel != "victim") found.push_back(rel);
        }
        return found;
    }
    TempDir tmp_;
    fs::path out_ = tmp_ / "out";
};

struct HostileCase {
    const char* what;
    std::string archive;
};

TEST_F(ArchiveExtract, HostileNamesAreRefusedAndWriteNothing) {
    const std::vector<HostileCase> cases = {
        {"parent directory", level2({{0x01, "evil"}, {0x02, "..\xFF"}}, "x")},
        {"parent inside a path", level2({{0x01, "evil"}, {0x02, "a\xFF..\xFF..\xFF"}}, "x")},
        {"parent through '/' in the file name", level2({{0x01, "a/../../evil"}}, "x")},
        {"absolute directory", level2({{0x01, "evil"}, {0x02,
                                                        "\xFF"
                                                        "tmp\xFF"}},
                                      "x")},
        {"absolute level-0 path", level01(0, "\\tmp\\evil", "x")},
        {"level-0 parent", level01(0, "..\\evil", "x")},
        {"UTF-16 parent before a NUL", level2({{0x01, "fine"}, {0x44, std::string(".\0.\0\0\0v\0", 8)}}, "x")},
        {"UTF-16 parent", level2({{0x01, "fine"}, {0x44, std::string("e\0v\0", 4)}, {0x45, std::string(".\0.\0\xFF\xFF", 6)}}, "x")},
    };
    for (const HostileCase& c : cases) {
        EXPECT_EQ(extractAll(c.archive), std::vector<std::string>{"unsafe"}) << c.what;
        EXPECT_EQ(outside(), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(ArchiveExtract, ALinkFromTheArchiveCannotRedirectALaterEntry) {
    fs::create_directories(tmp_ / "victim");
    std::string link = level2({{0x01, "a|" + (tmp_ / "victim").string()}, {0x50, le16(0120777)}}, "", "-lhd-");
    std::string through = level2({{0x01, "evil.txt"}, {0x02, "a\xFF"}}, "payload");
    EXPECT_EQ(extractAll(link + through), (std::vector<std::string>{"ok", "unsafe"}));
    EXPECT_TRUE(fs::is_symlink(out_ / "a"));
    EXPECT_TRUE(fs::is_empty(tmp_ / "victim"));
}

TEST_F(ArchiveExtract, AFileDoesNotWriteThroughAnExistingLink) {
    fs::create_directories(out_);
    writeFile(tmp_ / "victim", "precious");
    fs::create_symlink(tmp_ / "victim", out_ / "f.txt");
    EXPECT_EQ(extractAll(level2({{0x01, "f.txt"}}, "new")), std::vector<std::string>{"ok"});
    EXPECT_EQ(readFile(tmp_ / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(out_ / "f.txt"));
    EXPECT_EQ(readFile(out_ / "f.txt"), "new");
}

TEST_F(ArchiveExtract, DamagedDataLeavesTheExistingFileAndNoTemporary) {
    writeFile(out_ / "f.txt", "old contents");
    std::string bad = level2({{0x01, "f.txt"}}, "new contents");
    bad.back() ^= 1;
    EXPECT_EQ(extractAll(bad), std::vector<std::string>{"crc"});
    EXPECT_EQ(readFile(out_ / "f.txt"), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
}

TEST_F(ArchiveExtract, WithoutPathsOnlyTheLastNameIsUsed) {
    std::string a = level2({{0x01, "f.txt"}, {0x02, "dir\xFFsub\xFF"}}, "one");
    std::string d = level2({{0x02,
                             "dir\xFF"
                             "empty\xFF"}},
                           "", "-lhd-");
    EXPECT_EQ(extractAll(a + d, false), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(snapshot(out_, false), (Snapshot{{"f.txt", "f:one"}}));
}

TEST_F(ArchiveExtract, ModeAndTimeAreRestored) {
    std::string f = level2({{0x01, "f.sh"}, {0x50, le16(0100750)}}, "#!/bin/sh\n");
    std::string d = level2({{0x02, "d\xFF"}, {0x50, le16(040700)}}, "", "-lhd-");
    EXPECT_EQ(extractAll(f + d), (std::vector<std::string>{"ok", "ok"}));
    struct stat st;
    ASSERT_EQ(::stat((out_ / "f.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    ASSERT_EQ(::stat((out_ / "d").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

// Directories are stored before their contents; their modes and times come last, so a
// read-only directory still takes its files (checked as an ordinary user: root may write
// anyway) and keeps its stored time.
TEST_F(ArchiveExtract, AReadOnlyDirectoryTakesItsFilesAndKeepsItsTime) {
    const std::string archive = level2({{0x02, "ro\xFF"}, {0x50, le16(040555)}}, "", "-lhd-") +
                                level2({{0x02,
                                         "ro\xFF"
                                         "sub\xFF"},
                                        {0x50, le16(040500)}},
                                       "", "-lhd-") +
                                level2({{0x01, "f.txt"}, {0x02,
                                                          "ro\xFF"
                                                          "sub\xFF"},
                                        {0x50, le16(0100444)}},
                                       "inside") +
                                level2({{0x01, "g.txt"}, {0x02, "ro\xFF"}}, "beside");
    const uid_t nobody = 65534;
    const bool asNobody = ::geteuid() == 0;
    if (asNobody) {
        ::chmod(tmp_.path().c_str(), 01777);
        fs::create_directories(out_);
        ASSERT_EQ(::chown(out_.c_str(), nobody, nobody), 0);
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (asNobody && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(3);
        std::vector<std::string> results = extractAll(archive);
        ::_exit(results == std::vector<std::string>(4, "ok") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an entry failed";
    EXPECT_EQ(readFile(out_ / "ro" / "sub" / "f.txt"), "inside");
    EXPECT_EQ(readFile(out_ / "ro" / "g.txt"), "beside");
    for (const auto& [dir, mode] : std::vector<std::pair<fs::path, unsigned>>{{out_ / "ro", 0555u}, {out_ / "ro" / "sub", 0500u}}) {
        struct stat st;
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << dir;
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << dir << ": its time changed after it was set";
    }
    ::chmod((out_ / "ro" / "sub").c_str(), 0755);
    ::chmod((out_ / "ro").c_str(), 0755);
}

// A file system without unnamed files gets a locked temporary name: an interrupted
// extraction removes it, and one that a killed run left (unlocked) goes at the next run.
TEST_F(ArchiveExtract, TemporaryNamesGoWhenInterruptedAndWhenLeftByAKilledRun) {
    writeFile(tmp_ / "a.lzh", level2({{0x01, "big.txt"}}, makeText(3 << 20)) + std::string(1, '\0'));
    unlha::ArchiveReader r(tmp_ / "a.lzh");
    fs::create_directories(out_);
    const std::string stale = unlha::temporaryName(), alive = unlha::temporaryName();
    writeFile(out_ / stale, "left by a killed run");
    writeFile(out_ / alive, "being written");
    const unlha::UniqueFd holder(::open((out_ / alive).c_str(), O_RDONLY));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

    unlha::interruptExtraction(SIGINT);
    {
        unlha::Extractor extractor(out_, true, unlha::FileForm::Named);
        EXPECT_THROW(extractor.extract(r, r.entries().front()), ArchiveError);
    }
    unlha::interruptExtraction(0);
    EXPECT_EQ(snapshot(out_, false), (Snapshot{{alive, "f:being written"}}));

    unlha::Extractor extractor(out_, true, unlha::FileForm::Named);
    extractor.extract(r, r.entries().front());
    extractor.finish();
    EXPECT_EQ(readFile(out_ / "big.txt"), makeText(3 << 20));
    EXPECT_EQ(snapshot(out_, false).size(), 2u) << "only the file and the name still held";
}

}  // namespace
