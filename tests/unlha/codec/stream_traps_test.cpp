// What the independent readers are strict about, checked on the stream itself: the C
// code is never in the one-symbol form, every code sent as lengths is complete, and
// the stream ends in its last padded byte.
#include <gtest/gtest.h>

#include <functional>

#include "support/codec_io.h"
#include "unlha/codec/bit_reader.h"
#include "unlha/codec/lh_format.h"

namespace unlha::test {
namespace {

struct CodeInfo {
    bool single = false;  // sent as a count of 0 and one symbol
    std::vector<std::uint8_t> lengths;
    std::uint64_t kraft() const {
        std::uint64_t k = 0;
        for (std::uint8_t l : lengths)
            if (l) k += std::uint64_t{1} << (16 - l);
        return k;
    }
};

struct FirstBlock {
    std::uint32_t symbols;
    CodeInfo t, c, p;
};

CodeInfo readPt(BitReader& r, int countBits, int special) {
    CodeInfo info;
    const auto n = r.get(static_cast<unsigned>(countBits));
    if (n == 0) {
        info.single = true;
        r.get(static_cast<unsigned>(countBits));
        return info;
    }
    for (unsigned i = 0; i < n;) {
        unsigned len = r.get(3);
        if (len == 7)
            while (r.get(1)) ++len;
        info.lengths.push_back(static_cast<std::uint8_t>(len));
        ++i;
        if (static_cast<int>(i) == special) {
            const unsigned zeros = r.get(2);
            info.lengths.insert(info.lengths.end(), zeros, 0);
            i += zeros;
        }
    }
    return info;
}

// Reads the C lengths, decoding the T code bit by bit from its lengths.
CodeInfo readC(BitReader& r, const CodeInfo& t) {
    CodeInfo info;
    const auto n = r.get(lh::kCBits);
    if (n == 0) {
        info.single = true;
        r.get(lh::kCBits);
        return info;
    }
    // canonical T codes
    std::vector<std::pair<std::uint32_t, int>> codes(t.lengths.size());  // code, length
    std::uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        for (std::size_t s = 0; s < t.lengths.size(); ++s)
            if (t.lengths[s] == len) codes[s] = {code++, len};
        code <<= 1;
    }
    auto readT = [&]() -> int {
        if (t.single) return -1;
        std::uint32_t v = 0;
        for (int len = 1; len <= 16; ++len) {
            v = (v << 1) | r.get(1);
            for (std::size_t s = 0; s < codes.size(); ++s)
                if (t.lengths[s] && codes[s].second == len && codes[s].first == v) return static_cast<int>(s);
        }
        return -2;
    };
    while (info.lengths.size() < n) {
        const int sym = readT();
        if (sym < 0) {
            ADD_FAILURE() << "T code not readable here";
            return info;
        }
        if (sym == 0) info.lengths.push_back(0);
        else if (sym == 1) info.lengths.insert(info.lengths.end(), r.get(4) + 3, 0);
        else if (sym == 2) info.lengths.insert(info.lengths.end(), r.get(9) + 20, 0);
        else info.lengths.push_back(static_cast<std::uint8_t>(sym - 2));
    }
    return info;
}

FirstBlock inspect(Method m, const Bytes& stream) {
    const lh::StreamParams params = lh::streamParams(m);
    MemoryReader source(stream);
    BitReader r(source, stream.size());
    FirstBlock b;
    b.symbols = r.get(16);
    b.t = readPt(r, lh::kTBits, lh::kTSpecial);
    b.c = readC(r, b.t);
    b.p = readPt(r, params.pbits, -1);
    return b;
}

struct Input {
    const char* name;
    std::function<Bytes()> make;
};

const Input kInputs[] = {
    {"one_byte", [] { return Bytes{'a'}; }},
    {"one_repeated_literal", [] { return Bytes(2, 'b'); }},
    {"literals_only", [] { return randomBytes(30, 4); }},
    {"run", [] { return Bytes(3000, 'c'); }},
    {"text", [] { return textBytes(12000, 5); }},
    {"random", [] { return randomBytes(6000, 6); }},
};

class StreamTraps : public ::testing::TestWithParam<std::tuple<Method, int, const Input*>> {};

TEST_P(StreamTraps, CodesAreCompleteAndCIsNeverOneSymbol) {
    const auto [method, level, input] = GetParam();
    const Encoded e = encode(method, level, input->make());
    const FirstBlock b = inspect(method, e.stream);
    EXPECT_FALSE(b.c.single) << "bsdtar rejects a one-symbol C code";
    EXPECT_EQ(b.c.kraft(), 65536u) << "incomplete C code";
    if (!b.t.single) {
        EXPECT_EQ(b.t.kraft(), 65536u) << "incomplete T code";
    }
    if (!b.p.single) {
        EXPECT_EQ(b.p.kraft(), 65536u) << "incomplete P code";
    }
}

TEST_P(StreamTraps, PackedSizeIsExactlyTheStream) {
    const auto [method, level, input] = GetParam();
    const Bytes data = input->make();
    const Encoded e = encode(method, level, data);
    EXPECT_EQ(e.stats.packed, e.stream.size());
    // Without its last byte the stream no longer decodes: no spare byte was added.
    Bytes shorter(e.stream.begin(), e.stream.end() - 1);
    EXPECT_THROW(decode(method, shorter, data.size()), FormatError);
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamTraps,
                         ::testing::Combine(::testing::Values(Method::Lh5, Method::Lh6, Method::Lh7),
                                            ::testing::Values(1, kDefaultLevel, kMaxLevel),
                                            ::testing::ValuesIn([] {
                                                std::vector<const Input*> v;
                                                for (const Input& i : kInputs) v.push_back(&i);
                                                return v;
                                            }())),
                         [](const auto& info) {
                             return std::string(methodId(std::get<0>(info.param)).substr(1, 3)) + "_level" +
                                    std::to_string(std::get<1>(info.param)) + "_" + std::get<2>(info.param)->name;
                         });

TEST(StreamTrapsEmpty, EmptyInputIsAnEmptyStream) {
    const Encoded e = encode(Method::Lh5, kDefaultLevel, {});
    EXPECT_TRUE(e.stream.empty());
    EXPECT_EQ(e.stats.packed, 0u);
    EXPECT_TRUE(decode(Method::Lh5, e.stream, 0).empty());
}

}  // namespace
}  // namespace unlha::test
