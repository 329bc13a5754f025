// Gathers parsed symbols into blocks. Before a block is written, each match is priced
// with the codes the block would get, and one that costs more than its bytes would as
// literals is replaced by them: a fast parse cannot know these prices while parsing.
#pragma once

#include <cstdint>
#include <vector>

#include "unlha/codec/block_encoder.h"

namespace unlha {

class BlockBuilder {
public:
    BlockBuilder(const lh::StreamParams& params, BitWriter& out, std::size_t blockSymbols);

    void literal(std::uint8_t c) {
        bytes_.push_back(c);
        add({c, 0});
    }
    // A match covering `bytes` (length of them).
    void match(std::uint32_t length, std::uint32_t distance, const std::uint8_t* bytes) {
        bytes_.insert(bytes_.end(), bytes, bytes + length);
        add({static_cast<std::uint16_t>(lh::matchSymbol(length)), static_cast<std::uint16_t>(distance - 1)});
    }
    // Writes whatever is pending as a last block.
    void finish() { flush(); }

private:
    // A block also ends when its bytes fill this buffer (long matches).
    static constexpr std::size_t kMaxBlockBytes = 1 << 20;

    void add(LzSymbol s) {
        symbols_.push_back(s);
        stats_.add(s);
        if (symbols_.size() >= blockSymbols_ || bytes_.size() >= kMaxBlockBytes) flush();
    }
    void flush();
    // Replaces the matches that cost more than their literals.
    void dropCostlyMatches();

    BlockEncoder encoder_;
    std::size_t blockSymbols_;
    std::vector<LzSymbol> symbols_;
    std::vector<std::uint8_t> bytes_;  // the bytes the symbols stand for
    BlockStats stats_;
    std::vector<LzSymbol> scratch_;
};

}  // namespace unlha
