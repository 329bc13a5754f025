// Which method ids have a decoder, and the decoders that need no stream writer of their
// own: -lh4- (the -lh5- coding) and the stored methods, checked with lhasa.
#include <gtest/gtest.h>

#include "support/codec_io.h"
#include "support/lzh_check.h"

namespace unlha::test {
namespace {

Bytes decodeAs(Method m, const Bytes& stream, std::uint64_t originalSize) {
    MemoryReader in(stream, 1000);
    MemoryWriter out;
    decoderFor(m)(stream.size(), originalSize, in, out);
    return std::move(out.data);
}

TEST(MethodTable, OnlyMethodsWithADecoderAreReadable) {
    for (const char* id : {"-lh0-", "-lh1-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lhd-", "-lzs-", "-lz4-", "-lz5-", "-pm0-"})
        EXPECT_NE(decoderFor(std::string_view(id)), nullptr) << id;
    // Known by name, not read; then ids of no known method, and no id at all.
    for (const char* id : {"-lh2-", "-lh3-", "-pm1-", "-pm2-", "-lh8-", "-lhx-", "-ari-", "-LH5-", "-lh5", ""})
        EXPECT_EQ(decoderFor(std::string_view(id)), nullptr) << id;
}

// The -lh5- coding can address 8 KiB; lhasa decodes such an -lh4- stream, and so do we.
TEST(MethodTable, Lh4ReadsDistancesUpTo8KiB) {
    Bytes data = randomBytes(7000, 51);
    const Bytes again = data;
    data.insert(data.end(), again.begin(), again.end());
    const Encoded e = encode(Method::Lh5, kDefaultLevel, data);
    ASSERT_LT(e.stream.size(), 8000u);  // the repeat was found 7000 bytes back
    EXPECT_TRUE(decodeAs(Method::Lh4, e.stream, data.size()) == data);
    if (!toolAvailable("lhasa")) GTEST_SKIP() << "lhasa is not installed";
    TempDir dir;
    writeFile(dir.path() / "t.lzh", singleEntryArchive(Method::Lh4, "data.bin", data, e.stream));
    const ToolResult r = run("cd '" + dir.path().string() + "' && lhasa xq t.lzh");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(readFile(dir.path() / "data.bin") == data);
}

TEST(MethodTable, StoredMethodsCopyExactlyTheirSize) {
    const Bytes data = randomBytes(300000, 52);
    for (Method m : {Method::Lh0, Method::Lz4, Method::Pm0}) {
        EXPECT_TRUE(decodeAs(m, data, data.size()) == data) << methodId(m);
        EXPECT_THROW(decodeAs(m, data, data.size() - 1), FormatError) << methodId(m);
        MemoryReader shortIn(data);
        MemoryWriter out;
        EXPECT_THROW(decoderFor(m)(data.size() + 1, data.size() + 1, shortIn, out), FormatError) << methodId(m);
    }
    if (!toolAvailable("lhasa")) GTEST_SKIP() << "lhasa is not installed";
    for (Method m : {Method::Lz4, Method::Pm0}) {
        TempDir dir;
        writeFile(dir.path() / "t.lzh", singleEntryArchive(m, "data.bin", data, data));
        const ToolResult r = run("lhasa t '" + (dir.path() / "t.lzh").string() + "'");
        EXPECT_EQ(r.exitCode, 0) << methodId(m) << r.output;
    }
}

}  // namespace
}  // namespace unlha::test
