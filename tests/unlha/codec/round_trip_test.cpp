// Every method and level must give back exactly what it was given, over the inputs
// where window and block boundaries or match limits are easiest to get wrong.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <utility>

#include "support/codec_io.h"
#include "unlha/codec/crc16.h"
#include "unlha/codec/segment_encoder.h"

namespace unlha::test {
namespace {

struct Input {
    const char* name;
    std::function<Bytes(std::uint32_t window)> make;
};

Bytes repeatPattern(std::size_t n, std::size_t period) {
    Bytes p = randomBytes(period, 7);
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = p[i % period];
    return b;
}

// A block of random bytes repeated exactly one window back, then the longest match
// at the largest distance.
Bytes farRepeat(std::uint32_t window) {
    Bytes b = randomBytes(window, 11);
    Bytes tail(b.begin(), b.begin() + 300);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// Text past the first lookahead, then farRepeat: the farthest match lies in the last
// bytes of the input, which the encoder reads from a copy of its own.
Bytes farRepeatAfterText(std::uint32_t window) {
    Bytes b = textBytes(300000, 19);
    const Bytes far = farRepeat(window);
    b.insert(b.end(), far.begin(), far.end());
    return b;
}

// A random block, text reaching past 64 KiB, and the block again: its positions are
// linked further back than a chain link holds, and than any window reaches.
Bytes repeatPast64KiB(std::uint32_t) {
    Bytes b = randomBytes(5000, 17);
    const Bytes text = textBytes(65536 + 3000, 18);
    const Bytes block(b);
    b.insert(b.end(), text.begin(), text.end());
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

// Three-byte words, each followed by a random byte: the matches are three bytes long,
// some near, some too far to be worth taking, hardly any longer.
Bytes threeByteWords(std::uint32_t window) {
    const Bytes words = randomBytes(3 * 50, 13);
    const Bytes noise = randomBytes(2 * window, 14);
    Bytes b;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        const std::size_t w = (i * 37 + i / 200) % 50;
        b.insert(b.end(), words.begin() + 3 * w, words.begin() + 3 * w + 3);
        b.push_back(noise[i]);
    }
    return b;
}

// The last three bytes repeat bytes a little way back: a match found where the
// lookahead is shorter than the hash reads.
Bytes endsInThreeByteMatch(std::uint32_t) {
    Bytes b = randomBytes(1000, 15);
    b.insert(b.end(), b.begin() + 500, b.begin() + 503);
    return b;
}

// A short match from far back, then one two positions on that runs longer: the parse
// looks past the next position, and at the end of input the look has no bytes left.
Bytes shortFarThenLonger(std::uint32_t) {
    Bytes b = randomBytes(3000, 19);
    const Bytes longer(b.begin() + 2500, b.begin() + 2520);
    const Bytes shortFar = {b[99], 0x5A, longer[0], longer[1], longer[2]};
    std::copy(shortFar.begin(), shortFar.end(), b.begin() + 99);
    for (int k = 0; k < 3; ++k) {
        b.insert(b.end(), shortFar.begin(), shortFar.begin() + 2);
        b.insert(b.end(), longer.begin(), longer.end());
        b.push_back(static_cast<std::uint8_t>(k));
    }
    b.insert(b.end(), shortFar.begin(), shortFar.end());
    return b;
}

// Text, random bytes and a short period in turn, in parts of uneven length: blocks
// split at points between those whose counts are kept, and their parts split again.
Bytes changingParts(std::uint32_t) {
    Bytes b;
    for (std::uint32_t i = 0; b.size() < 600000; ++i) {
        const std::size_t n = 700 + (i * 2654435761u) % 9000;
        const Bytes part = i % 3 == 0 ? textBytes(n, i) : i % 3 == 1 ? randomBytes(n, i)
                                                                     : repeatPattern(n, 5 + i % 7);
        b.insert(b.end(), part.begin(), part.end());
    }
    return b;
}

// Random bytes with pieces of themselves copied in after long runs, 3 to 300 bytes
// long: the parse has stopped searching every position there, and matches found start
// among the positions passed, some at the longest length, some across blocks.
Bytes repeatsAfterLongRuns(std::uint32_t) {
    const Bytes noise = randomBytes(400000, 21);
    std::size_t at = 8000;
    Bytes b(noise.begin(), noise.begin() + at);
    for (std::uint32_t i = 0; at < noise.size(); ++i) {
        const std::size_t gap = std::min<std::size_t>(600 + (i * 2654435761u) % 5000, noise.size() - at);
        b.insert(b.end(), noise.begin() + at, noise.begin() + at + gap);
        at += gap;
        const std::size_t length = 3 + (i * 40503u) % 298;
        const std::size_t from = b.size() - length - (i * 7919u) % (8000 - length);
        const Bytes piece(b.begin() + from, b.begin() + from + length);
        b.insert(b.end(), piece.begin(), piece.end());
    }
    return b;
}

const Input kInputs[] = {
    {"empty", [](std::uint32_t) { return Bytes{}; }},
    {"one_byte", [](std::uint32_t) { return Bytes{'A'}; }},
    {"two_bytes", [](std::uint32_t) { return Bytes{0, 0xFF}; }},
    {"window_minus_one", [](std::uint32_t w) { return textBytes(w - 1, 1); }},
    {"exactly_one_window", [](std::uint32_t w) { return textBytes(w, 2); }},
    {"window_plus_one", [](std::uint32_t w) { return textBytes(w + 1, 3); }},
    {"long_run", [](std::uint32_t) { return Bytes(300000, 'z'); }},
    {"run_of_zeros_past_block", [](std::uint32_t) { return Bytes(70000 * 256 + 17, 0); }},
    {"random", [](std::uint32_t) { return randomBytes(200000, 5); }},
    {"text_3mib", [](std::uint32_t) { return textBytes(3 << 20, 4); }},
    {"short_period", [](std::uint32_t) { return repeatPattern(100000, 3); }},
    {"period_max_match", [](std::uint32_t) { return repeatPattern(100000, 256); }},
    {"period_max_match_plus_one", [](std::uint32_t) { return repeatPattern(100000, 257); }},
    {"max_distance", farRepeat},
    {"max_distance_after_text", farRepeatAfterText},
    {"repeat_past_64kib", repeatPast64KiB},
    {"three_byte_words", threeByteWords},
    {"ends_in_three_byte_match", endsInThreeByteMatch},
    {"short_far_then_longer", shortFarThenLonger},
    {"changing_parts", changingParts},
    {"repeats_after_long_runs", repeatsAfterLongRuns},
    {"period_window_plus_one", [](std::uint32_t w) { return repeatPattern(4 * w, w + 1); }},
    {"all_byte_values", [](std::uint32_t) {
         Bytes b;
         for (int r = 0; r < 3; ++r)
             for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
         return b;
     }},
};

struct Case {
    Method method;
    int level;
    const Input* input;
};

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, DecodesToTheInput) {
    const Case& c = GetParam();
    const Bytes data = c.input->make(windowSize(c.method));
    const Encoded e = encode(c.method, c.level, data);
    EXPECT_EQ(e.stats.original, data.size());
    EXPECT_EQ(e.stats.packed, e.stream.size());
    EXPECT_EQ(e.stats.crc, crc16(0, data.data(), data.size()));
    const Bytes back = decode(c.method, e.stream, data.size());
    ASSERT_EQ(back.size(), data.size());
    EXPECT_TRUE(back == data) << "first difference at " << (std::mismatch(back.begin(), back.end(), data.begin()).first - back.begin());
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7})
        for (int level : {1, 3, kDefaultLevel, 8, 9})
            for (const Input& in : kInputs) cases.push_back({m, level, &in});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string m(methodId(info.param.method).substr(1, 3));
    return m + "_level" + std::to_string(info.param.level) + "_" + info.param.input->name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, RoundTrip, ::testing::ValuesIn(allCases()), caseName);

