// A tree of many small and large files, archived with each method, read in full by The
// Unarchiver (lsar, unar) as well as lhasa, bsdtar and 7zz. The Unarchiver looks a whole
// longest code ahead of each code, so about one stream in eight used to end too early
// for it.
#include <gtest/gtest.h>

#include <random>

#include "support/archive_support.h"

using namespace archive_test;
using unlha::Method;

namespace {

// Machine-code-like bytes: short opcodes, small immediates and repeated addresses.
std::string makeBinary(std::size_t bytes, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < bytes) {
        switch (rng() % 4) {
        case 0: s += "\x48\x89\xe5"; break;
        case 1: s += static_cast<char>(0xe8), s.append(3, static_cast<char>(rng() % 8)); break;
        case 2: s += static_cast<char>(rng() % 256); break;
        default: s.append(rng() % 6, '\0');
        }
    }
    s.resize(bytes);
    return s;
}

// Sizes around the block and window boundaries, and a spread of small ones.
void makeTree(const fs::path& root) {
    const std::size_t sizes[] = {2, 3, 5, 9, 17, 40, 77, 130, 255, 256, 257, 600, 1000, 1500, 2049, 4095,
                                 4097, 8191, 8192, 8193, 16384, 32767, 32768, 32769, 65535, 65536, 65537,
                                 100000, 200000, 700000};
    std::uint32_t seed = 1;
    for (std::size_t n : sizes) {
        writeFile(root / ("text " + std::to_string(n) + ".txt"), makeText(n, seed++));
        writeFile(root / "bin" / ("prog " + std::to_string(n)), makeBinary(n, seed++));
        writeFile(root / "mixed" / ("half " + std::to_string(n)), makeText(n / 2, seed) + makeRandom(n - n / 2, seed));
        ++seed;
    }
    for (std::size_t n = 20; n < 4000; n = n * 5 / 4 + 3) {
        writeFile(root / "small" / ("t" + std::to_string(n)), makeText(n, seed++));
        writeFile(root / "small" / ("b" + std::to_string(n)), makeBinary(n, seed++));
    }
    writeFile(root / "random.bin", makeRandom(50000, seed));
}

class Unarchiver : public testing::TestWithParam<Method> {
protected:
    void SetUp() override {
        for (const char* tool : {"lsar", "unar", "lhasa", "bsdtar", "7zz"})
            if (run(std::string("command -v ") + tool).status != 0) GTEST_SKIP() << tool << " is not installed";
        fs::create_directories(src_ / "bin");
        fs::create_directories(src_ / "mixed");
        fs::create_directories(src_ / "small");
        makeTree(src_);
        writeTree(src_, archive_, writeOptions(GetParam(), unlha::kDefaultLevel, 4));
        expected_ = snapshot(src_, false);
    }

    TempDir tmp_;
    fs::path src_ = tmp_ / "src";
    fs::path out_ = tmp_ / "out";
    fs::path archive_ = tmp_ / "tree.lzh";
    Snapshot expected_;
};

TEST_P(Unarchiver, LsarTestsEveryEntry) {
    RunResult t = run("lsar -t " + quote(archive_));
    EXPECT_EQ(t.status, 0) << t.output;
    EXPECT_NE(t.output.find(std::to_string(expected_.size()) + " passed, 0 failed."), std::string::npos) << t.output;
}

TEST_P(Unarchiver, UnarRestoresTheBytes) {
    RunResult x = run("unar -q -D -o " + quote(out_) + " " + quote(archive_));
    EXPECT_EQ(x.status, 0) << x.output;
    EXPECT_EQ(differences(expected_, snapshot(out_, false)), "");
}

TEST_P(Unarchiver, TheOtherReadersStillReadEveryEntry) {
    RunResult lhasa = run("lhasa t " + quote(archive_));
    EXPECT_EQ(lhasa.status, 0) << lhasa.output;
    EXPECT_EQ(lhasa.output.find("CRC"), std::string::npos) << lhasa.output;
    fs::create_directories(out_);
    RunResult bsdtar = run("bsdtar -xf " + quote(archive_) + " -C " + quote(out_));
    EXPECT_EQ(bsdtar.status, 0) << bsdtar.output;
    EXPECT_EQ(differences(expected_, snapshot(out_, false)), "");
    RunResult sz = run("7zz t " + quote(archive_));
    EXPECT_EQ(sz.status, 0) << sz.output;
    EXPECT_NE(sz.output.find("Everything is Ok"), std::string::npos) << sz.output;
}

INSTANTIATE_TEST_SUITE_P(Methods, Unarchiver, testing::Values(Method::Lh5, Method::Lh6, Method::Lh7),
                         [](const testing::TestParamInfo<Method>& info) {
                             return std::string(unlha::methodId(info.param).substr(1, 3));
                         });

}  // namespace
