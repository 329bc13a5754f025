// Gathers parsed symbols into blocks and hands each full block to the block encoder.
#pragma once

#include <cstdint>
#include <memory>

#include "unlha/codec/block_encoder.h"

namespace unlha {

class BlockBuilder {
public:
    BlockBuilder(const lh::StreamParams& params, BitWriter& out, std::size_t blockSymbols);

    void literal(std::uint8_t c) { add(LzSymbol::literal(c)); }
    void match(std::uint32_t length, std::uint32_t distance) { add(LzSymbol::match(length, distance)); }
    // Hands whatever is pending to the block encoder, which holds the last block.
    void finish() { flush(); }
    BlockEncoder& encoder() { return encoder_; }

private:
    // Kept small so that the parser inlines it: the symbols are counted when the
    // block is written, in one pass.
    void add(LzSymbol s) {
        *next_++ = s;
        if (next_ == end_) flush();
    }
    void flush();

    BlockEncoder encoder_;
    std::size_t blockSymbols_;
    // Two buffers, filled in turn: the encoder holds its last block in the other one
    // instead of copying it.
    std::unique_ptr<LzSymbol[]> symbols_;
    std::unique_ptr<LzSymbol[]> other_;
    LzSymbol* filling_;
    LzSymbol* next_;
    LzSymbol* end_;
};

}  // namespace unlha
