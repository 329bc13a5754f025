// selectFiles called directly: the order of a tree large enough to be shared among the
// walk's threads, names selected twice (across patterns, and without -x), and the
// errors of directories that cannot be read, with what was emitted before them, a
// directory whose reading gives a name twice, and memory running out mid-walk.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/unlha_harness.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/file_selection.h"

using namespace unlha_test;
using unlha::library::CommandFailure;
using unlha::library::ResultCode;
using unlha::library::SelectedFile;
using unlha::library::selectFiles;
using unlha::library::Switches;

namespace {

Switches switches(bool storePaths, bool recurse, bool allFiles = false) {
    Switches sw;
    sw.storePaths = storePaths;
    sw.recurse = recurse;
    sw.allFiles = allFiles;
    return sw;
}

std::vector<std::string> namesOf(const std::vector<SelectedFile>& files) {
    std::vector<std::string> names;
    for (const SelectedFile& f : files)
        names.push_back(f.name);
    return names;
}

std::vector<SelectedFile> streamed(const std::vector<std::string>& patterns, const Switches& sw, std::size_t* count) {
    std::vector<SelectedFile> files;
    *count = selectFiles(patterns, sw, std::nullopt, [&files](SelectedFile&& f) { files.push_back(std::move(f)); });
    return files;
}

std::string folded(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What -xr "*.*" selects below dir: each directory in name order ignoring case (then by
// bytes), a directory's entry before its contents, names beginning with "." left out.
void expectedWalk(const fs::path& dir, const std::string& prefix, std::vector<std::string>& out) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = folded(a), fb = folded(b);
        return fa != fb ? fa < fb : a < b;
    });
    for (const std::string& n : names) {
        if (n.starts_with('.'))
            continue;
        out.push_back(prefix + n);
        if (fs::is_directory(fs::symlink_status(dir / n)))
            expectedWalk(dir / n, prefix + n + "/", out);
    }
}

// Runs the calling thread as an unprivileged user, so that a mode of 000 keeps even root
// out of a directory.
class Unprivileged {
public:
    Unprivileged() : wasRoot_(::geteuid() == 0) {
        if (wasRoot_ && ::seteuid(65534) != 0)
            throw std::runtime_error("seteuid failed");
    }
    ~Unprivileged() {
        if (wasRoot_ && ::seteuid(0) != 0)
            std::abort();
    }

private:
    bool wasRoot_;
};

// A directory that changes while it is read may hand out a name twice (a name made
// again after the reading passed it, on file systems that put new names last). That
// cannot be timed from outside, so the walk's getdents64 is stood in for here: while a
// RepeatedRecords lives, each directory's first entry comes once more after its end.
std::atomic<bool> repeatRecords{false};

class RepeatedRecords {
public:
    RepeatedRecords() { repeatRecords = true; }
    ~RepeatedRecords() { repeatRecords = false; }
};

}  // namespace

extern "C" ssize_t getdents64(int fd, void* buffer, size_t length) noexcept {
    struct Reading {
        int fd = -1;
        std::vector<char> record;
    };
    thread_local Reading reading;
    const auto got = static_cast<ssize_t>(::syscall(SYS_getdents64, fd, buffer, length));
    if (!repeatRecords || got < 0)
        return got;
    if (got == 0) {
        if (reading.fd != fd || reading.record.empty()) {
            reading.fd = -1;
            return 0;
        }
        std::memcpy(buffer, reading.record.data(), reading.record.size());
        const auto size = static_cast<ssize_t>(reading.record.size());
        reading.record.clear();
        return size;
    }
    if (reading.fd == -1) {
        reading.fd = fd;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(static_cast<char*>(buffer) + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                const char* start = reinterpret_cast<const char*>(e);
                reading.record.assign(start, start + e->d_reclen);
                break;
            }
        }
    }
    return got;
}

// ThreadSanitizer brings an operator new of its own, which this one cannot replace.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_OWN_NEW 0
#endif
#endif
#ifndef VELMORA_OWN_NEW
#define VELMORA_OWN_NEW 1
#endif

// One allocation on this thread fails while armed: the one the countdown reaches.
thread_local long allocationsBeforeFailure = -1;

#if VELMORA_OWN_NEW
void* operator new(std::size_t size) {
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Out of line: inlined, g++ takes free() here for a mismatch with the new above.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

class FileSelection : public ::testing::Test {
protected:
    void SetUp() override {
        data = t / "DATA";
        fs::create_directories(data);
        fs::current_path(data);
    }

    TempTree t;
    fs::path data;
};

}  // namespace

