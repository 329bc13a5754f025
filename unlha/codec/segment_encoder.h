// One segment of a large input, compressed on its own: the parse (with the window
// before the segment as history) and the Huffman blocks, as a string of bits that the
// caller appends to the stream in order. A pure function of its input, so segments
// can be compressed on any thread in any order and the stream is the same.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "unlha/codec/bit_writer.h"
#include "unlha/codec/block_encoder.h"
#include "unlha/codec/method.h"

namespace unlha {

// Inputs are cut into segments of this many bytes, whatever the number of threads.
inline constexpr std::size_t kSegmentBytes = 1 << 20;

// Leaves what a resize adds as it is: a segment is read into its buffer at once, and
// zeroing a segment's worth first cost about as much as compressing a small file.
template <typename T>
struct NoZeroAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = NoZeroAllocator<U>;
    };
    NoZeroAllocator() = default;
    template <typename U>
    NoZeroAllocator(const NoZeroAllocator<U>&) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using SegmentBytes = std::vector<std::uint8_t, NoZeroAllocator<std::uint8_t>>;

struct SegmentInput {
    SegmentBytes bytes;       // the history, then the segment
    std::size_t history = 0;  // bytes of history in front (at most one window)
    bool last = false;        // the input ends with this segment
};

struct SegmentOutput {
    std::vector<std::uint8_t> bits;  // most significant bit first
    std::uint64_t bitCount = 0;
    std::uint64_t size = 0;  // bytes of the segment, without its history
    std::uint16_t crc = 0;   // crc16(0, those bytes)
    // Of the last segment: its last block, not yet written, since how it must end
    // depends on where in a byte the stream has got.
    std::vector<LzSymbol> lastBlock;
    BlockStats lastStats;
};

// For another thread: the bits in a vector, the last segment's last block held back.
SegmentOutput encodeSegment(Method method, int level, const SegmentInput& input);

// In turn on the stream's own writer: the last segment's last block ends the stream.
void encodeSegment(Method method, int level, const SegmentInput& input, BitWriter& out);

}  // namespace unlha
