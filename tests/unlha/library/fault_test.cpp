// Real faults while an archive is written: a full disk, a read-only destination, a work
// directory on another file system, a source file that vanishes, a damaged archive and
// the process killed half-way. In every failure the old archive stays as it was and no
// temporary file is left anywhere. Likewise a signal that stops an extraction leaves no
// part of a file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/unlha_harness.h"

using namespace unlha_test;

namespace {

std::string dosOf(const fs::path& p) {
    std::string s = "C:" + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

// Whether process `pid` is writing a new file in `dir`: an unnamed one, which /proc shows
// as "DIR/#INODE (deleted)", or a named temporary file.
bool writingIn(pid_t pid, const fs::path& dir, const std::vector<std::string>& idle) {
    if (namesIn(dir) != idle)
        return true;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (target.starts_with(dir.string() + "/#") && target.ends_with(" (deleted)"))
            return true;
    }
    return false;
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        src = t / "src";
        writeFile(src / "small.txt", "small\n");
    }

    // Makes dir/OLD.LZH holding small.txt and returns its bytes.
    std::string makeOldArchive(const fs::path& dir) {
        EXPECT_EQ(callUnlha("a " + dosOf(dir / "OLD.LZH") + " small.txt", src), 0);
        return readFile(dir / "OLD.LZH");
    }

    TempTree t;
    fs::path src;
};

#define REQUIRE_MOUNT(m) \
    if (!(m).mounted())  \
    GTEST_SKIP() << "cannot mount here (needs root and mount permission)"

TEST_F(Faults, FullDestination) {
    TmpfsMount full(t / "full", "1m");
    REQUIRE_MOUNT(full);
    const std::string old = makeOldArchive(t / "full");
    writeFile(src / "big.bin", randomBytes(3 << 20, 7));
    EXPECT_EQ(callUnlha("u -x " + dosOf(t / "full" / "OLD.LZH") + " *.*", src), 0x8005);
    EXPECT_EQ(readFile(t / "full" / "OLD.LZH"), old);
    EXPECT_EQ(namesIn(t / "full"), std::vector<std::string>{"OLD.LZH"});
}

// The disk fills while the walk is still going (the writer takes a bounded number of
// files ahead of it): the full disk is reported, not the files the walk had yet to find.
TEST_F(Faults, FullDestinationWhileTheTreeIsStillWalked) {
    TmpfsMount full(t / "full", "1m");
    REQUIRE_MOUNT(full);
    const std::string old = makeOldArchive(t / "full");
    writeFile(src / "0big.bin", randomBytes(2 << 20, 7));
    for (int d = 0; d < 30; ++d) {
        fs::create_directories(src / ("d" + std::to_string(d)));
        for (int f = 0; f < 1000; ++f)
            writeFile(src / ("d" + std::to_string(d)) / std::to_string(f), "");
    }
    for (const char* archive : {"NEW.LZH", "OLD.LZH"}) {
        EXPECT_EQ(callUnlha("a -xr -jt1 " + dosOf(t / "full" / archive) + " *.*", src), 0x8005) << archive;
        EXPECT_EQ(readFile(t / "full" / "OLD.LZH"), old);
        EXPECT_EQ(namesIn(t / "full"), std::vector<std::string>{"OLD.LZH"});
    }
}

// Past the fresh files held in memory, they are written to a file of their own while the
// tree is walked and copied behind the kept entries at the end: a disk that fills while
// that file is written (1200k) or while it is copied (4m) is reported as full.
TEST_F(Faults, FullDestinationWhileManyFreshFilesAreWrittenOrCopied) {
    for (unsigned f = 0; f < 17000; ++f)
        writeFile(src / "d" / std::to_string(f), randomBytes(80, f));
    writeFile(src / "keep.bin", randomBytes(700000, 1));
    for (const char* size : {"1200k", "4m"}) {
        SCOPED_TRACE(size);
        const fs::path dir = t / size;
        TmpfsMount full(dir, size);
        REQUIRE_MOUNT(full);
        ASSERT_EQ(callUnlha("a " + dosOf(dir / "OLD.LZH") + " keep.bin", src), 0);
        const std::string old = readFile(dir / "OLD.LZH");
        EXPECT_EQ(callUnlha("a -xr " + dosOf(dir / "OLD.LZH") + " d\\*.*", src), 0x8005);
        EXPECT_EQ(readFile(dir / "OLD.LZH"), old);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"OLD.LZH"});
    }
}

