// Writes blocks: the symbol count, the T, C and P code lengths and the Huffman-coded
// symbols. The latest block is held back until the next one or finish(), so that the
// stream's last block can be arranged to end where every reader can decode it (see
// NOTES.md beside this file).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "unlha/codec/bit_writer.h"
#include "unlha/codec/lh_format.h"

namespace unlha {

// One parsed symbol in four bytes: its C symbol, its distance slot (a match's distance
// class + 1, 0 for a literal) and a match's extra bits (the distance - 1 below its top
// bit), worked out once here so that counting and writing treat every symbol alike.
class LzSymbol {
public:
    LzSymbol() = default;
    static LzSymbol literal(std::uint8_t c) { return {c, 0, 0}; }
    static LzSymbol match(unsigned length, std::uint32_t distance) {
        const std::uint32_t d = distance - 1;
        const auto width = static_cast<unsigned>(std::bit_width((d << 1) | 1u)) - 1;  // of d, without a branch for 0
        return {static_cast<unsigned>(lh::matchSymbol(length)), width + 1, d ^ (1u << width >> 1)};
    }

    std::uint32_t extra() const { return extra_; }
    unsigned c() const { return code_ & 0x1FFu; }
    unsigned slot() const { return slotKey() >> 1; }
    // 2 * slot + 1 for a match, 0 for a literal (whose C symbols lie below 256): the
    // high byte, read as a byte so that it is loaded with no shift.
    unsigned slotKey() const {
        std::uint8_t high;
        std::memcpy(&high, reinterpret_cast<const unsigned char*>(&code_) + (std::endian::native == std::endian::little ? 1 : 0), 1);
        return high;
    }
    static constexpr std::size_t kSlotKeys = 2 * (lh::kMaxNP + 1);

private:
    // One word, so that the parser records a symbol with one store; two halves, so
    // that a reader loads the extra bits and the C symbol each on its own.
    LzSymbol(unsigned c, unsigned slot, std::uint32_t extra) {
        const std::uint32_t code = c | slot << 9;
        const std::uint32_t word = std::endian::native == std::endian::little ? extra | code << 16 : code | extra << 16;
        std::memcpy(this, &word, sizeof word);
    }

    // Left unset by default: a builder's buffers of symbols are not cleared for every file.
    std::uint16_t extra_;
    std::uint16_t code_;  // the C symbol (9 bits), the slot above it
};

// Symbol frequencies of a block.
struct BlockStats {
    std::array<std::uint32_t, lh::kNC> c{};
    // By distance slot: [0] counts the literals, [j + 1] the matches of distance class j.
    std::array<std::uint32_t, lh::kMaxNP + 1> slots{};

    void add(LzSymbol s) {
        ++c[s.c()];
        ++slots[s.slot()];
    }
    void add(const LzSymbol* from, const LzSymbol* to);
    // By distance class.
    std::uint32_t* p() { return slots.data() + 1; }
    const std::uint32_t* p() const { return slots.data() + 1; }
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

    // Adds one block of symbols (1 to kMaxBlockSymbols of them). The block held back is
    // copied unless `kept`: the caller then leaves the symbols unchanged until its next
    // call on the encoder.
    void write(const LzSymbol* symbols, std::size_t count, const BlockStats& stats, bool kept = false);
    // Writes the held block as the stream's last; call once, after the last write().
    // Neither writes a block once the writer's limit is reached (see BitWriter::limit):
    // the last block's exact size is known before it is written, so a stream that would
    // end at the limit or beyond is stopped, one that ends below it is written whole.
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
    // Whether a block of `bits` leaves the stream below its writer's limit; stops the
    // stream if not.
    bool fits(std::uint64_t bits);
    std::uint64_t blockBits(const BlockCodes& codes, const BlockStats& stats) const;
    // A bound under the bits writeLast() writes the block in, whatever codes it chooses.
    std::uint64_t leastLastBits(const LzSymbol* symbols, std::size_t count, const BlockStats& stats) const;
    void emit(BitWriter& out, const LzSymbol* symbols, std::size_t count, const BlockCodes& codes) const;

    lh::StreamParams params_;
    BitWriter& out_;
    const LzSymbol* held_ = nullptr;  // into copy_, or the caller's kept symbols
    std::size_t heldCount_ = 0;
    std::vector<LzSymbol> copy_;
    BlockStats heldStats_;
};

}  // namespace unlha
