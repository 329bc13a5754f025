#include "unlha/codec/lh1_decoder.h"

#include <cstring>

#include "unlha/codec/adaptive_huffman.h"
#include "unlha/codec/bit_reader.h"
#include "unlha/codec/huffman_decoder.h"
#include "unlha/codec/lh_codec.h"
#include "unlha/codec/ring_window.h"

namespace unlha {

void lh1Decode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out) {
    using namespace lh1;
    BitReader bits(in, packedSize);
    AdaptiveHuffman symbols;
    HuffmanDecoder high(8);
    high.build(kHighLengths);
    RingWindow window(kWindow, 0, out);
    std::memset(window.data(), kInitialByte, kWindow);

    for (std::uint64_t produced = 0; produced < originalSize;) {
        const int c = symbols.decode(bits);
        if (c < 256) {
            window.put(static_cast<std::uint8_t>(c));
            ++produced;
        } else {
            const auto length = static_cast<std::uint32_t>(c - 256 + kMinMatch);
            bits.refill();
            const std::uint32_t upper = static_cast<std::uint32_t>(high.decode(bits));
            const std::uint32_t distance = (upper << kLowBits | bits.get(kLowBits)) + 1;
            if (length > originalSize - produced) throw FormatError("data longer than its declared size");
            window.copy(window.position() - distance, length);
            produced += length;
        }
    }
    bits.checkWithinStream();
    window.finish();
}

}  // namespace unlha
