// Every result code the library can be made to return, through the `unlha` program
// (exit status 1, the code and its meaning on stderr) and through UNLHA.DLL; a failed
// command leaves the archive as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/unlha_harness.h"
#include "unlha/archive/archive_reader.h"

using namespace unlha_test;

namespace {

std::uint16_t crc16(const std::string& s) {
    std::uint16_t crc = 0;
    for (unsigned char c : s) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = static_cast<std::uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A one-entry level-2 archive holding `data` stored (-lh0-) under dir/name, as a hostile
// archive would be made: nothing checks the name.
std::string craftedArchive(const std::string& dir, const std::string& name, const std::string& data) {
    const std::string ext = std::string("\x00", 1) + le16(0) + le16(1 + name.size() + 2) +  // header CRC, next size
                            "\x01" + name + le16(1 + dir.size() + 1 + 2) +                  // file name
                            "\x02" + dir + "\xff" + le16(0);                                // directory name
    const unsigned total = 26 + static_cast<unsigned>(ext.size());
    std::string h = le16(total) + "-lh0-" + le32(data.size()) + le32(data.size()) + le32(1600000000) + "\x20" + "\x02" +
                    le16(crc16(data)) + "U" + le16(5) + ext;
    const std::uint16_t hc = crc16(h);
    h[27] = static_cast<char>(hc & 0xFF);
    h[28] = static_cast<char>(hc >> 8);
    return h + data + std::string("\x00", 1);
}

struct CodeCase {
    const char* what;
    std::function<void(const TempTree&)> setup;
    std::vector<std::string> args;  // {ROOT} stands for the temporary directory
    int code;
    const char* archiveLeftAlone;  // relative to the root: unchanged (or still absent) after the call
};

std::string expand(std::string s, const fs::path& root) {
    for (std::size_t at; (at = s.find("{ROOT}")) != std::string::npos;)
        s.replace(at, 6, root.string());
    return s;
}

class ResultCodes : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(t / "src" / "a.txt", "alpha\n");
        writeFile(t / "src" / "SUB" / "b.txt", "beta\n");
    }
    TempTree t;
};

