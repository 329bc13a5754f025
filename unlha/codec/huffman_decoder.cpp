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

    std::fill(table_.begin(), table_.end(), Entry{0, kInvalid});
    for (int len = 1; len <= kMaxLength; ++len) {
        for (std::uint32_t k = 0; k < count[len]; ++k) {
            const std::uint32_t c = first_[len] + k;
            const std::uint16_t symbol = sorted_[offset_[len] + k];
            if (len <= tableBits_) {
                const std::uint32_t start = c << (tableBits_ - len);
                const std::uint32_t span = 1u << (tableBits_ - len);
                std::fill_n(table_.begin() + start, span, Entry{symbol, static_cast<std::uint8_t>(len)});
            } else {
                table_[c >> (len - tableBits_)] = Entry{0, kLong};
            }
        }
    }
}

void HuffmanDecoder::buildSingle(int symbol) {
    std::fill(table_.begin(), table_.end(), Entry{static_cast<std::uint16_t>(symbol), 0});
}

int HuffmanDecoder::decodeLong(BitReader& in) const {
    if (table_[in.peek(tableBits_)].length == kInvalid) throw FormatError("invalid Huffman code in the data");
    const std::uint32_t bits = in.peek(kMaxLength);
    for (int len = tableBits_ + 1; len <= kMaxLength; ++len) {
        if (bits < limit_[len]) {
            in.skip(len);
            return sorted_[offset_[len] + ((bits >> (kMaxLength - len)) - first_[len])];
        }
    }
    throw FormatError("invalid Huffman code in the data");
}

}  // namespace unlha
