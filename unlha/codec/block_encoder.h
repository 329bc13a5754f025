// Collects the symbols of one block and writes it: the symbol count, the T, C and P
// code lengths and the Huffman-coded symbols.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "unlha/codec/bit_writer.h"
#include "unlha/codec/lh_format.h"

namespace unlha {

// One parsed symbol: a C symbol and, for a match, its distance.
struct LzSymbol {
    std::uint16_t c;
    std::uint16_t distanceMinusOne;
};

// Symbol frequencies of a block.
struct BlockStats {
    std::array<std::uint32_t, lh::kNC> c{};
    std::array<std::uint32_t, lh::kMaxNP> p{};
    // Literals and matches alternate unpredictably: counted without a branch (a
    // literal adds 0 to a distance class).
    void add(LzSymbol s) {
        ++c[s.c];
        const unsigned odd = (static_cast<unsigned>(s.distanceMinusOne) << 1) | 1u;  // bit width + 1, never 0
        p[static_cast<std::size_t>(std::bit_width(odd)) - 1] += s.c >= 256;
    }
};

// Code lengths chosen for a block.
struct BlockCodes {
    std::array<std::uint8_t, lh::kNC> c{};
    std::array<std::uint8_t, lh::kMaxNP> p{};
    std::array<std::uint8_t, lh::kNT> t{};
};

class BlockEncoder {
public:
    BlockEncoder(const lh::StreamParams& params, BitWriter& out);

    // Writes one block of symbols (1 to kMaxBlockSymbols of them).
    void write(const LzSymbol* symbols, std::size_t count, const BlockStats& stats);

    // Code lengths the block would use, as a price table for parsing.
    BlockCodes codesFor(const BlockStats& stats) const;

    const lh::StreamParams& params() const { return params_; }

private:
    void writePtLengths(const std::uint8_t* lengths, int alphabet, int countBits, int special);
    void writeCLengths(const BlockCodes& codes, const std::array<std::uint16_t, lh::kNT>& tCodes);

    lh::StreamParams params_;
    BitWriter& out_;
};

}  // namespace unlha