TEST(RoundTripStreaming, SmallReadsGiveTheSameStream) {
    const Bytes data = textBytes(500000, 9);
    const Encoded whole = encode(Method::Lh7, kDefaultLevel, data);
    MemoryReader in(data, 1000);
    MemoryWriter out;
    lhEncode(Method::Lh7, kDefaultLevel, in, out);
    EXPECT_TRUE(out.data == whole.stream);

    MemoryReader packed(whole.stream, 7);
    MemoryWriter back;
    lhDecode(Method::Lh7, whole.stream.size(), data.size(), packed, back);
    EXPECT_TRUE(back.data == data);
}

// Segments run on other threads, finishing in any order: the stream is the one the
// calling thread makes alone, for inputs ending at, just past and well inside a segment.
TEST(RoundTripSegments, ThreadsGiveTheSameStream) {
    class AsyncRunner : public SegmentRunner {
    public:
        unsigned parallelism() const override { return 4; }
        void run(std::function<void()> task) override { running_.push_back(std::async(std::launch::async, std::move(task))); }

    private:
        std::vector<std::future<void>> running_;
    };
    Bytes mixed = textBytes(kSegmentBytes + 5000, 13);
    const Bytes noise = randomBytes(kSegmentBytes / 2, 14);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    for (const Bytes& data : {textBytes(2 * kSegmentBytes, 15), textBytes(2 * kSegmentBytes + 3, 16), mixed}) {
        for (Method m : {Method::Lh5, Method::Lh7}) {
            for (int level : {1, kDefaultLevel, kMaxLevel}) {
                const Encoded alone = encode(m, level, data);
                MemoryReader in(data);
                MemoryWriter out;
                {
                    AsyncRunner runner;
                    const EncodeStats stats = lhEncode(m, level, in, out, runner);
                    EXPECT_EQ(stats.packed, alone.stats.packed);
                    EXPECT_EQ(stats.crc, alone.stats.crc);
                }
                EXPECT_TRUE(out.data == alone.stream) << data.size() << " bytes, level " << level;
                EXPECT_TRUE(decode(m, alone.stream, data.size()) == data) << data.size() << " bytes, level " << level;
            }
        }
    }
}

