// The adaptive Huffman code of -lh1- (LHarc 1.x): 314 symbols (256 literals, then match
// lengths 3 to 60), all starting with count 1. After every symbol its count grows by one
// and the tree is kept ordered by count (the sibling property) by swapping a node with
// the last node of its count; when the root's count reaches 0x8000 all leaf counts are
// halved (rounding up) and the tree is rebuilt. Encoder and decoder must agree on every
// step, tie-breaking included, or the stream goes wrong after the first difference.
#pragma once

#include <array>
#include <cstdint>

#include "unlha/codec/bit_reader.h"

namespace unlha {

class AdaptiveHuffman {
public:
    static constexpr int kSymbols = 314;

    AdaptiveHuffman();

    // Reads one symbol and counts it.
    int decode(BitReader& in) {
        std::uint32_t node = child_[kRoot];
        while (node < kNodes) node = child_[node + in.get(1)];
        const int symbol = static_cast<int>(node - kNodes);
        update(symbol);
        return symbol;
    }

    // The current code of a symbol (bits most significant first, at most 64), for an
    // encoder; call update() after writing it.
    struct Code {
        std::uint64_t bits;
        int length;
    };
    Code code(int symbol) const;

    void update(int symbol);

private:
    static constexpr std::uint32_t kNodes = 2 * kSymbols - 1;
    static constexpr std::uint32_t kRoot = kNodes - 1;
    static constexpr std::uint32_t kRescaleAt = 0x8000;

    void rebuild();

    // Nodes are ordered by count; siblings sit at 2k and 2k+1. child_[n] is the first
    // child of node n, or kNodes + symbol for a leaf. count_[kNodes] is a sentinel.
    std::array<std::uint32_t, kNodes + 1> count_;
    std::array<std::uint32_t, kNodes> child_;
    std::array<std::uint32_t, kNodes> parent_;
    std::array<std::uint32_t, kSymbols> leaf_;  // node of each symbol
};

}  // namespace unlha