TEST_F(Faults, FullWorkDirectory) {
    TmpfsMount work(t / "work", "1m");
    REQUIRE_MOUNT(work);
    fs::create_directories(t / "out");
    const std::string old = makeOldArchive(t / "out");
    writeFile(src / "big.bin", randomBytes(3 << 20, 7));
    EXPECT_EQ(callUnlha("u -x -w" + dosOf(t / "work") + " " + dosOf(t / "out" / "OLD.LZH") + " *.*", src), 0x8005);
    EXPECT_EQ(readFile(t / "out" / "OLD.LZH"), old);
    EXPECT_TRUE(namesIn(t / "work").empty());
    EXPECT_EQ(namesIn(t / "out"), std::vector<std::string>{"OLD.LZH"});
}

TEST_F(Faults, DestinationFullWhileCopyingFromAnotherFileSystem) {
    TmpfsMount dest(t / "dest", "1m");
    TmpfsMount work(t / "work", "64m");
    REQUIRE_MOUNT(dest);
    REQUIRE_MOUNT(work);
    const std::string old = makeOldArchive(t / "dest");
    writeFile(src / "big.bin", randomBytes(3 << 20, 8));
    EXPECT_EQ(callUnlha("u -x -w" + dosOf(t / "work") + " " + dosOf(t / "dest" / "OLD.LZH") + " *.*", src), 0x8005);
    EXPECT_EQ(readFile(t / "dest" / "OLD.LZH"), old);
    EXPECT_EQ(namesIn(t / "dest"), std::vector<std::string>{"OLD.LZH"});
    EXPECT_TRUE(namesIn(t / "work").empty());
}

TEST_F(Faults, WorkDirectoryOnAnotherFileSystem) {
    TmpfsMount dest(t / "dest", "16m");
    TmpfsMount work(t / "work", "16m");
    REQUIRE_MOUNT(dest);
    REQUIRE_MOUNT(work);
    makeOldArchive(t / "dest");
    writeFile(src / "more.txt", sampleText(500000, 3));
    ASSERT_EQ(callUnlha("u -x -w" + dosOf(t / "work") + " " + dosOf(t / "dest" / "OLD.LZH") + " *.*", src), 0);
    EXPECT_EQ(namesIn(t / "dest"), std::vector<std::string>{"OLD.LZH"});
    EXPECT_TRUE(namesIn(t / "work").empty());
    const auto tree = extractWithReaders(t / "dest" / "OLD.LZH", t / "check").at("lhasa");
    EXPECT_EQ(tree.at("more.txt"), digest(sampleText(500000, 3)));
    EXPECT_EQ(tree.at("small.txt"), "small\n");
}

TEST_F(Faults, ReadOnlyDestination) {
    TmpfsMount ro(t / "ro", "4m");
    REQUIRE_MOUNT(ro);
    const std::string old = makeOldArchive(t / "ro");
    ASSERT_TRUE(ro.remountReadOnly()) << "cannot remount read-only";
    writeFile(src / "new.txt", "new\n");
    EXPECT_EQ(callUnlha("u -x " + dosOf(t / "ro" / "OLD.LZH") + " *.*", src), 0x8006);
    EXPECT_EQ(callUnlha("a -x " + dosOf(t / "ro" / "NEW.LZH") + " *.*", src), 0x8006);
    EXPECT_EQ(callUnlha("d " + dosOf(t / "ro" / "OLD.LZH") + " small.txt", src), 0x8006);
    // Through a work directory elsewhere, the failure comes when the archive is put in place.
    EXPECT_EQ(callUnlha("u -x -w" + dosOf(t.root()) + " " + dosOf(t / "ro" / "OLD.LZH") + " *.*", src), 0x8006);
    EXPECT_EQ(readFile(t / "ro" / "OLD.LZH"), old);
    EXPECT_EQ(namesIn(t / "ro"), std::vector<std::string>{"OLD.LZH"});
    fs::create_directories(t / "x");
    EXPECT_EQ(callUnlha("x " + dosOf(t / "ro" / "OLD.LZH"), t / "x"), 0) << "reading a read-only archive works";
}

