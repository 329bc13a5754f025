// Damaged and hostile streams end in FormatError: never a crash, a hang, a read past
// the packed size or output beyond the declared size.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fuzz/fuzz_methods.h"
#include "support/codec_io.h"
#include "support/lzh_check.h"
#include "unlha/codec/bit_writer.h"
#include "unlha/codec/lh_format.h"

namespace unlha::test {
namespace {

// Hand-made streams: bit fields written in order.
class StreamBuilder {
public:
    StreamBuilder& bits(unsigned n, std::uint32_t v) {
        w_.put(n, v);
        return *this;
    }
    // T or P lengths in the 3-bit / unary form (no zero-run field).
    StreamBuilder& ptLength(unsigned len) {
        if (len <= 6) return bits(3, len);
        return bits(len - 3, (1u << (len - 3)) - 2);
    }
    Bytes done() {
        w_.finish();
        return sink_.data;
    }

private:
    MemoryWriter sink_;
    BitWriter w_{sink_};
};

TEST(CorruptStream, TruncatedStreamsFail) {
    const Bytes data = textBytes(40000, 1);
    for (Method m : {Method::Lh5, Method::Lh7}) {
        const Encoded e = encode(m, kDefaultLevel, data);
        for (std::size_t cut = 0; cut < e.stream.size(); cut += 1 + e.stream.size() / 97) {
            Bytes part(e.stream.begin(), e.stream.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_THROW(decode(m, part, data.size()), FormatError) << "cut at " << cut;
        }
    }
}

TEST(CorruptStream, ReaderEndingBeforeThePackedSizeFails) {
    const Bytes data = textBytes(20000, 2);
    const Encoded e = encode(Method::Lh6, kDefaultLevel, data);
    Bytes part(e.stream.begin(), e.stream.begin() + static_cast<std::ptrdiff_t>(e.stream.size() / 2));
    MemoryReader in(part);
    MemoryWriter out;
    EXPECT_THROW(lhDecode(Method::Lh6, e.stream.size(), data.size(), in, out), FormatError);
}

TEST(CorruptStream, DeclaredSizeBeyondTheStreamFails) {
    const Bytes data = textBytes(20000, 3);
    const Encoded e = encode(Method::Lh5, kDefaultLevel, data);
    EXPECT_THROW(decode(Method::Lh5, e.stream, data.size() + 1000), FormatError);
    // A huge declared size ends as soon as the stream is used up, not after 4 GiB.
    EXPECT_THROW(decode(Method::Lh5, e.stream, std::uint64_t{1} << 40), FormatError);
}

TEST(CorruptStream, RandomDamageNeverCrashes) {
    const Bytes data = textBytes(30000, 4);
    std::mt19937 rng(5);
    for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7}) {
        const Encoded e = encode(m, kDefaultLevel, data);
        for (int trial = 0; trial < 300; ++trial) {
            Bytes damaged = e.stream;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int f = 0; f < flips; ++f) damaged[rng() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            try {
                const Bytes out = decode(m, damaged, data.size());
                EXPECT_EQ(out.size(), data.size());
            } catch (const FormatError&) {
            }
        }
    }
}

TEST(CorruptStream, RandomBytesNeverCrash) {
    std::mt19937 rng(6);
    for (int trial = 0; trial < 2000; ++trial) {
        const Bytes junk = randomBytes(1 + rng() % 200, static_cast<std::uint32_t>(trial));
        try {
            decode(trial % 2 ? Method::Lh5 : Method::Lh7, junk, rng() % 100000);
        } catch (const FormatError&) {
        }
    }
}

// Hand-made headers: each breaks one rule of the block layout.
struct HostileCase {
    const char* name;
    std::function<Bytes()> make;
};

// T code: count 4; T0 and T3 of length 1 (codes 0 and 1): C lengths are then bits,
// 0 = one zero length, 1 = length 1.
void tZeroAndOne(StreamBuilder& b) { b.bits(5, 4).ptLength(1).ptLength(0).ptLength(0).bits(2, 0).ptLength(1); }

// C code of two one-bit symbols: literal 0 (code 0) and the length-3 match (code 1).
void cLiteralZeroAndMatch(StreamBuilder& b) {
    tZeroAndOne(b);
    b.bits(9, 257).bits(1, 1);                   // symbol 0: length 1
    for (int i = 1; i < 256; ++i) b.bits(1, 0);  // 255 zero lengths
    b.bits(1, 1);                                // symbol 256: length 1
}

const HostileCase kHostile[] = {
    {"t_count_too_large", [] { return StreamBuilder().bits(16, 1).bits(5, 20).bits(32, 0).done(); }},
    {"t_single_symbol_out_of_range", [] { return StreamBuilder().bits(16, 1).bits(5, 0).bits(5, 19).bits(32, 0).done(); }},
    {"t_length_too_long", [] {
         StreamBuilder b;
         b.bits(16, 1).bits(5, 3).bits(3, 7);
         for (int i = 0; i < 12; ++i) b.bits(1, 1);
         return b.bits(1, 0).bits(32, 0).done();
     }},
    {"t_over_subscribed", [] {
         return StreamBuilder().bits(16, 1).bits(5, 3).ptLength(1).ptLength(1).ptLength(1).bits(2, 0).bits(32, 0).done();
     }},
    {"c_count_too_large", [] {
         StreamBuilder b;
         b.bits(16, 1);
         tZeroAndOne(b);
         return b.bits(9, 511).bits(32, 0).done();
     }},
    {"c_single_symbol_out_of_range", [] {
         StreamBuilder b;
         b.bits(16, 1).bits(5, 0).bits(5, 0);  // T: one symbol
         return b.bits(9, 0).bits(9, 510).bits(32, 0).done();
     }},
    {"c_zero_run_past_count", [] {
         StreamBuilder b;
         b.bits(16, 1);
         // T: T1 and T3 of length 1: T1 = 0 (+4 bits: 3..18 zeros), T3 = 1
         b.bits(5, 4).ptLength(0).ptLength(1).ptLength(0).bits(2, 0).ptLength(1);
         return b.bits(9, 5).bits(1, 0).bits(4, 15).bits(32, 0).done();  // 18 zeros of 5
     }},
    {"c_over_subscribed", [] {
         StreamBuilder b;
         b.bits(16, 1);
         tZeroAndOne(b);
         return b.bits(9, 3).bits(1, 1).bits(1, 1).bits(1, 1).bits(32, 0).done();  // three 1-bit codes
     }},
    {"p_count_too_large", [] {
         StreamBuilder b;
         b.bits(16, 1);
         cLiteralZeroAndMatch(b);
         return b.bits(4, 15).bits(32, 0).done();  // lh5 has 14 distance classes
     }},
    {"p_single_symbol_out_of_range", [] {
         StreamBuilder b;
         b.bits(16, 1);
         cLiteralZeroAndMatch(b);
         return b.bits(4, 0).bits(4, 14).bits(32, 0).done();
     }},
    {"match_before_the_start", [] {
         StreamBuilder b;
         b.bits(16, 2);
         cLiteralZeroAndMatch(b);
         b.bits(4, 0).bits(4, 3);                                       // P: one class, 3 (distances 5..8)
         return b.bits(1, 0).bits(1, 1).bits(2, 0).bits(32, 0).done();  // literal, then a match 5 back
     }},
    {"match_past_the_declared_size", [] {
         StreamBuilder b;
         b.bits(16, 2);
         cLiteralZeroAndMatch(b);
         b.bits(4, 0).bits(4, 0);                            // distance 1
         return b.bits(1, 0).bits(1, 1).bits(32, 0).done();  // 1 + 3 bytes, 2 declared
     }},
    {"empty_blocks_forever", [] { return Bytes(4000, 0); }},
};

class HostileStream : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileStream, IsRejected) {
    const Bytes stream = GetParam().make();
    EXPECT_THROW(decode(Method::Lh5, stream, 2), FormatError);
}

