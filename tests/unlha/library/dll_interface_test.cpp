// The C functions of UNLHA.DLL, loaded with dlopen as the tool loads them: what the
// shared object exports, the version, the output buffer, the busy flag across threads
// and the progress callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "support/unlha_harness.h"

using namespace unlha_test;

namespace {

bool isUtf8Prefix(const std::string& part, const std::string& whole) {
    if (whole.compare(0, part.size(), part) != 0)
        return false;
    return part.size() == whole.size() || (static_cast<unsigned char>(whole[part.size()]) & 0xC0) != 0x80;
}

class DllInterface : public ::testing::Test {
protected:
    void SetUp() override {
        src = t / "src";
        writeFile(src / "one.txt", sampleText(200000, 1));
        writeFile(src / "two.txt", sampleText(300000, 2));
        writeFile(src / "SUB" / "three.bin", randomBytes(100000, 3));
    }
    void TearDown() override { dll().setProgressCallback(nullptr, nullptr); }

    std::string archiveDos(const std::string& name) const {
        std::string s = "C:" + (t / name).string();
        std::replace(s.begin(), s.end(), '/', '\\');
        return s;
    }

    TempTree t;
    fs::path src;
};

TEST_F(DllInterface, ExportsOnlyTheCFunctions) {
    const RunResult r = run({"nm", "-D", "--defined-only", VELMORA_SYSTEM_DIR "/UNLHA.DLL"}, t.root());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> names;
    std::istringstream in(r.out);
    for (std::string addr, type, name; in >> addr >> type >> name;)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Unlha", "UnLhaGetRunning", "UnLhaGetVersion", "UnLhaSetBackGroundMode",
                                            "UnLhaSetProgressCallback"}));
}

TEST_F(DllInterface, VersionAndBackGroundMode) {
    EXPECT_EQ(dll().getVersion(), 100);
    EXPECT_NE(dll().setBackGroundMode(1), 0);
    EXPECT_NE(dll().setBackGroundMode(0), 0);
    EXPECT_EQ(dll().getRunning(), 0);
}