TEST_F(FileSelection, AWideDeepTreeComesInTheSameOrderEveryTime) {
    // Enough directories that the walk hands subtrees to other threads, with names
    // that sort differently by bytes and ignoring case.
    const std::vector<std::string> stems = {"b", "A", "c_", "B2", "a1", "Zed", "_x", "d"};
    for (std::size_t i = 0; i < stems.size(); ++i) {
        const fs::path top = data / stems[i];
        for (std::size_t j = 0; j < stems.size(); ++j) {
            const fs::path mid = top / (stems[j] + std::to_string(i));
            for (std::size_t k = 0; k < 5; ++k)
                writeFile(mid / (stems[(i + j + k) % stems.size()] + ".txt"), "x");
            fs::create_directories(mid / "deep" / "deeper");
            writeFile(mid / "deep" / "deeper" / "leaf", "y");
            writeFile(mid / ".hidden", "h");
        }
        fs::create_symlink("..", top / "up");
    }
    writeFile(data / "a.txt", "a");
    writeFile(data / "A.TXT", "A");
    // One large directory, files and subdirectories mixed, visited in parts.
    for (int i = 0; i < 700; ++i) {
        const std::string n = (i % 2 ? "e" : "E") + std::to_string(i * 3 % 700);
        if (i % 50 == 0)
            writeFile(data / "big" / n / "inside", "i");
        else
            writeFile(data / "big" / n, "b");
    }
    std::vector<std::string> expected;
    expectedWalk(data, "", expected);
    ASSERT_GT(expected.size(), 1200u);

    for (int run = 0; run < 5; ++run) {
        const auto files = selectFiles({"*.*"}, switches(true, true), std::nullopt);
        ASSERT_EQ(namesOf(files), expected) << "run " << run;
        std::size_t count = 0;
        const auto emitted = streamed({"*.*"}, switches(true, true), &count);
        ASSERT_EQ(namesOf(emitted), expected) << "run " << run;
        EXPECT_EQ(count, expected.size());
    }
    const auto files = selectFiles({"*.*"}, switches(true, true), std::nullopt);
    for (const SelectedFile& f : files) {
        EXPECT_EQ(f.host, (data / f.name).string());
        const bool isDir = fs::is_directory(fs::symlink_status(f.host));
        EXPECT_EQ(f.kind == SelectedFile::Kind::Directory, isDir) << f.name;
        if (f.kind == SelectedFile::Kind::File) {
            EXPECT_EQ(f.size, fs::file_size(f.host)) << f.name;
        }
    }
}

TEST_F(FileSelection, ANameSelectedTwiceIsKeptAtItsFirstPlace) {
    writeFile(data / "a.txt", "root");
    writeFile(data / "A.TXT", "root, other case");
    writeFile(data / "b.dat", "b");
    writeFile(data / "SUB" / "a.txt", "sub");
    writeFile(data / "SUB" / "c.txt", "c");
    struct Case {
        std::vector<std::string> patterns;
        Switches sw;
        std::vector<std::string> names;
        std::string hostOfA;  // where the entry named a.txt comes from
    };
    const std::vector<Case> cases = {
        {{"*.*", "a.txt"}, switches(true, false), {"A.TXT", "a.txt", "b.dat", "SUB"}, "a.txt"},
        {{"a.txt", "*.*"}, switches(true, false), {"a.txt", "A.TXT", "b.dat", "SUB"}, "a.txt"},
        {{"b.dat", "*.*", "*.dat"}, switches(true, false), {"b.dat", "A.TXT", "a.txt", "SUB"}, "a.txt"},
        {{"SUB", "SUB\\*.*"}, switches(true, true), {"SUB", "SUB/a.txt", "SUB/c.txt"}, ""},
        {{"SUB\\*.*", "*.*"}, switches(true, true), {"SUB/a.txt", "SUB/c.txt", "A.TXT", "a.txt", "b.dat", "SUB"}, "a.txt"},
        // Without -x only the last name is stored: the first file of a name wins.
        {{"*.txt"}, switches(false, true), {"A.TXT", "a.txt", "c.txt"}, "a.txt"},
        {{"SUB\\*.*", "*.txt"}, switches(false, true), {"a.txt", "c.txt", "A.TXT"}, "SUB/a.txt"},
        // Names differing in case only are different names.
        {{"*.txt"}, switches(true, true), {"A.TXT", "a.txt", "SUB/a.txt", "SUB/c.txt"}, "a.txt"},
    };
    for (const Case& c : cases) {
        const std::string what = ::testing::PrintToString(c.patterns);
        const auto files = selectFiles(c.patterns, c.sw, std::nullopt);
        EXPECT_EQ(namesOf(files), c.names) << what;
        for (const SelectedFile& f : files) {
            if (f.name == "a.txt") {
                EXPECT_EQ(f.host, (data / c.hostOfA).string()) << what;
            }
        }
        std::size_t count = 0;
        EXPECT_EQ(namesOf(streamed(c.patterns, c.sw, &count)), c.names) << what;
        EXPECT_EQ(count, c.names.size()) << what;
    }
}

