// Table-driven decoding of one canonical Huffman code of the stream.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "unlha/codec/bit_reader.h"

namespace unlha {

class HuffmanDecoder {
public:
    // tableBits: codes up to this length decode with one table look-up. The table is
    // kept from code to code; each build fills only the part its longest code needs.
    explicit HuffmanDecoder(int tableBits);

    // A code from symbol lengths (0 = unused, at most 16). Throws FormatError when the
    // lengths over-subscribe the code space. An incomplete code is accepted; reading
    // one of its unassigned bit patterns throws.
    void build(std::span<const std::uint8_t> lengths);
    // The one-symbol form: every read yields `symbol` and consumes no bits.
    void buildSingle(int symbol);

    // Decodes one symbol; call in.refill() first (16 bits are needed).
    int decode(BitReader& in) const {
        const Entry e = table_[in.peek(bits_)];
        if (e.length <= kMaxLength) {
            in.skip(e.length);
            return e.symbol;
        }
        return decodeLong(in);
    }

private:
    static constexpr std::uint8_t kMaxLength = 16;
    static constexpr std::uint8_t kLong = 0xFE;     // longer than the table: slow path
    static constexpr std::uint8_t kInvalid = 0xFF;  // no code starts with these bits
    struct Entry {
        std::uint16_t symbol;
        std::uint8_t length;
    };

    int decodeLong(BitReader& in) const;

    int tableBits_;
    unsigned bits_ = 1;  // index bits of the current code's table: tableBits_ or fewer
    std::vector<Entry> table_;
    // For the slow path: per length, the first code (left-aligned to 16 bits) past the
    // codes of that length, the first code, and where its symbols start in sorted_.
    std::array<std::uint32_t, kMaxLength + 1> limit_{};
    std::array<std::uint32_t, kMaxLength + 1> first_{};
    std::array<std::uint16_t, kMaxLength + 1> offset_{};
    std::vector<std::uint16_t> sorted_;
};

}  // namespace unlha
