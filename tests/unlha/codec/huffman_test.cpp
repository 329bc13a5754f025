// Code construction and table decoding: lengths are limited to 16 bits and complete,
// optimal when no limit bites, and every canonical code decodes back to its symbol.
#include <gtest/gtest.h>

#include <numeric>
#include <queue>
#include <random>

#include "support/codec_io.h"
#include "unlha/codec/bit_reader.h"
#include "unlha/codec/bit_writer.h"
#include "unlha/codec/huffman_builder.h"
#include "unlha/codec/huffman_decoder.h"

namespace unlha::test {
namespace {

// Kraft sum scaled by 2^16: 65536 means a complete code.
std::uint64_t kraft(const std::vector<std::uint8_t>& lengths) {
    std::uint64_t k = 0;
    for (std::uint8_t l : lengths)
        if (l) k += std::uint64_t{1} << (16 - l);
    return k;
}

std::uint64_t cost(const std::vector<std::uint32_t>& freq, const std::vector<std::uint8_t>& lengths) {
    std::uint64_t c = 0;
    for (std::size_t i = 0; i < freq.size(); ++i) c += std::uint64_t{freq[i]} * lengths[i];
    return c;
}

// Cost of an unrestricted Huffman code, by merging the two rarest weights repeatedly.
std::uint64_t huffmanCost(const std::vector<std::uint32_t>& freq) {
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> q;
    for (std::uint32_t f : freq)
        if (f) q.push(f);
    std::uint64_t c = 0;
    while (q.size() > 1) {
        const std::uint64_t a = q.top();
        q.pop();
        const std::uint64_t b = q.top();
        q.pop();
        c += a + b;
        q.push(a + b);
    }
    return c;
}

struct FreqCase {
    const char* name;
    std::vector<std::uint32_t> freq;
};

std::vector<FreqCase> freqCases() {
    std::vector<FreqCase> cases;
    cases.push_back({"two", {5, 0, 9}});
    cases.push_back({"equal_510", std::vector<std::uint32_t>(510, 3)});
    std::vector<std::uint32_t> fib(40);
    fib[0] = fib[1] = 1;
    for (std::size_t i = 2; i < fib.size(); ++i) fib[i] = fib[i - 1] + fib[i - 2];  // depth 39 unlimited
    cases.push_back({"fibonacci_40", fib});
    std::vector<std::uint32_t> geometric(300);
    for (std::size_t i = 0; i < geometric.size(); ++i) geometric[i] = i < 30 ? 1u << (30 - i) : 1;
    cases.push_back({"geometric_300", geometric});
    std::mt19937 rng(1);
    std::vector<std::uint32_t> sparse(510);
    for (auto& f : sparse) f = rng() % 4 == 0 ? rng() % 1000 : 0;
    cases.push_back({"random_sparse", sparse});
    return cases;
}

class CodeLengths : public ::testing::TestWithParam<FreqCase> {};

TEST_P(CodeLengths, AreCompleteLimitedAndCoverEveryUsedSymbol) {
    const auto& freq = GetParam().freq;
    std::vector<std::uint8_t> lengths(freq.size());
    buildCodeLengths(freq, 16, lengths);
    for (std::size_t i = 0; i < freq.size(); ++i) {
        EXPECT_LE(lengths[i], 16);
        EXPECT_EQ(lengths[i] != 0, freq[i] != 0) << "symbol " << i;
    }
    EXPECT_EQ(kraft(lengths), 65536u);
}

TEST_P(CodeLengths, AreOptimalWhenTheLimitDoesNotBite) {
    const auto& freq = GetParam().freq;
    std::vector<std::uint8_t> unlimited(freq.size());
    buildCodeLengths(freq, 60, unlimited);
    EXPECT_EQ(cost(freq, unlimited), huffmanCost(freq));
}

INSTANTIATE_TEST_SUITE_P(Frequencies, CodeLengths, ::testing::ValuesIn(freqCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeLengthsEdge, OneSymbolGetsLengthOneAndNoneGetsNothing) {
    std::vector<std::uint8_t> lengths(19);
    std::vector<std::uint32_t> one(19, 0);
    one[7] = 42;
    buildCodeLengths(one, 16, lengths);
    EXPECT_EQ(lengths[7], 1);
    EXPECT_EQ(std::accumulate(lengths.begin(), lengths.end(), 0), 1);
    buildCodeLengths(std::vector<std::uint32_t>(19, 0), 16, lengths);
    EXPECT_EQ(std::accumulate(lengths.begin(), lengths.end(), 0), 0);
}

// Writes each symbol with its canonical code and decodes them again, including codes
// longer than the decoder's first-level table.
TEST(CanonicalCodes, DecodeBackToTheirSymbols) {
    for (const FreqCase& c : freqCases()) {
        std::vector<std::uint8_t> lengths(c.freq.size());
        buildCodeLengths(c.freq, 16, lengths);
        std::vector<std::uint16_t> codes(c.freq.size());
        buildCanonicalCodes(lengths, codes);
        std::vector<int> symbols;
        for (std::size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s]) symbols.push_back(static_cast<int>(s));
        MemoryWriter sink;
        {
            BitWriter w(sink);
            for (int s : symbols) w.put(lengths[s], codes[s]);
            w.finish();
        }
        MemoryReader source(sink.data);
        BitReader r(source, sink.data.size());
        HuffmanDecoder d(8);
        d.build(lengths);
        for (int s : symbols) {
            r.refill();
            ASSERT_EQ(d.decode(r), s) << c.name;
        }
    }
}

// One decoder is kept from block to block: each code must decode right after any
// other, and an incomplete short code after a full long one must not reach what the
// long one left in the table.
TEST(HuffmanDecoderReuse, EachCodeDecodesAfterAnyOther) {
    HuffmanDecoder d(8);
    const std::vector<FreqCase> cases = freqCases();
    for (std::size_t i = 0; i < cases.size() * 2; ++i) {
        const FreqCase& c = cases[(i * 7) % cases.size()];
        std::vector<std::uint8_t> lengths(c.freq.size());
        buildCodeLengths(c.freq, 16, lengths);
        std::vector<std::uint16_t> codes(c.freq.size());
        buildCanonicalCodes(lengths, codes);
        MemoryWriter sink;
        {
            BitWriter w(sink);
            for (std::size_t s = 0; s < lengths.size(); ++s)
                if (lengths[s]) w.put(lengths[s], codes[s]);
            w.finish();
        }
        MemoryReader source(sink.data);
        BitReader r(source, sink.data.size());
        d.build(lengths);
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            if (!lengths[s]) continue;
            r.refill();
            ASSERT_EQ(d.decode(r), static_cast<int>(s)) << c.name << " after " << i << " codes";
        }
    }
    d.build(std::vector<std::uint8_t>{1, 2});  // 0 and 10; 11 is unassigned
    const Bytes ones{0xFF, 0xFF, 0xFF};
    MemoryReader source(ones);
    BitReader r(source, ones.size());
    r.refill();
    EXPECT_THROW(d.decode(r), FormatError);
}

TEST(HuffmanDecoderChecks, OverSubscribedLengthsAreRejected) {
    HuffmanDecoder d(8);
    const std::vector<std::uint8_t> three_of_one_bit = {1, 1, 1};
    EXPECT_THROW(d.build(three_of_one_bit), FormatError);
    std::vector<std::uint8_t> deep(20, 16);
    deep[0] = 1;
    deep[1] = 1;
    EXPECT_THROW(d.build(deep), FormatError);
}

TEST(HuffmanDecoderChecks, AnUnassignedPatternOfAnIncompleteCodeIsAnError) {
    HuffmanDecoder d(4);
    // Codes 0, 10 and 110000000: 111... and 110000001 are unassigned, one found in the
    // table, one past it.
    const std::vector<std::uint8_t> lengths = {1, 2, 0, 9};
    d.build(lengths);
    for (const Bytes& bits : {Bytes{0xFF, 0xFF, 0xFF}, Bytes{0xC0, 0x80, 0x00}}) {
        MemoryReader source(bits);
        BitReader r(source, bits.size());
        r.refill();
        EXPECT_THROW(d.decode(r), FormatError);
    }
}

}  // namespace
}  // namespace unlha::test
