// The new file an archive is written to: unnamed where the file system allows, so that
// nothing is left when the process dies; named and guarded where unnamed files are
// refused. No file system at hand here refuses them (ext4, tmpfs, ramfs, xfs, btrfs all
// take O_TMPFILE, and vfat needs tools this machine lacks), so the fallback is driven
// through the form the constructor falls back to, and the refusals that lead there are
// checked separately.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <chrono>
#include <thread>

#include "support/unlha_harness.h"
#include "unlha/archive/temporary_file.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/new_file.h"

using namespace unlha_test;
using unlha::library::NewFile;
using unlha::library::ResultCode;

namespace {

void writeAll(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

class NewFiles : public ::testing::TestWithParam<NewFile::Form> {
protected:
    void SetUp() override { fs::create_directories(dir); }
    NewFile make() { return NewFile(dir, ResultCode::ReadOnly, ResultCode::CannotCreateArchive, GetParam()); }
    TempTree t;
    fs::path dir = t / "out";
};

TEST_P(NewFiles, ReplacesTheTargetKeepingItsModeAndLeavesNothingElse) {
    writeFile(dir / "A.LZH", "old");
    ::chmod((dir / "A.LZH").c_str(), 0640);
    {
        NewFile f = make();
        writeAll(f.fd(), "new bytes");
        EXPECT_EQ(f.named(), GetParam() == NewFile::Form::Named);
        EXPECT_EQ(namesIn(dir).size(), f.named() ? 2u : 1u) << "an unnamed file shows no name";
        EXPECT_EQ(readFile(dir / "A.LZH"), "old");
        ASSERT_TRUE(f.replace(dir / "A.LZH", true));
    }
    EXPECT_EQ(readFile(dir / "A.LZH"), "new bytes");
    struct stat st;
    ASSERT_EQ(::stat((dir / "A.LZH").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"A.LZH"});
}

// A new archive takes its name directly; when another writer made it meanwhile, that
// one's result stays and this one is busy.
TEST_P(NewFiles, ANewFileNeverReplacesOneMadeMeanwhile) {
    {
        NewFile f = make();
        writeAll(f.fd(), "first");
        ASSERT_TRUE(f.replace(dir / "A.LZH", false));
    }
    NewFile second = make();
    writeAll(second.fd(), "second");
    try {
        second.replace(dir / "A.LZH", false);
        ADD_FAILURE() << "replaced the file made meanwhile";
    } catch (const unlha::library::CommandFailure& e) {
        EXPECT_EQ(e.code(), ResultCode::Busy);
    }
    EXPECT_EQ(readFile(dir / "A.LZH"), "first");
    EXPECT_EQ(namesIn(dir).size(), second.named() ? 2u : 1u);
}

TEST_P(NewFiles, AbandonedFileLeavesNothing) {
    {
        NewFile f = make();
        writeAll(f.fd(), "half an archive");
    }
    EXPECT_TRUE(namesIn(dir).empty());
}

TEST_P(NewFiles, KilledWriterLeavesNothing) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        NewFile f = make();
        writeAll(f.fd(), "half an archive");
        const char c = 1;
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(namesIn(dir).size(), GetParam() == NewFile::Form::Named ? 1u : 0u);
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
    // The guard of a named file removes it once the killed process is gone.
    for (int i = 0; i < 200 && !namesIn(dir).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(namesIn(dir).empty());
}

TEST_P(NewFiles, ReadOnlyMountIsTheCodeGiven) {
    TmpfsMount ro(dir, "1m");
    if (!ro.mounted() || !ro.remountReadOnly())
        GTEST_SKIP() << "cannot mount here (needs root and mount permission)";
    try {
        make();
        ADD_FAILURE() << "created a file on a read-only mount";
    } catch (const unlha::library::CommandFailure& e) {
        EXPECT_EQ(e.code(), ResultCode::ReadOnly);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, NewFiles, ::testing::Values(NewFile::Form::UnnamedWherePossible, NewFile::Form::Named),
                         [](const auto& info) {
                             return info.param == NewFile::Form::Named ? std::string("Named") : std::string("Unnamed");
                         });

// Only the refusals that mean "no unnamed files here" lead to the named form; any other
// failure is the directory's own fault and is reported.
TEST(NewFileFallback, OnlyUnsupportedUnnamedFilesFallBack) {
    for (int e : {EOPNOTSUPP, EISDIR, EINVAL})
        EXPECT_TRUE(NewFile::unnamedUnsupported(e)) << e;
    for (int e : {EACCES, EROFS, EPERM, ENOSPC, EDQUOT, ENOENT, ENOTDIR, EIO})
        EXPECT_FALSE(NewFile::unnamedUnsupported(e)) << e;
}

// A named file whose writer and guard were killed together (the whole process group)
// has no lock any more: the next named file made there removes it, and leaves alone one
// whose writer still holds it.
TEST(NewFileFallback, ANameLeftByAKilledGroupGoesWithTheNextFile) {
    TempTree t;
    const fs::path dir = t / "out";
    fs::create_directories(dir);
    const std::string stale = unlha::temporaryName(), alive = unlha::temporaryName();
    writeFile(dir / stale, "half an archive");
    writeFile(dir / alive, "being written");
    const unlha::UniqueFd holder(::open((dir / alive).c_str(), O_RDONLY));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    NewFile f(dir, ResultCode::ReadOnly, ResultCode::CannotCreateArchive, NewFile::Form::Named);
    const std::vector<std::string> names = namesIn(dir);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(std::count(names.begin(), names.end(), stale), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), alive), 1);
}

}  // namespace
