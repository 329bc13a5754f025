#include "unlha/codec/huffman_decoder.h"

#include <algorithm>

#include "unlha/codec/lh_codec.h"

namespace unlha {

HuffmanDecoder::HuffmanDecoder(int tableBits) : tableBits_(tableBits), table_(std::size_t{1} << tableBits) {}

void HuffmanDecoder::build(std::span<const std::uint8_t> lengths) {
    std::array<std::uint32_t, kMaxLength + 1> count{};
    for (std::uint8_t len : lengths) {
        if (len > kMaxLength) throw FormatError("Huffman code length out of range");
        ++count[len];
    }
    count[0] = 0;
    std::int64_t left = 1;
    for (int len = 1; len <= kMaxLength; ++len) {
        left = 2 * left - count[len];
        if (left < 0) throw FormatError("over-subscribed Huffman code");
    }

    std::uint32_t code = 0;
    std::uint16_t offset = 0;
    for (int len = 1; len <= kMaxLength; ++len) {
        first_[len] = code;
        offset_[len] = offset;
        code += count[len];
        offset = static_cast<std::uint16_t>(offset + count[len]);
        limit_[len] = code << (kMaxLength - len);
        code <<= 1;
    }
    sorted_.assign(offset, 0);
    std::array<std::uint16_t, kMaxLength + 1> fill = offset_;
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) sorted_[fill[lengths[s]]++] = static_cast<std::uint16_t>(s);

    int longest = 1;
    for (int len = 1; len <= kMaxLength; ++len)
        if (count[len]) longest = len;
    const int bits = std::min(tableBits_, longest);
    bits_ = static_cast<unsigned>(bits);
    // Canonical codes fill the table from the front; what no code reaches is invalid.
    std::uint32_t filled = 0;
    for (int len = 1; len <= kMaxLength; ++len) {
        for (std::uint32_t k = 0; k < count[len]; ++k) {
            const std::uint32_t c = first_[len] + k;
            const std::uint16_t symbol = sorted_[offset_[len] + k];
            if (len <= bits) {
                const std::uint32_t span = 1u << (bits - len);
                std::fill_n(table_.begin() + (c << (bits - len)), span, Entry{symbol, static_cast<std::uint8_t>(len)});
                filled = (c << (bits - len)) + span;
            } else {
                table_[c >> (len - bits)] = Entry{0, kLong};
                filled = (c >> (len - bits)) + 1;
            }
        }
    }
    std::fill(table_.begin() + filled, table_.begin() + (std::ptrdiff_t{1} << bits), Entry{0, kInvalid});
}

void HuffmanDecoder::buildSingle(int symbol) {
    bits_ = 1;
    table_[0] = table_[1] = Entry{static_cast<std::uint16_t>(symbol), 0};
}

int HuffmanDecoder::decodeLong(BitReader& in) const {
    if (table_[in.peek(bits_)].length == kInvalid) throw FormatError("invalid Huffman code in the data");
    const std::uint32_t bits = in.peek(kMaxLength);
    for (int len = static_cast<int>(bits_) + 1; len <= kMaxLength; ++len) {
        if (bits < limit_[len]) {
            in.skip(len);
            return sorted_[offset_[len] + ((bits >> (kMaxLength - len)) - first_[len])];
        }
    }
    throw FormatError("invalid Huffman code in the data");
}

}  // namespace unlha
