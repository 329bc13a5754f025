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

    // The writer's state, for a loop to hold in registers (stores through the buffer
    // would otherwise make the compiler reload the members after every put).
    struct Cursor {
        std::uint8_t* at;
        std::uint64_t acc;
        unsigned pending;  // bits of acc after the bytes before `at`: fewer than 8 between puts

        // Appends the low `count` bits of `value` (count <= kMaxPut, higher bits of
        // value zero). Every put stores eight bytes and moves on by the whole ones, so
        // the code has no branch on how full the accumulator is (code lengths vary too
        // much for one to predict well).
        void put(unsigned count, std::uint64_t value) {
            acc = (acc << count) | value;
            pending += count;
            // The pending bits to the top; bits above them in acc are stale and shift
            // out. Bytes after the whole ones are rewritten by the next store.
            const std::uint64_t top = acc << 1 << (63 - pending);
            const std::uint64_t be = std::endian::native == std::endian::little ? __builtin_bswap64(top) : top;
            std::memcpy(at, &be, sizeof be);
            at += pending / 8;
            pending %= 8;
        }
    };

    // A cursor with room for `bytes` more bytes (at most kMaxReserve); hand it back
    // with commit() before the next call on the writer.
    static constexpr std::size_t kMaxReserve = 32 * 1024;
    Cursor reserve(std::size_t bytes) {
        if (fill_ + bytes > kBufferSize) drain();
        return {buffer_.get() + fill_, acc_, pending_};
    }
    void commit(const Cursor& c) {
        fill_ = static_cast<std::size_t>(c.at - buffer_.get());
        acc_ = c.acc;
        pending_ = c.pending;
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

    // A stream of `bytes` bytes or more is of no use (the caller would store its input
    // instead): the block encoders check fits() and stop() the stream once it is sure to
    // reach that size. No block is written after; what was written is incomplete.
    void limit(std::uint64_t bytes);
    bool limited() const { return limitBits_ != kNoLimit; }
    // Whether `more` bits would leave the stream below the limit.
    bool fits(std::uint64_t more) const { return bits() + more < limitBits_; }
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

private:
    void drain();

    // Whole bytes buffered before they are handed on; the buffer has room beyond for
    // the last store of eight bytes.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    ByteWriter& out_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t fill_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t acc_ = 0;
    unsigned pending_ = 0;  // bits of acc_ after the fill_ bytes, fewer than 8
    static constexpr std::uint64_t kNoLimit = UINT64_MAX;
    std::uint64_t limitBits_ = kNoLimit;  // the stream's size in bits from which it has the limit's bytes
    bool stopped_ = false;
};

}  // namespace unlha
