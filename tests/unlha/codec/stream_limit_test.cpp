// A limit on the stream's size: a stream that would end at the limit or beyond is
// stopped, one that ends below it is the stream written without a limit, byte for byte.
// The last block is where the limit is met and where it may be rearranged to end late
// enough for every reader, so the inputs end in every way: near-random bytes (where the
// size is settled without building codes), text, runs, and many lengths of each.
#include <gtest/gtest.h>

#include <random>

#include "support/codec_io.h"

namespace unlha::test {
namespace {

// Bytes from an alphabet of `symbols` values, so that the stream lands near the input's size.
Bytes fewSymbols(std::size_t n, unsigned symbols, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng() % symbols);
    return b;
}

std::vector<Bytes> inputs() {
    std::vector<Bytes> v{Bytes{'a'}, Bytes(3000, 'c'), textBytes(12000, 5), randomBytes(70000, 9)};
    for (std::uint32_t n = 40; n < 3000; n += 97) {
        v.push_back(randomBytes(n, n));
        v.push_back(fewSymbols(n, 180 + n % 70, n));
        v.push_back(textBytes(n, n));
    }
    return v;
}

class StreamLimit : public ::testing::TestWithParam<std::tuple<Method, int>> {};

TEST_P(StreamLimit, StopsAtTheStreamsSizeAndWritesTheSameStreamBelowIt) {
    const auto [method, level] = GetParam();
    for (const Bytes& data : inputs()) {
        const Encoded whole = encode(method, level, data);
        const std::uint64_t size = whole.stream.size();
        SCOPED_TRACE(testing::Message() << data.size() << " bytes, stream of " << size);
        const Encoded below = encode(method, level, data, size + 1);
        EXPECT_FALSE(below.stats.reachedLimit);
        EXPECT_EQ(below.stats.packed, size);
        EXPECT_TRUE(below.stream == whole.stream) << "not the stream written without a limit";
        for (const std::uint64_t limit : {size, size - 1, size / 2}) {
            const Encoded stopped = encode(method, level, data, limit);
            EXPECT_TRUE(stopped.stats.reachedLimit) << "limit " << limit;
            EXPECT_EQ(stopped.stats.crc, whole.stats.crc);
            EXPECT_EQ(stopped.stats.original, data.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, StreamLimit,
                         ::testing::Combine(::testing::Values(Method::Lh5, Method::Lh6, Method::Lh7),
                                            ::testing::Values(1, kDefaultLevel, kMaxLevel)),
                         [](const auto& info) {
                             return std::string(methodId(std::get<0>(info.param)).substr(1, 3)) + "_level" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace unlha::test
