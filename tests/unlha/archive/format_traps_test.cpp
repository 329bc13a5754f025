// The format details that independent readers are strict about, each checked on the
// bytes we write and against the readers themselves.
#include <gtest/gtest.h>

#include "support/archive_support.h"
#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/header_writer.h"
#include "unlha/codec/crc16.h"
#include "unlha/codec/lh_codec.h"

using namespace archive_test;
using unlha::Method;

namespace {

std::uint32_t get16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// The extended headers of the level-2 header at `at`: type -> data.
std::multimap<int, std::string> extensions(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::multimap<int, std::string> ext;
    std::size_t pos = at + 26, size = get16(b, at + 24);
    while (size) {
        ext.emplace(b[pos], std::string(b.begin() + pos + 1, b.begin() + pos + size - 2));
        pos += size;
        size = get16(b, pos - 2);
    }
    return ext;
}

void expectAllReadersAccept(const fs::path& a, std::size_t entries) {
    RunResult b = run("bsdtar -tf " + quote(a));
    EXPECT_EQ(b.status, 0) << b.output;
    EXPECT_EQ(static_cast<std::size_t>(std::count(b.output.begin(), b.output.end(), '\n')), entries) << b.output;
    RunResult bx = run("bsdtar -xOf " + quote(a) + " >/dev/null");
    EXPECT_EQ(bx.status, 0) << bx.output;
    RunResult z = run("7zz t " + quote(a));
    EXPECT_EQ(z.status, 0) << z.output;
    RunResult l = run("lhasa t " + quote(a));
    EXPECT_EQ(l.status, 0) << l.output;
    EXPECT_EQ(static_cast<std::size_t>(std::count(l.output.begin(), l.output.end(), '\n')), entries) << l.output;
}

TEST(ArchiveFormatTraps, HeaderHasCrcByte19AndEndsArchiveWithZero) {
    TempDir tmp;
    writeFile(tmp / "src/dir/sub/file.txt", makeText(20000));
    fs::path a = tmp / "a.lzh";
    unlha::writeArchive(a, {unlha::FileItem{tmp / "src/dir/sub/file.txt", "dir/sub/file.txt"}}, writeOptions());
    std::vector<std::uint8_t> b = readBytes(a);
    EXPECT_EQ(b[19], 0x20);
    EXPECT_EQ(b[20], 2);
    EXPECT_EQ(b[23], 'U');
    std::size_t headerSize = get16(b, 0);
    auto ext = extensions(b, 0);
    ASSERT_EQ(ext.count(0x00), 1u);
    // The CRC covers the whole header with its own field zeroed.
    std::vector<std::uint8_t> h(b.begin(), b.begin() + headerSize);
    std::size_t crcAt = 27;
    ASSERT_EQ(h[26], 0x00);
    std::uint16_t stored = static_cast<std::uint16_t>(get16(h, crcAt));
    h[crcAt] = h[crcAt + 1] = 0;
    EXPECT_EQ(unlha::crc16(0, h.data(), h.size()), stored);
    EXPECT_EQ(ext.count(0x46) + ext.count(0x44) + ext.count(0x45), 0u);  // ASCII: no code page, no UTF-16
    EXPECT_EQ(b.back(), 0);
    EXPECT_EQ(b.size(), headerSize + get16(b, 7) + (get16(b, 9) << 16) + 1u);
    expectAllReadersAccept(a, 1);
}

TEST(ArchiveFormatTraps, DirectoryNameEndsWithFF) {
    TempDir tmp;
    writeFile(tmp / "f.txt", "x");
    fs::path a = tmp / "a.lzh";
    unlha::writeArchive(a, {unlha::FileItem{tmp / "f.txt", "日本/sub dir/f.txt"}, unlha::DirItem{tmp.path(), "日本/empty"}}, writeOptions());
    std::vector<std::uint8_t> b = readBytes(a);
    auto ext = extensions(b, 0);
    EXPECT_EQ(ext.find(0x46)->second, std::string("\xE9\xFD\x00\x00", 4));  // 65001
    EXPECT_EQ(ext.find(0x02)->second, "日本\xFFsub dir\xFF");
    EXPECT_EQ(ext.find(0x01)->second, "f.txt");
    EXPECT_EQ(ext.find(0x45)->second.substr(ext.find(0x45)->second.size() - 2), "\xFF\xFF");
    RunResult t = run("bsdtar -tf " + quote(a));
    EXPECT_EQ(t.output, "日本/sub dir/f.txt\n日本/empty/\n");
}

TEST(ArchiveFormatTraps, HeaderSizeWithZeroLowByteGetsAnEmptyComment) {
    // Which name lengths make a multiple of 256 depends on the extended headers; try all
    // and require that at least one hit the case.
    TempDir tmp;
    writeFile(tmp / "f", "payload payload payload payload");
    int hits = 0;
    for (std::size_t n = 140; n <= 250; ++n) {
        std::string name(n, 'n');
        fs::path a = tmp / "a.lzh";
        unlha::writeArchive(a, {unlha::FileItem{tmp / "f", name}, unlha::FileItem{tmp / "f", "second"}}, writeOptions());
        std::vector<std::uint8_t> b = readBytes(a);
        ASSERT_NE(b[0], 0) << n;
        if (extensions(b, 0).count(0x3F) == 0) continue;
        ++hits;
        EXPECT_EQ(get16(b, 0) % 256, 3u);
        unlha::ArchiveReader r(a);
        ASSERT_EQ(r.entries().size(), 2u);
        expectAllReadersAccept(a, 2);
    }
    EXPECT_GT(hits, 0);
}

// Streams straight from the codec, wrapped in one entry each, so that the cases reach
// the readers even where the writer would store them as -lh0-.
struct Memory : unlha::ByteReader, unlha::ByteWriter {
    std::string bytes;
    std::size_t pos = 0;
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        n = std::min(n, bytes.size() - pos);
        std::copy_n(bytes.data() + pos, n, dst);
        pos += n;
        return n;
    }
    void write(const std::uint8_t* src, std::size_t n) override { bytes.append(reinterpret_cast<const char*>(src), n); }
};