// A bind mount shares the device of the work directory, yet a rename across it fails:
// the archive is then copied across like from another file system.
TEST_F(Faults, DestinationIsABindMountOfTheWorkDirectoryFileSystem) {
    fs::create_directories(t / "base");
    fs::create_directories(t / "work");
    const std::string old = makeOldArchive(t / "base");
    {
        BindMount ro(t / "base", t / "ro", true);
        REQUIRE_MOUNT(ro);
        writeFile(src / "new.txt", "new\n");
        EXPECT_EQ(callUnlha("u -x -w" + dosOf(t / "work") + " " + dosOf(t / "ro" / "OLD.LZH") + " *.*", src), 0x8006);
        EXPECT_EQ(readFile(t / "base" / "OLD.LZH"), old);
        EXPECT_EQ(namesIn(t / "base"), std::vector<std::string>{"OLD.LZH"});
        EXPECT_TRUE(namesIn(t / "work").empty());
    }
    BindMount rw(t / "base", t / "rw", false);
    REQUIRE_MOUNT(rw);
    ASSERT_EQ(callUnlha("u -x -w" + dosOf(t / "work") + " " + dosOf(t / "rw" / "OLD.LZH") + " *.*", src), 0);
    EXPECT_EQ(namesIn(t / "base"), std::vector<std::string>{"OLD.LZH"});
    EXPECT_TRUE(namesIn(t / "work").empty());
    EXPECT_EQ(extractWithReaders(t / "base" / "OLD.LZH", t / "check").at("bsdtar").at("new.txt"), "new\n");
}

TEST_F(Faults, SourceFileVanishesDuringTheRun) {
    fs::create_directories(t / "out");
    const std::string old = makeOldArchive(t / "out");
    // Large enough that the first progress report comes while it is still being compressed.
    writeFile(src / "a-first.bin", sampleText(4 << 20, 1));
    writeFile(src / "z-last.txt", sampleText(100000, 2));
    struct Ctx {
        fs::path victim;
        bool done = false;
    } ctx{src / "z-last.txt"};
    dll().setProgressCallback(
        [](void* user, const char*, unsigned long long, unsigned long long) {
            auto* c = static_cast<Ctx*>(user);
            if (!c->done)
                fs::remove(c->victim);
            c->done = true;
        },
        &ctx);
    std::string out;
    const int code = callUnlha("u -x -jt1 -jl9 " + dosOf(t / "out" / "OLD.LZH") + " *.*", src, &out);
    dll().setProgressCallback(nullptr, nullptr);
    ASSERT_TRUE(ctx.done);
    EXPECT_EQ(code, 0x800B) << out;
    EXPECT_NE(out.find("z-last.txt"), std::string::npos) << out;
    EXPECT_EQ(readFile(t / "out" / "OLD.LZH"), old);
    EXPECT_EQ(namesIn(t / "out"), std::vector<std::string>{"OLD.LZH"});
}

TEST_F(Faults, DamagedArchiveIsNeverOverwritten) {
    fs::create_directories(t / "out");
    makeOldArchive(t / "out");
    std::string damaged = readFile(t / "out" / "OLD.LZH");
    damaged[3] ^= 0x55;  // inside the method id, covered by the header CRC
    writeFile(t / "out" / "OLD.LZH", damaged);
    for (const char* cmd : {"u -x ", "a -x ", "d "}) {
        std::string out;
        EXPECT_EQ(callUnlha(cmd + dosOf(t / "out" / "OLD.LZH") + " small.txt", src, &out), 0x800C) << cmd << out;
        EXPECT_EQ(readFile(t / "out" / "OLD.LZH"), damaged);
    }
    EXPECT_EQ(namesIn(t / "out"), std::vector<std::string>{"OLD.LZH"});
}

