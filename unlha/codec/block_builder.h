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
    // The `n` bytes at `p` as literals, fewer than room(): the block is not handed on.
    void literalsWithin(const std::uint8_t* p, std::size_t n) {
        for (const std::uint8_t* end = p + n; p < end; ++p) *next_++ = LzSymbol::literal(*p);
    }
    // Symbols added since a block was last handed on: those that may be taken back.
    std::size_t pending() const { return static_cast<std::size_t>(next_ - filling_); }
    // Symbols that fill the block; the last of them hands it on.
    std::size_t room() const { return static_cast<std::size_t>(end_ - next_); }
    // Takes back the last `n` symbols added (at most pending()).
    void takeBack(std::size_t n) { next_ -= n; }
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
