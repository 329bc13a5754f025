// libFuzzer target for the decoders. Input: one byte choosing the method, three bytes of
// original size (little-endian, low 20 bits), then the compressed stream.
#include <cstddef>
#include <cstdint>

#include "fuzz_methods.h"
#include "span_reader.h"
#include "unlha/codec/lh_codec.h"

namespace {

class NullWriter : public unlha::ByteWriter {
public:
    void write(const std::uint8_t*, std::size_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const unlha::Decoder decode = unlha::decoderFor(fuzzMethod(data[0]));
    const std::uint64_t original = (data[1] | (data[2] << 8) | (data[3] << 16)) & 0xFFFFF;
    // Claim one byte more than given now and then: a stream shorter than its packed size.
    const bool shortStream = data[0] & 0x80;
    SpanReader in(data + 4, size - 4);
    NullWriter out;
    try {
        decode(size - 4 + (shortStream ? 1 : 0), original, in, out);
    } catch (const unlha::FormatError&) {
    }
    return 0;
}