// SIGKILL half-way through writing: the process gets no chance to clean up.
TEST_F(Faults, KilledHalfWay) {
    fs::create_directories(t / "out");
    fs::create_directories(t / "work");
    const std::string old = makeOldArchive(t / "out");
    for (int i = 0; i < 8; ++i)
        writeFile(src / ("part" + std::to_string(i) + ".txt"), sampleText(6 << 20, 10 + i));
    for (const bool withWork : {false, true}) {
        SCOPED_TRACE(withWork ? "with a work directory" : "beside the archive");
        std::vector<std::string> args{"u", "-x", "-jt1", "-jl9"};
        if (withWork)
            args.push_back("-w" + (t / "work").string());
        args.push_back((t / "out" / "OLD.LZH").string());
        const pid_t pid = startUnlha(args, src);
        ASSERT_NE(pid, -1);
        // Kill it once its temporary file is being written.
        const fs::path tempDir = withWork ? t / "work" : t / "out";
        const std::vector<std::string> idle = withWork ? std::vector<std::string>{} : std::vector<std::string>{"OLD.LZH"};
        for (int i = 0; i < 400 && !writingIn(pid, tempDir, idle); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        const bool tempSeen = writingIn(pid, tempDir, idle);
        const bool stillRunning = ::waitpid(pid, &status, WNOHANG) == 0;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        if (!stillRunning)
            GTEST_SKIP() << "the run finished before it could be killed (machine too fast for this corpus)";
        EXPECT_TRUE(tempSeen) << "killed before the temporary file existed";
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(readFile(t / "out" / "OLD.LZH"), old);
        // A named temporary file goes as soon as the killed process is gone, an unnamed
        // one with it.
        for (int i = 0; i < 200 && namesIn(tempDir) != idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(namesIn(t / "out"), std::vector<std::string>{"OLD.LZH"});
        EXPECT_TRUE(namesIn(t / "work").empty());
    }
}

// Ctrl+C, SIGTERM or SIGHUP while `unlha x` writes: the file being written is never linked
// in under its name (nor a temporary name left), the files done before stay whole, and
// the program ends by that signal, as a shell expects.
TEST_F(Faults, SignalStopsExtraction) {
    std::vector<std::string> parts;
    for (int i = 0; i < 4; ++i) {
        parts.push_back("part" + std::to_string(i) + ".txt");
        writeFile(src / parts.back(), sampleText(16 << 20, 20 + i));
    }
    ASSERT_EQ(callUnlha("a " + dosOf(t / "BIG.LZH") + " part*.txt", src), 0);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const fs::path dest = t / ("dest" + std::to_string(sig));
        fs::create_directories(dest);
        const pid_t pid = startUnlha({"x", (t / "BIG.LZH").string(), dest.string() + "/"}, t.root());
        ASSERT_NE(pid, -1);
        for (int i = 0; i < 2000 && !writingIn(pid, dest, {}); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int status = 0;
        const bool stillRunning = ::waitpid(pid, &status, WNOHANG) == 0;
        ::kill(pid, sig);
        ::waitpid(pid, &status, 0);
        if (!stillRunning)
            GTEST_SKIP() << "the run finished before the signal (machine too fast for this corpus)";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        const std::vector<std::string> left = namesIn(dest);
        EXPECT_LT(left.size(), parts.size()) << "the extraction went on to the end";
        for (const std::string& name : left) {
            EXPECT_TRUE(std::find(parts.begin(), parts.end(), name) != parts.end()) << name << " left behind";
            EXPECT_TRUE(readFile(dest / name) == readFile(src / name)) << name << " is not whole";
        }
    }
}

}  // namespace