TEST_F(ResultCodes, EveryCodeThroughTheProgram) {
    const std::vector<CodeCase> cases = {
        {"no file matches", {}, {"a", "{ROOT}/out.lzh", "nomatch*"}, 0x8007, "out.lzh"},
        {"no entry matches", [](const TempTree& t) { runUnlha({"a", (t / "arc.lzh").string(), "a.txt"}, t / "src"); }, {"d", "{ROOT}/arc.lzh", "zzz"}, 0x8007, "arc.lzh"},
        {"unknown command", {}, {"q", "{ROOT}/out.lzh"}, 0x8008, "out.lzh"},
        {"unknown switch", {}, {"a", "-z", "{ROOT}/out.lzh"}, 0x8009, "out.lzh"},
        {"bad switch value", {}, {"a", "-jl0", "{ROOT}/out.lzh"}, 0x8009, "out.lzh"},
        {"delete without names", [](const TempTree& t) { runUnlha({"a", (t / "arc.lzh").string(), "a.txt"}, t / "src"); }, {"d", "{ROOT}/arc.lzh"}, 0x800A, "arc.lzh"},
        {"damaged archive", [](const TempTree& t) { writeFile(t / "bad.lzh", randomBytes(3000, 9)); }, {"u", "-xr", "{ROOT}/bad.lzh", "*.*"}, 0x800C, "bad.lzh"},
        {"truncated archive",
         [](const TempTree& t) {
             writeFile(t / "src" / "big.txt", sampleText(100000, 4));
             runUnlha({"a", (t / "cut.lzh").string(), "big.txt"}, t / "src");
             fs::resize_file(t / "cut.lzh", 500);
         },
         {"a", "{ROOT}/cut.lzh", "a.txt"},
         0x800C,
         "cut.lzh"},
        {"a pipe named as the archive", [](const TempTree& t) { ::mkfifo((t / "pipe.lzh").c_str(), 0644); }, {"l", "{ROOT}/pipe.lzh"}, 0x800C, nullptr},
        {"CRC error",
         [](const TempTree& t) {
             std::string a = craftedArchive("SUB", "f.txt", "stored data");
             a[a.size() - 3] ^= 0x20;
             writeFile(t / "crc.lzh", a);
         },
         {"t", "{ROOT}/crc.lzh"},
         0x800D,
         "crc.lzh"},
        {"archive not found", {}, {"l", "{ROOT}/missing.lzh"}, 0x800E, "missing.lzh"},
        {"archive directory missing", {}, {"a", "{ROOT}/nodir/out.lzh", "*.*"}, 0x800F, "nodir"},
        {"archive name is a directory", [](const TempTree& t) { fs::create_directories(t / "dir.lzh"); }, {"a", "{ROOT}/dir.lzh", "*.*"}, 0x800F, nullptr},
        {"work directory missing", {}, {"a", "-w{ROOT}/nowork", "{ROOT}/out.lzh", "*.*"}, 0x8010, "out.lzh"},
        {"file of 4 GiB", [](const TempTree& t) {
             const int fd = ::open((t / "src" / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
             ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
             ::close(fd);
         },
         {"a", "{ROOT}/out.lzh", "huge.bin"},
         0x8011,
         "out.lzh"},
        {"entry leaving the target", [](const TempTree& t) { writeFile(t / "evil.lzh", craftedArchive("..", "evil.txt", "x")); }, {"x", "{ROOT}/evil.lzh"}, 0x8012, "evil.lzh"},
        {"file where a directory is to be made", [](const TempTree& t) {
             runUnlha({"a", "-xr", (t / "arc.lzh").string(), "*.*"}, t / "src");
             writeFile(t / "ex" / "SUB", "in the way\n");
         },
         {"x", "{ROOT}/arc.lzh", "{ROOT}/ex/", "SUB\\b.txt"},
         0x8013,
         "arc.lzh"},
        {"unmapped drive", {}, {"a", "Q:\\OUT.LZH", "*.*"}, 0x8014, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree local;
        writeFile(local / "src" / "a.txt", "alpha\n");
        writeFile(local / "src" / "SUB" / "b.txt", "beta\n");
        if (c.setup)
            c.setup(local);
        const fs::path kept = c.archiveLeftAlone ? local / c.archiveLeftAlone : fs::path();
        const bool existed = !kept.empty() && fs::exists(kept);
        const std::string before = existed && fs::is_regular_file(kept) ? readFile(kept) : "";
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back(expand(a, local.root()));
        const RunResult r = runUnlha(args, local / "src");
        // Unknown command, bad switch and malformed command line are usage errors.
        EXPECT_EQ(r.exitCode, c.code >= 0x8008 && c.code <= 0x800A ? 2 : 1);
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", c.code);
        EXPECT_NE(r.err.find(hex), std::string::npos) << r.err;
        if (!kept.empty()) {
            EXPECT_EQ(fs::exists(kept), existed);
            if (existed && fs::is_regular_file(kept)) {
                EXPECT_EQ(readFile(kept), before);
            }
        }
        std::vector<std::string> leftovers;
        for (const auto& e : fs::recursive_directory_iterator(local.root()))
            if (e.path().filename().string().ends_with(".tmp"))
                leftovers.push_back(e.path().string());
        EXPECT_TRUE(leftovers.empty()) << leftovers.front();
    }
}

TEST_F(ResultCodes, SuccessExitsZeroAndReportsOnStdout) {
    const RunResult r = runUnlha({"a", "-xr", (t / "ok.lzh").string(), "*.*"}, t / "src");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("3 added"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty());
    const RunResult bad = runUnlha({"l", (t / "none.lzh").string()}, t / "src");
    EXPECT_NE(bad.err.find("0x800E: the archive does not exist"), std::string::npos) << bad.err;
}

TEST_F(ResultCodes, ThroughTheDll) {
    struct Case {
        std::string command;
        int code;
    };
    const Case cases[] = {
        {"a \"unclosed", 0x800A},
        {"", 0x800A},
        {"z X.LZH", 0x8008},
        {"a -jt X.LZH", 0x8009},
        {"a X.LZH nothing*", 0x8007},
        {"l Q:\\X.LZH", 0x8014},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(callUnlha(c.command, t / "src", &out), c.code) << c.command << ": " << out;
        EXPECT_FALSE(fs::exists(t / "src" / "X.LZH"));
    }
}

}  // namespace
