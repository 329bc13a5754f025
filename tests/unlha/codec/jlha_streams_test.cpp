// Streams written by another LZH encoder (jlha, with its own block sizes and table
// choices) decode to the original bytes.
#include <gtest/gtest.h>

#include "support/codec_io.h"
#include "support/lzh_check.h"

namespace unlha::test {
namespace {

struct JlhaCase {
    const char* option;  // jlha's method switch
    Method method;
};

class JlhaStreams : public ::testing::TestWithParam<JlhaCase> {
protected:
    void SetUp() override {
        if (!toolAvailable("jlha")) GTEST_SKIP() << "jlha is not installed";
    }
};

TEST_P(JlhaStreams, Decode) {
    Bytes data = textBytes(150000, 41);
    const Bytes noise = randomBytes(40000, 42);
    data.insert(data.end(), noise.begin(), noise.end());
    data.insert(data.end(), 70000, 'x');
    const Bytes tail = textBytes(200000, 43);
    data.insert(data.end(), tail.begin(), tail.end());

    TempDir dir;
    writeFile(dir.path() / "data.bin", data);
    const std::string cmd = "cd '" + dir.path().string() + "' && jlha a2" + GetParam().option + "q t.lzh data.bin";
    const ToolResult made = run(cmd);
    ASSERT_EQ(made.exitCode, 0) << made.output;

    // Level-2 header: total size at 0, method at 2, packed size at 7, original at 11.
    const Bytes archive = readFile(dir.path() / "t.lzh");
    ASSERT_GT(archive.size(), 26u);
    const std::string method(archive.begin() + 2, archive.begin() + 7);
    ASSERT_EQ(method, methodId(GetParam().method));
    auto u32 = [&](std::size_t at) {
        return std::uint32_t{archive[at]} | std::uint32_t{archive[at + 1]} << 8 | std::uint32_t{archive[at + 2]} << 16 |
               std::uint32_t{archive[at + 3]} << 24;
    };
    const std::size_t header = archive[0] | archive[1] << 8;
    const std::uint32_t packed = u32(7);
    ASSERT_EQ(u32(11), data.size());
    ASSERT_LE(header + packed, archive.size());
    const Bytes stream(archive.begin() + static_cast<std::ptrdiff_t>(header),
                       archive.begin() + static_cast<std::ptrdiff_t>(header + packed));
    EXPECT_TRUE(decode(GetParam().method, stream, data.size()) == data);
}

INSTANTIATE_TEST_SUITE_P(Methods, JlhaStreams,
                         ::testing::Values(JlhaCase{"o5", Method::Lh5}, JlhaCase{"o6", Method::Lh6},
                                           JlhaCase{"o7", Method::Lh7}),
                         [](const auto& info) { return std::string(methodId(info.param.method).substr(1, 3)); });

}  // namespace
}  // namespace unlha::test
