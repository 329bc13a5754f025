// Reads bits most significant first from exactly `limit` bytes of a ByteReader.
// Past the limit it yields zero bits, as a decoder peeking ahead needs, but only a few
// bytes' worth: consuming more than the stream holds throws FormatError, so a damaged
// stream can never make the decoder run on indefinitely.
#pragma once

#include <cstdint>
#include <vector>

#include "unlha/codec/byte_stream.h"

namespace unlha {

class BitReader {
public:
    BitReader(ByteReader& in, std::uint64_t limit);

    // Makes at least 57 bits available to peek() and skip().
    void refill() {
        if (count_ > 56) return;
        if (pos_ + 8 <= fill_) {
            std::uint64_t w = 0;
            const std::uint8_t* p = buffer_.data() + pos_;
            for (int i = 0; i < 8; ++i) w = (w << 8) | p[i];
            const unsigned take = (64 - count_) >> 3;  // whole bytes that fit
            acc_ |= (w >> (64 - 8 * take)) << (64 - count_ - 8 * take);
            pos_ += take;
            count_ += 8 * take;
            return;
        }
        refillSlow();
    }

    // The next n bits (1 <= n <= 32) without consuming them; refill() first.
    std::uint32_t peek(unsigned n) const { return static_cast<std::uint32_t>(acc_ >> (64 - n)); }
    void skip(unsigned n) {
        acc_ <<= n;
        count_ -= n;
    }

    // Reads n bits (0 <= n <= 32).
    std::uint32_t get(unsigned n) {
        if (n == 0) return 0;
        if (count_ < n) refill();
        const std::uint32_t v = peek(n);
        skip(n);
        return v;
    }

    // Throws FormatError if more bits were consumed than the stream holds.
    void checkWithinStream() const;

private:
    void refillSlow();
    std::uint8_t nextByte();

    ByteReader& in_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t fill_ = 0;
    std::uint64_t remaining_;  // bytes of the stream not yet read from `in_`
    unsigned padding_ = 0;     // zero bytes supplied past the end
    std::uint64_t acc_ = 0;    // next bits, most significant first
    unsigned count_ = 0;
};

}  // namespace unlha
