// Gathers parsed symbols into blocks and hands each full block to the block encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "unlha/codec/block_encoder.h"

namespace unlha {

class BlockBuilder {
public:
    BlockBuilder(const lh::StreamParams& params, BitWriter& out, std::size_t blockSymbols);

    void literal(std::uint8_t c) { add({c, 0}); }
    void match(std::uint32_t length, std::uint32_t distance) {
        add({static_cast<std::uint16_t>(lh::matchSymbol(length)), static_cast<std::uint16_t>(distance - 1)});
    }
    // Hands whatever is pending to the block encoder, which holds the last block.
    void finish() { flush(); }
    BlockEncoder& encoder() { return encoder_; }

private:
    void add(LzSymbol s) {
        symbols_.push_back(s);
        stats_.add(s);
        if (symbols_.size() >= blockSymbols_) flush();
    }
    void flush();

    BlockEncoder encoder_;
    std::size_t blockSymbols_;
    std::vector<LzSymbol> symbols_;
    BlockStats stats_;
};

}  // namespace unlha
