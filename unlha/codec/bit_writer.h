// Writes bits most significant first into a ByteWriter through a bounded buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "unlha/codec/byte_stream.h"

namespace unlha {

class BitWriter {
public:
    explicit BitWriter(ByteWriter& out);

    // The most bits one put() takes.
    static constexpr unsigned kMaxPut = 56;

    // By the bits of a partly filled last byte, the factor that moves them to its top
    // (a multiplication needs no shift count set up).
    static constexpr std::uint64_t kToByteEnd[8] = {1, 128, 64, 32, 16, 8, 4, 2};

    // The writer's state, for a loop to hold in registers (stores through the buffer
    // would otherwise make the compiler reload the members after every put).
    struct Cursor {
        std::uint8_t* base;
        std::uint64_t pos;  // bits written after base
        std::uint64_t acc;  // the last 64 bits written, the latest lowest

        // Appends the low `count` bits of `value` (count <= kMaxPut, higher bits of
        // value zero). Every put stores the eight bytes that end with its last bit:
        // they hold all of its bits, and the earlier bits they rewrite are the same
        // (acc has them). No branch on how full the accumulator is (code lengths vary
        // too much for one to predict well), and nothing to carry but the position.
        void put(unsigned count, std::uint64_t value) {
            acc = (acc << count) | value;
            pos += count;
            const std::uint64_t last = acc * kToByteEnd[pos % 8];
            const std::uint64_t be = std::endian::native == std::endian::little ? __builtin_bswap64(last) : last;
            std::memcpy(base + ((pos + 7) >> 3) - 8, &be, sizeof be);
        }
    };

    // A cursor with room for `bytes` more bytes (at most kMaxReserve); hand it back
    // with commit() before the next call on the writer.
    static constexpr std::size_t kMaxReserve = 32 * 1024;
    Cursor reserve(std::size_t bytes) {
        if (fill_ + bytes > kBufferSize) drain();
        return {buffer_ + fill_, pending_, acc_};
    }
    void commit(const Cursor& c) {
        fill_ = static_cast<std::size_t>(c.base - buffer_) + c.pos / 8;
        acc_ = c.acc;
        pending_ = static_cast<unsigned>(c.pos % 8);
    }

    // Appends the low `count` bits of `value` (count <= kMaxPut, higher bits of value zero).
    void put(unsigned count, std::uint64_t value) {
        Cursor c = reserve(8);
        c.put(count, value);
        commit(c);
    }

    // Appends `count` bits stored most significant first in `bytes`.
    void append(const std::uint8_t* bytes, std::uint64_t count) {
        const std::uint64_t whole = count / 8;
        std::uint64_t i = 0;
        for (; i + 6 <= whole; i += 6) {
            std::uint64_t v = 0;
            for (int k = 0; k < 6; ++k) v = v << 8 | bytes[i + static_cast<std::uint64_t>(k)];
            put(48, v);
        }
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

    // Whole bytes buffered before they are handed on. A put's store of eight bytes
    // reaches up to eight bytes back, before the buffer's start after it is handed on,
    // and a byte beyond the room reserved: the storage has room for both.
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kFront = 8;

    ByteWriter& out_;
    std::unique_ptr<std::uint8_t[]> storage_;
    std::uint8_t* buffer_;  // kFront bytes into storage_
    std::size_t fill_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t acc_ = 0;  // the last 64 bits written, the latest lowest
    unsigned pending_ = 0;   // bits of acc_ after the fill_ bytes, fewer than 8
};

}  // namespace unlha