INSTANTIATE_TEST_SUITE_P(Headers, HostileStream, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// The hand-made layout itself is sound: the same header with a valid body decodes.
TEST(HostileStreamControl, TheHandMadeLayoutDecodes) {
    StreamBuilder b;
    b.bits(16, 2);
    cLiteralZeroAndMatch(b);
    b.bits(4, 0).bits(4, 0);
    const Bytes stream = b.bits(1, 0).bits(1, 1).done();
    EXPECT_EQ(decode(Method::Lh5, stream, 4), (Bytes{0, 0, 0, 0}));
}

// Inputs the fuzz target once found troublesome, and its seeds, decoded the same way
// the fuzz target does (method byte, 20-bit size, stream).
TEST(FuzzCases, ReplayWithoutCrashing) {
    const std::filesystem::path root = std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/unlha/codec/fuzz";
    int replayed = 0;
    for (const char* sub : {"seeds", "regressions"}) {
        if (!std::filesystem::exists(root / sub)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / sub)) {
            const Bytes input = readFile(entry.path());
            if (input.size() < 4) continue;
            const std::uint64_t original = (input[1] | (input[2] << 8) | (input[3] << 16)) & 0xFFFFF;
            const Bytes stream(input.begin() + 4, input.end());
            MemoryReader in(stream);
            MemoryWriter out;
            try {
                decoderFor(fuzzMethod(input[0]))(stream.size(), original, in, out);
            } catch (const FormatError&) {
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace unlha::test
