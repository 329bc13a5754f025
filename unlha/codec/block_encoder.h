// Writes blocks: the symbol count, the T, C and P code lengths and the Huffman-coded
// symbols. The latest block is held back until the next one or finish(), so that the
// stream's last block can be arranged to end where every reader can decode it (see
// NOTES.md beside this file).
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

    // Adds one block of symbols (1 to kMaxBlockSymbols of them).
    void write(const LzSymbol* symbols, std::size_t count, const BlockStats& stats);
    // Writes the held block as the stream's last; call once, after the last write().
    void finish();
    // Writes the held block as an ordinary one: more blocks follow in another encoder.
    void flush();
    // Hands over the held block instead of writing it.
    std::vector<LzSymbol> takeHeld(BlockStats& stats);

    // Code lengths the block would use, as a price table for parsing.
    BlockCodes codesFor(const BlockStats& stats) const;

    const lh::StreamParams& params() const { return params_; }

private:
    void writeLast(const LzSymbol* symbols, std::size_t count, const BlockStats& stats);
    std::uint64_t blockBits(const BlockCodes& codes, const BlockStats& stats) const;
    void emit(BitWriter& out, const LzSymbol* symbols, std::size_t count, const BlockCodes& codes) const;

    lh::StreamParams params_;
    BitWriter& out_;
    std::vector<LzSymbol> held_;
    BlockStats heldStats_;
};

}  // namespace unlha
