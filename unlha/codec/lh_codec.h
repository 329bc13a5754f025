// The -lh5- / -lh6- / -lh7- codec (and the -lh4- decoder): LZSS over a sliding window with static Huffman
// blocks, as LHA defines it. Streaming: input and output pass through bounded buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "unlha/codec/byte_stream.h"
#include "unlha/codec/method.h"

namespace unlha {

// Corrupt or truncated compressed data.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compression effort, 1 (fastest) to 9 (strongest): 1-2 greedy, 3-6 lazy matching with
// longer searches, 7-9 a shortest-path parse priced by the block codes. Levels outside
// the range are clamped.
inline constexpr int kMinLevel = 1;
inline constexpr int kMaxLevel = 9;
inline constexpr int kDefaultLevel = 5;

struct EncodeStats {
    std::uint64_t original = 0;  // bytes read from the input
    std::uint64_t packed = 0;    // bytes written to the output (the exact stream size)
    std::uint16_t crc = 0;       // CRC-16 of the input
    // The stream would have been the limit's size or more: compression stopped short of
    // it, `packed` and the output are of no use (the input was read to its end, `crc` holds).
    bool reachedLimit = false;
};

// No limit on the stream's size.
inline constexpr std::uint64_t kNoStreamLimit = UINT64_MAX;

// Runs the segment tasks of lhEncode, at once or on other threads.
class SegmentRunner {
public:
    virtual ~SegmentRunner() = default;
    // How many segments lhEncode keeps in flight (each holds about 2 MiB until its
    // bits are appended).
    virtual unsigned parallelism() const = 0;
    // Runs `task` once, on any thread; may return before it has run.
    virtual void run(std::function<void()> task) = 0;
};

// Compresses everything `in` yields with method Lh5, Lh6 or Lh7 at the given level
// (std::invalid_argument for any other method). The input is cut into segments of a
// fixed size, compressed one after the other on the calling thread; memory stays
// bounded whatever the input size (well under 16 MiB).
// A caller that would not keep a stream of `limit` bytes or more (an input that does not
// shrink) gives that limit: once the stream is sure to reach it, the blocks still to
// come are not written and reachedLimit is set. Below it, the stream is as without.
EncodeStats lhEncode(Method method, int level, ByteReader& in, ByteWriter& out,
                     std::uint64_t limit = kNoStreamLimit);

// The same stream, byte for byte, with the segments compressed by `runner`: on as
// many threads as it has, with parallelism() segments in flight.
EncodeStats lhEncode(Method method, int level, ByteReader& in, ByteWriter& out, SegmentRunner& runner,
                     std::uint64_t limit = kNoStreamLimit);

// Decodes a stream of exactly packedSize bytes into exactly originalSize bytes (Lh4 to
// Lh7; std::invalid_argument for any other method).
// Never reads more than packedSize bytes from `in` (fewer when bytes after the end of
// the data are left over; the caller skips to the next entry by packedSize). Throws
// FormatError on damaged data: bad codes, a match before the start, a stream that ends
// early or runs past originalSize.
void lhDecode(Method method, std::uint64_t packedSize, std::uint64_t originalSize,
              ByteReader& in, ByteWriter& out);

}  // namespace unlha