struct StreamCase {
    const char* name;
    std::string data;
};

class ArchiveCodecStreams : public testing::TestWithParam<Method> {};

TEST_P(ArchiveCodecStreams, EveryReaderDecodesTheTrapCases) {
    const std::vector<StreamCase> cases = {
        {"one-byte", "x"},                      // one literal: a one-symbol C code
        {"literals-only", "abcdefgh"},          // no match in the block
        {"one-run", std::string(100000, 'a')},  // a literal and long matches
        {"exactly-one-window", makeText(unlha::windowSize(GetParam()), 3)},
        {"random", makeRandom(70000, 4)},  // flat statistics, complete codes
        {"text", makeText(400000, 5)},     // several blocks
    };
    TempDir tmp;
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        Memory in, out;
        in.bytes = c.data;
        unlha::EncodeStats stats = unlha::lhEncode(GetParam(), unlha::kDefaultLevel, in, out);
        ASSERT_EQ(stats.packed, out.bytes.size());
        unlha::Entry e;
        e.name = c.name;
        e.method = GetParam();
        e.packedSize = stats.packed;
        e.originalSize = c.data.size();
        e.crc = stats.crc;
        e.mtime = 1000000000;
        e.unixMode = 0100644;
        std::vector<std::uint8_t> b = unlha::buildHeader(e, false);
        b.insert(b.end(), out.bytes.begin(), out.bytes.end());
        b.push_back(0);
        fs::path a = tmp / (std::string(c.name) + ".lzh");
        writeBytes(a, b);
        RunResult bsd = run("bsdtar -xOf " + quote(a) + " > " + quote(tmp / "bsd.out"));
        EXPECT_EQ(bsd.status, 0) << bsd.output;
        EXPECT_TRUE(readFile(tmp / "bsd.out") == c.data);
        RunResult z = run("7zz t " + quote(a));
        EXPECT_EQ(z.status, 0) << z.output;
        fs::path lx = tmp / "lhasa" / c.name;
        fs::create_directories(lx);
        RunResult l = run("cd " + quote(lx) + " && lhasa xq " + quote(a));
        EXPECT_EQ(l.status, 0) << l.output;
        EXPECT_TRUE(fs::exists(lx / c.name) && readFile(lx / c.name) == c.data);
        unlha::ArchiveReader r(a);
        Memory back;
        r.extract(r.entries().at(0), back);
        EXPECT_TRUE(back.bytes == c.data);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, ArchiveCodecStreams, testing::Values(Method::Lh5, Method::Lh6, Method::Lh7),
                         [](const auto& info) { return std::string(unlha::methodId(info.param).substr(1, 3)); });

TEST(ArchiveFormatTraps, OneExtraByteAfterTheStreamIsWhatReadersReject) {
    // Shows why the packed size must be exact: the same stream with a padding byte fails.
    TempDir tmp;
    Memory in, out;
    in.bytes = makeText(50000, 9);
    unlha::EncodeStats stats = unlha::lhEncode(Method::Lh5, unlha::kDefaultLevel, in, out);
    unlha::Entry e;
    e.name = "padded";
    e.method = Method::Lh5;
    e.packedSize = stats.packed + 1;
    e.originalSize = in.bytes.size();
    e.crc = stats.crc;
    std::vector<std::uint8_t> b = unlha::buildHeader(e, false);
    b.insert(b.end(), out.bytes.begin(), out.bytes.end());
    b.push_back(0);
    b.push_back(0);
    writeBytes(tmp / "a.lzh", b);
    EXPECT_NE(run("bsdtar -xOf " + quote(tmp / "a.lzh") + " >/dev/null").status, 0);
}

}  // namespace
