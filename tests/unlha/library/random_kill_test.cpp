// SIGKILL at random moments of `a`, `u` and `x`: the old archive stays byte for byte
// as it was, every extracted file is whole or absent, and no temporary file is left,
// whatever the moment. Bounded: 50 runs, each killed within about its own run time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "support/unlha_harness.h"

using namespace unlha_test;

namespace {

using Clock = std::chrono::steady_clock;

// Names below dir that only a temporary file has.
std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".~unlha") || name.starts_with(".unlha"))
            found.push_back(e.path().lexically_relative(dir).string());
    }
    return found;
}

TEST(RandomKills, LeaveTheOldArchiveAndNoTemporaryFile) {
    TempTree t;
    const fs::path src = t / "src", out = t / "out", target = t / "target";
    for (int d = 0; d < 4; ++d)
        for (int f = 0; f < 12; ++f)
            writeFile(src / ("d" + std::to_string(d)) / ("f" + std::to_string(f) + ".txt"),
                      sampleText(96 << 10, static_cast<unsigned>(d * 12 + f)));
    fs::create_directories(out);
    const fs::path archive = out / "OLD.LZH";
    ASSERT_EQ(runUnlha({"a", "-xr", "-jt2", archive.string(), "*.*"}, src).exitCode, 0);
    const std::string old = readFile(archive);
    const std::map<std::string, std::string> tree = treeOf(src);   // what `x` gives back
    writeFile(src / "d0" / "f0.txt", sampleText(200 << 10, 999));  // what `u` has to replace

    const std::vector<std::vector<std::string>> commands = {
        {"a", "-xr", "-jt2", archive.string(), "*.*"},
        {"u", "-xr", "-jt2", archive.string(), "*.*"},
        {"x", archive.string(), target.string() + "/"},
    };
    // How long each runs when left alone (the kills fall within that time), and the
    // archive it leaves: a kill after the rename leaves that one, whole.
    std::vector<Clock::duration> length;
    std::vector<std::string> result;
    for (const auto& args : commands) {
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(runUnlha(args, src).exitCode, 0) << args.front();
        length.push_back(Clock::now() - start);
        result.push_back(digest(readFile(archive)));
        writeFile(archive, old);
    }

    std::mt19937 rng(20261220);
    int killed = 0;
    for (int round = 0; round < 50; ++round) {
        const std::size_t which = static_cast<std::size_t>(round) % commands.size();
        SCOPED_TRACE("round " + std::to_string(round) + ": " + commands[which].front());
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(length[which]) *
                           std::uniform_real_distribution<double>(0.0, 1.1)(rng);
        const pid_t pid = startUnlha(commands[which], src);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const bool finished = WIFEXITED(status);
        killed += finished ? 0 : 1;

        const std::string left = digest(readFile(archive));
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else if (left != digest(old)) {
            EXPECT_EQ(left, result[which]) << "neither the old archive nor the new one";
        }
        writeFile(archive, old);
        EXPECT_EQ(temporaries(t.root()), std::vector<std::string>{});
        if (!fs::exists(target))
            continue;
        for (const auto& [name, content] : treeOf(target)) {
            if (content != "<dir>") {
                EXPECT_EQ(content, tree.at(name)) << name << " extracted in part";
            }
        }
    }
    EXPECT_GT(killed, 10) << "too few runs were killed before they ended";
}

}  // namespace
