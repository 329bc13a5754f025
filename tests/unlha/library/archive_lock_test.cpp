// Two writers of one archive at once: the second waits for the first and works on its
// result, or, after a bounded wait, fails as busy (0x801F). Readers are never held up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "support/unlha_harness.h"

using namespace unlha_test;

namespace {

class ArchiveLocking : public ::testing::Test {
protected:
    void SetUp() override {
        src = t / "src";
        // Large enough that an update takes a while: the two runs overlap.
        writeFile(src / "base.bin", randomBytes(8 << 20, 1));
        writeFile(src / "a.txt", "from the first writer\n");
        writeFile(src / "b.txt", "from the second writer\n");
    }

    void makeArchive() {
        fs::remove(archive);
        ASSERT_EQ(runUnlha({"a", archive.string(), "base.bin"}, src).exitCode, 0);
    }

    bool has(const std::string& name) const {
        const std::vector<std::string> names = entryNames(archive);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    TempTree t;
    fs::path src;
    fs::path archive = t / "OUT.LZH";
};

TEST_F(ArchiveLocking, TwoUpdatesAtOnceBothLandOrTheSecondIsBusy) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeArchive();
        auto first = std::async(std::launch::async, [&] { return runUnlha({"u", archive.string(), "a.txt"}, src); });
        auto second = std::async(std::launch::async, [&] { return runUnlha({"u", archive.string(), "b.txt"}, src); });
        const RunResult r1 = first.get(), r2 = second.get();
        for (const auto& [r, name] : {std::pair{r1, "a.txt"}, std::pair{r2, "b.txt"}}) {
            if (r.exitCode == 0)
                EXPECT_TRUE(has(name)) << name << " reported added but lost";
            else
                EXPECT_NE(r.err.find("0x801F"), std::string::npos) << r.err;
        }
        EXPECT_TRUE(r1.exitCode == 0 || r2.exitCode == 0);
        EXPECT_TRUE(has("base.bin"));
    }
}

TEST_F(ArchiveLocking, ReadersPassAWriterWaitsThenGivesUpAsBusy) {
    makeArchive();
    const std::string before = readFile(archive);
    const int held = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    for (const std::string command : {"l", "t"})
        EXPECT_EQ(runUnlha({command, archive.string()}, src).exitCode, 0) << command;
    EXPECT_EQ(runUnlha({"x", archive.string(), (t / "out").string() + "/"}, src).exitCode, 0);
    EXPECT_EQ(readFile(t / "out" / "base.bin"), readFile(src / "base.bin"));

    // Released while the writer waits: the writer goes on.
    auto waiting = std::async(std::launch::async, [&] { return runUnlha({"u", archive.string(), "a.txt"}, src); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::flock(held, LOCK_UN);
    EXPECT_EQ(waiting.get().exitCode, 0);
    EXPECT_TRUE(has("a.txt"));

    // Held for longer than the writer waits: it fails as busy and changes nothing.
    const std::string updated = readFile(archive);
    ::close(held);
    const int again = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(again, LOCK_EX), 0);
    auto update = std::async(std::launch::async, [&] { return runUnlha({"u", archive.string(), "b.txt"}, src); });
    auto removal = std::async(std::launch::async, [&] { return runUnlha({"d", archive.string(), "a.txt"}, src); });
    for (const RunResult& r : {update.get(), removal.get()}) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("0x801F"), std::string::npos) << r.err;
    }
    ::close(again);
    EXPECT_EQ(readFile(archive), updated);
    EXPECT_NE(updated, before);
    for (const std::string& name : namesIn(t.root()))
        EXPECT_FALSE(name.starts_with(".~unlha")) << name << " left behind";
}

}  // namespace