TEST_F(DllInterface, OutputBufferIsNeverOverrun) {
    const std::string command = "a " + archiveDos("X.LZH") + " 日本語*";
    std::vector<char> big(4096, '\0');
    EXPECT_EQ(dll().unlha(command.c_str(), big.data(), big.size()), 0x8007);
    const std::string full = big.data();
    ASSERT_NE(full.find("日本語"), std::string::npos) << full;

    char untouched[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(dll().unlha(command.c_str(), untouched, 0), 0x8007);
    EXPECT_EQ(std::string(untouched, 4), "ZZZZ") << "size 0 writes nothing";
    EXPECT_EQ(dll().unlha(command.c_str(), nullptr, 0), 0x8007);

    for (std::size_t size = 1; size < full.size() + 3; ++size) {
        std::vector<char> buf(size + 8, 'Z');
        ASSERT_EQ(dll().unlha(command.c_str(), buf.data(), static_cast<unsigned long>(size)), 0x8007);
        const std::string got = buf.data();
        EXPECT_LT(got.size(), size);
        EXPECT_TRUE(isUtf8Prefix(got, full)) << size << ": " << got;
        EXPECT_GE(got.size() + 4, std::min(size - 1, full.size())) << "cut only at a character boundary";
        for (std::size_t k = size; k < buf.size(); ++k)
            ASSERT_EQ(buf[k], 'Z') << "written past the size at " << k << " (size " << size << ")";
    }
    EXPECT_EQ(dll().unlha(nullptr, big.data(), big.size()), 0x800A);
}

// A listing longer than the pieces it is made in is the same through the program and
// through the DLL (there cut to the buffer); a listing that fails half-way shows only the
// failure.
TEST_F(DllInterface, LongListingIsWholeOrCutToTheBuffer) {
    for (int i = 0; i < 1500; ++i)
        writeFile(src / "many" / ("entry-with-a-longer-name-" + std::to_string(i) + ".txt"), std::to_string(i));
    ASSERT_EQ(callUnlha("a -xr " + archiveDos("L.LZH") + " *.*", src), 0);
    const RunResult program = runUnlha({"l", (t / "L.LZH").string()}, t.root());
    ASSERT_EQ(program.exitCode, 0) << program.err;
    ASSERT_GT(program.out.size(), std::size_t{100000});
    EXPECT_NE(program.out.find("\n1505 entries, "), std::string::npos) << program.out.substr(program.out.size() - 100);

    const std::string command = "l " + archiveDos("L.LZH");
    std::vector<char> whole(1 << 20, '\0');
    ASSERT_EQ(dll().unlha(command.c_str(), whole.data(), static_cast<unsigned long>(whole.size())), 0);
    EXPECT_EQ(std::string(whole.data()), program.out);
    std::vector<char> cut(30000, '\0');
    ASSERT_EQ(dll().unlha(command.c_str(), cut.data(), static_cast<unsigned long>(cut.size())), 0);
    EXPECT_EQ(std::string(cut.data()), program.out.substr(0, cut.size() - 1));

    fs::resize_file(t / "L.LZH", fs::file_size(t / "L.LZH") - 200);
    ASSERT_EQ(dll().unlha(command.c_str(), whole.data(), static_cast<unsigned long>(whole.size())), 0x800C);
    EXPECT_EQ(std::string(whole.data()).find("entry-with"), std::string::npos) << whole.data();
}

TEST_F(DllInterface, RunningWhileACallRunsInAnotherThread) {
    std::promise<void> inside, checked;
    auto checkedFuture = checked.get_future().share();
    struct Ctx {
        std::promise<void>* inside;
        std::shared_future<void> checked;
        std::atomic<bool> first{true};
    } ctx{&inside, checkedFuture};
    dll().setProgressCallback(
        [](void* user, const char*, unsigned long long, unsigned long long) {
            auto* c = static_cast<Ctx*>(user);
            if (c->first.exchange(false)) {
                c->inside->set_value();
                c->checked.wait();
            }
        },
        &ctx);
    fs::current_path(src);
    const std::string command = "a -xr " + archiveDos("R.LZH") + " *.*";
    std::thread worker([&] { EXPECT_EQ(dll().unlha(command.c_str(), nullptr, 0), 0); });
    inside.get_future().wait();
    EXPECT_NE(dll().getRunning(), 0);
    checked.set_value();
    worker.join();
    EXPECT_EQ(dll().getRunning(), 0);
    EXPECT_TRUE(fs::exists(t / "R.LZH"));
}

TEST_F(DllInterface, CallsFromSeveralThreadsAllSucceed) {
    fs::current_path(src);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            const std::string command = "a -xr " + archiveDos("P" + std::to_string(i) + ".LZH") + " *.*";
            if (dll().unlha(command.c_str(), nullptr, 0) != 0)
                ++failures;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(readFile(t / ("P" + std::to_string(i) + ".LZH")), readFile(t / "P0.LZH"));
}

TEST_F(DllInterface, ACallbackMayCallUnlhaAgain) {
    ASSERT_EQ(callUnlha("a " + archiveDos("FIRST.LZH") + " one.txt", src), 0);
    struct Ctx {
        std::string list;
        int code = -1;
    } ctx{"l " + archiveDos("FIRST.LZH")};
    dll().setProgressCallback(
        [](void* user, const char*, unsigned long long, unsigned long long) {
            auto* c = static_cast<Ctx*>(user);
            if (c->code == -1)
                c->code = dll().unlha(c->list.c_str(), nullptr, 0);
        },
        &ctx);
    EXPECT_EQ(callUnlha("a " + archiveDos("SECOND.LZH") + " two.txt", src), 0);
    EXPECT_EQ(ctx.code, 0);
}

TEST_F(DllInterface, ProgressReportsTheWholeCall) {
    struct Seen {
        std::vector<std::pair<unsigned long long, unsigned long long>> steps;
        std::set<std::string> names;
    } seen;
    dll().setProgressCallback(
        [](void* user, const char* name, unsigned long long done, unsigned long long total) {
            auto* s = static_cast<Seen*>(user);
            s->steps.emplace_back(done, total);
            s->names.insert(name);
        },
        &seen);
    ASSERT_EQ(callUnlha("a -xr " + archiveDos("G.LZH") + " *.*", src), 0);
    ASSERT_FALSE(seen.steps.empty());
    const unsigned long long total = 600000;
    for (std::size_t i = 0; i < seen.steps.size(); ++i) {
        EXPECT_EQ(seen.steps[i].second, total);
        EXPECT_LE(seen.steps[i].first, total);
        if (i) {
            EXPECT_GE(seen.steps[i].first, seen.steps[i - 1].first);
        }
    }
    EXPECT_EQ(seen.steps.back().first, total);
    EXPECT_TRUE(seen.names.count("SUB/three.bin")) << "names as stored";

    dll().setProgressCallback(nullptr, nullptr);
    seen.steps.clear();
    ASSERT_EQ(callUnlha("a -xr " + archiveDos("H.LZH") + " *.*", src), 0);
    EXPECT_TRUE(seen.steps.empty());
}

// Without a callback a new archive is written while the tree is walked; with one the walk
// ends first (the total is needed). Both, and the unlha program, give the same bytes.
TEST_F(DllInterface, WrittenDuringTheWalkOrAfterItTheArchiveIsTheSame) {
    for (int d = 0; d < 12; ++d)
        for (int f = 0; f < 9; ++f)
            writeFile(src / ("d" + std::to_string(d)) / ("s" + std::to_string(f % 3)) / ("f" + std::to_string(f) + ".txt"),
                      sampleText(500 + 997 * f + 131 * d, static_cast<unsigned>(d * 9 + f)));
    int calls = 0;
    dll().setProgressCallback([](void* user, const char*, unsigned long long, unsigned long long) { ++*static_cast<int*>(user); },
                              &calls);
    ASSERT_EQ(callUnlha("a -xr -jt4 " + archiveDos("AFTER.LZH") + " *.*", src), 0);
    EXPECT_GT(calls, 0);
    dll().setProgressCallback(nullptr, nullptr);
    ASSERT_EQ(callUnlha("a -xr -jt4 " + archiveDos("DURING.LZH") + " *.*", src), 0);
    ASSERT_EQ(runUnlha({"a", "-xr", "-jt1", (t / "program.lzh").string(), "*.*"}, src).exitCode, 0);
    const std::string after = readFile(t / "AFTER.LZH");
    EXPECT_EQ(readFile(t / "DURING.LZH"), after);
    EXPECT_EQ(readFile(t / "program.lzh"), after);
}

}  // namespace
