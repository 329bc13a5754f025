#include "unlha/codec/larc_decoder.h"

#include <cstring>

#include "unlha/codec/bit_reader.h"
#include "unlha/codec/lh_codec.h"
#include "unlha/codec/ring_window.h"

namespace unlha {
namespace {

// The -lz5- ring before the first byte, which streams may copy from: each byte value
// thirteen times, the values rising, then falling, 128 zeros, spaces, and zeros where
// the output starts.
void fillLz5Ring(std::uint8_t* ring, std::uint32_t start) {
    std::uint8_t* p = ring;
    for (int v = 0; v < 256; ++v, p += 13) std::memset(p, v, 13);
    for (int v = 0; v < 256; ++v) *p++ = static_cast<std::uint8_t>(v);
    for (int v = 255; v >= 0; --v) *p++ = static_cast<std::uint8_t>(v);
    std::memset(p, 0, 128);
    p += 128;
    std::memset(p, ' ', static_cast<std::size_t>(ring + start - p));
    std::memset(ring + start, 0, 4096 - start);
}

void checkLength(std::uint32_t length, std::uint64_t produced, std::uint64_t originalSize) {
    if (length > originalSize - produced) throw FormatError("data longer than its declared size");
}

}  // namespace

void lzsDecode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out) {
    constexpr std::uint32_t kRing = 2048;
    constexpr std::uint32_t kMaxMatch = 17;
    BitReader bits(in, packedSize);
    RingWindow ring(kRing, kRing - kMaxMatch, out);
    std::memset(ring.data(), ' ', kRing);  // what streams find before the first byte
    for (std::uint64_t produced = 0; produced < originalSize;) {
        bits.refill();
        if (bits.peek(1)) {
            bits.skip(1);
            ring.put(static_cast<std::uint8_t>(bits.peek(8)));
            bits.skip(8);
            ++produced;
        } else {
            const std::uint32_t item = bits.peek(16);
            bits.skip(16);
            const std::uint32_t length = (item & 0xF) + 2;
            checkLength(length, produced, originalSize);
            ring.copy(item >> 4 & (kRing - 1), length);
            produced += length;
        }
    }
    bits.checkWithinStream();
    ring.finish();
}

void lz5Decode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out) {
    constexpr std::uint32_t kRing = 4096;
    constexpr std::uint32_t kMaxMatch = 18;
    BitReader bits(in, packedSize);
    RingWindow ring(kRing, kRing - kMaxMatch, out);
    fillLz5Ring(ring.data(), kRing - kMaxMatch);
    std::uint32_t flags = 0;  // the flag byte's remaining bits over a marker bit
    for (std::uint64_t produced = 0; produced < originalSize;) {
        bits.refill();
        if (flags <= 1) {
            flags = bits.peek(8) | 0x100;
            bits.skip(8);
        }
        if (flags & 1) {
            ring.put(static_cast<std::uint8_t>(bits.peek(8)));
            bits.skip(8);
            ++produced;
        } else {
            const std::uint32_t low = bits.peek(8);
            const std::uint32_t high = bits.peek(16) & 0xFF;
            bits.skip(16);
            const std::uint32_t length = (high & 0xF) + 3;
            checkLength(length, produced, originalSize);
            ring.copy(low | (high & 0xF0) << 4, length);
            produced += length;
        }
        flags >>= 1;
    }
    bits.checkWithinStream();
    ring.finish();
}

}  // namespace unlha