// A thread's match tables go from one input to the next uncleared: whatever the thread
// compressed before (another method, level or size, or the same input), an input gives
// the stream it gives on a thread of its own. Inputs both within and past the first
// lookahead.
TEST(RoundTripStreaming, EarlierInputsOnTheThreadLeaveTheStreamAlone) {
    struct Case {
        Method method;
        int level;
        const Bytes* data;
    };
    const Bytes inputs[] = {textBytes(200, 31), textBytes(3000, 32), randomBytes(20000, 33), textBytes(60000, 34),
                            textBytes(300000, 35)};
    std::vector<Case> cases;
    for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7})
        for (int level : {1, kDefaultLevel, kMaxLevel})
            for (const Bytes& data : inputs) cases.push_back({m, level, &data});
    std::vector<Bytes> alone;
    for (const Case& c : cases)
        alone.push_back(std::async(std::launch::async, [c] { return encode(c.method, c.level, *c.data).stream; }).get());
    // A stride through the cases that changes method, level and size from one to the next.
    for (std::size_t k = 0, i = 0; k < cases.size(); ++k, i = (i + 7) % cases.size()) {
        const Case& c = cases[i];
        for (int again = 0; again < 2; ++again)
            EXPECT_TRUE(encode(c.method, c.level, *c.data).stream == alone[i])
                << methodId(c.method) << " level " << c.level << ", " << c.data->size() << " bytes";
    }
}

TEST(RoundTripStreaming, DecoderReadsNoMoreThanThePackedSize) {
    const Bytes data = textBytes(100000, 10);
    Encoded e = encode(Method::Lh5, kDefaultLevel, data);
    const std::size_t packed = e.stream.size();
    e.stream.resize(packed + 100, 0xAA);  // the next archive entry
    MemoryReader in(e.stream);
    MemoryWriter out;
    lhDecode(Method::Lh5, packed, data.size(), in, out);
    EXPECT_LE(in.consumed(), packed);
    EXPECT_TRUE(out.data == data);
}

TEST(Compression, HigherLevelsAreNotLarger) {
    const Bytes data = textBytes(1 << 20, 12);
    for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7}) {
        const std::size_t fast = encode(m, 1, data).stream.size();
        const std::size_t normal = encode(m, kDefaultLevel, data).stream.size();
        const std::size_t best = encode(m, kMaxLevel, data).stream.size();
        EXPECT_LT(fast, data.size() / 2);
        EXPECT_LE(normal, fast);
        EXPECT_LE(best, normal);
    }
}

// Within each kind of parse (greedy 1-2, lazy 3-6, shortest path 7-9) a higher level
// searches more and so packs no larger: the level table keeps its searches in order.
TEST(Compression, EachParseGetsSmallerLevelByLevel) {
    const Bytes data = textBytes(1 << 20, 12);
    for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7})
        for (auto [first, last] : {std::pair{1, 2}, std::pair{3, 6}, std::pair{7, 9}}) {
            std::size_t previous = encode(m, first, data).stream.size();
            for (int level = first + 1; level <= last; ++level) {
                const std::size_t size = encode(m, level, data).stream.size();
                EXPECT_LE(size, previous) << methodId(m) << " level " << level;
                previous = size;
            }
        }
}

// The repeat exactly one window back is found by every parser: random bytes cost a
// byte each, the match a few. Also at the end of a longer input, read from a copy.
TEST(Compression, FindsTheMatchOneWindowBack) {
    for (auto make : {farRepeat, farRepeatAfterText})
        for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7}) {
            const Bytes data = make(windowSize(m));
            const Bytes block(data.begin(), data.end() - 300);
            for (int level : {1, kDefaultLevel, kMaxLevel}) {
                const std::size_t alone = encode(m, level, block).stream.size();
                EXPECT_LT(encode(m, level, data).stream.size(), alone + 50)
                    << methodId(m) << " level " << level << ", " << data.size() << " bytes";
            }
        }
}

}  // namespace
}  // namespace unlha::test