TEST_F(FileSelection, ADirectoryThatCannotBeReadFailsAfterWhatCameBefore) {
    fs::permissions(t.root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    writeFile(data / "a.txt", "a");
    writeFile(data / "LOCKED" / "in.txt", "in");
    writeFile(data / "z.txt", "z");
    std::vector<std::string> before = {"a.txt"};
    for (int i = 0; i < 600; ++i) {
        // LOCKED in a later part of a large directory
        before.push_back("f" + std::to_string(1000 + i));
        writeFile(data / before.back(), "f");
    }
    before.push_back("LOCKED");
    for (int i = 0; i < 20; ++i)
        writeFile(data / ("m" + std::to_string(i)) / "f", "f");  // busy the other threads
    ::chmod((data / "LOCKED").c_str(), 0);
    {
        Unprivileged unprivileged;
        if (DIR* d = ::opendir((data / "LOCKED").c_str())) {
            ::closedir(d);
            GTEST_SKIP() << "a directory of mode 000 stays readable here";
        }
    }

    std::vector<std::string> emitted;
    try {
        Unprivileged unprivileged;
        selectFiles({"*.*"}, switches(true, true), std::nullopt,
                    [&emitted](SelectedFile&& f) { emitted.push_back(f.name); });
        ADD_FAILURE() << "no failure";
    } catch (const CommandFailure& e) {
        EXPECT_EQ(e.code(), ResultCode::SourceUnreadable);
    }
    EXPECT_EQ(emitted, before);

    try {
        // The pattern's own directory.
        Unprivileged unprivileged;
        selectFiles({"LOCKED\\*.*"}, switches(true, false), std::nullopt);
        ADD_FAILURE() << "no failure";
    } catch (const CommandFailure& e) {
        EXPECT_EQ(e.code(), ResultCode::SourceUnreadable);
    }
    {
        // Not entered without -r; a missing pattern directory simply matches nothing.
        Unprivileged unprivileged;
        EXPECT_EQ(namesOf(selectFiles({"*.txt"}, switches(true, false), std::nullopt)),
                  (std::vector<std::string>{"a.txt", "z.txt"}));
        EXPECT_TRUE(selectFiles({"NOPE\\*.*"}, switches(true, true), std::nullopt).empty());
    }
    ::chmod((data / "LOCKED").c_str(), 0755);
}

TEST_F(FileSelection, ADirectoryChangingWhileReadGivesEachNameOnce) {
    for (const char* n : {"b.txt", "a.txt", "C.TXT"})
        writeFile(data / "SUB" / n, n);
    for (int i = 0; i < 300; ++i)
        writeFile(data / "BIG" / ("f" + std::to_string(i)), "f");  // visited in parts
    writeFile(data / "top.txt", "t");
    std::vector<std::string> expected;
    expectedWalk(data, "", expected);
    RepeatedRecords repeat;
    EXPECT_EQ(namesOf(selectFiles({"*.*"}, switches(true, true), std::nullopt)), expected);
}

TEST_F(FileSelection, AnAllocationFailingOnTheCallingThreadIsThrownNotFatal) {
    if (!VELMORA_OWN_NEW)
        GTEST_SKIP() << "allocations cannot be made to fail under ThreadSanitizer";
    // Wide enough that the calling thread starts the other threads, whose start needs
    // memory of its own besides the stack.
    for (int i = 0; i < 24; ++i)
        writeFile(data / ("d" + std::to_string(i)) / "f", "f");
    std::vector<std::string> expected;
    expectedWalk(data, "", expected);
    int failures = 0;
    for (long at = 0;; ++at) {
        std::vector<SelectedFile> files;
        bool failed = false;
        allocationsBeforeFailure = at;
        try {
            files = selectFiles({"*.*"}, switches(true, true), std::nullopt);
        } catch (const std::bad_alloc&) {
            failed = true;
        } catch (const CommandFailure&) {
            failed = true;
        }
        const bool reached = allocationsBeforeFailure < 0;
        allocationsBeforeFailure = -1;
        failures += failed;
        if (!failed) {
            ASSERT_EQ(namesOf(files), expected) << "allocation " << at << " failing";
        }
        if (!reached)
            break;
    }
    EXPECT_GT(failures, 0);
}
