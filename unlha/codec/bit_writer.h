// Writes bits most significant first into a ByteWriter through a bounded buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "unlha/codec/byte_stream.h"

namespace unlha {

class BitWriter {
public:
    explicit BitWriter(ByteWriter& out);

    // Appends the low `count` bits of `value` (count <= 32, higher bits of value zero).
    void put(unsigned count, std::uint32_t value) {
        acc_ = (acc_ << count) | value;
        pending_ += count;
        if (pending_ >= 32) {
            pending_ -= 32;
            const auto word = static_cast<std::uint32_t>(acc_ >> pending_);
            if (fill_ + 4 > kBufferSize) drain();
            std::uint8_t* p = buffer_.get() + fill_;
            p[0] = static_cast<std::uint8_t>(word >> 24);
            p[1] = static_cast<std::uint8_t>(word >> 16);
            p[2] = static_cast<std::uint8_t>(word >> 8);
            p[3] = static_cast<std::uint8_t>(word);
            fill_ += 4;
        }
    }

    // Appends `count` bits stored most significant first in `bytes`.
    void append(const std::uint8_t* bytes, std::uint64_t count) {
        const std::uint64_t whole = count / 8;
        std::uint64_t i = 0;
        for (; i + 4 <= whole; i += 4)
            put(32, static_cast<std::uint32_t>(bytes[i]) << 24 | static_cast<std::uint32_t>(bytes[i + 1]) << 16 |
                        static_cast<std::uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3]);
        for (; i < whole; ++i) put(8, bytes[i]);
        if (const auto rest = static_cast<unsigned>(count % 8)) put(rest, static_cast<std::uint32_t>(bytes[whole] >> (8 - rest)));
    }

    // Pads the last byte with zero bits and hands everything to the writer.
    void finish();

    // Bytes of the stream so far, counting a partly filled last byte.
    std::uint64_t bytes() const { return written_ + fill_ + (pending_ + 7) / 8; }
    // Bits of the stream so far.
    std::uint64_t bits() const { return (written_ + fill_) * 8 + pending_; }

private:
    void drain();

    static constexpr std::size_t kBufferSize = 32 * 1024;

    ByteWriter& out_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t fill_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t acc_ = 0;
    unsigned pending_ = 0;
};

}  // namespace unlha
