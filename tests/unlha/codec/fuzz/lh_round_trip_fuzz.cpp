// libFuzzer target for the encoder: whatever the bytes, method and level, the stream
// must decode back to them. Input: one byte choosing the method, one the level, then
// the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "span_reader.h"
#include "unlha/codec/lh_codec.h"

namespace {

class VectorWriter : public unlha::ByteWriter {
public:
    void write(const std::uint8_t* src, std::size_t n) override { data.insert(data.end(), src, src + n); }
    std::vector<std::uint8_t> data;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static constexpr unlha::Method kMethods[] = {unlha::Method::Lh5, unlha::Method::Lh6, unlha::Method::Lh7};
    const unlha::Method method = kMethods[data[0] % 3];
    const int level = unlha::kMinLevel + data[1] % unlha::kMaxLevel;
    SpanReader in(data + 2, size - 2);
    VectorWriter packed;
    const unlha::EncodeStats stats = unlha::lhEncode(method, level, in, packed);
    if (stats.original != size - 2 || stats.packed != packed.data.size()) std::abort();
    SpanReader back(packed.data.data(), packed.data.size());
    VectorWriter out;
    unlha::lhDecode(method, packed.data.size(), size - 2, back, out);
    if (out.data.size() != size - 2 || (size > 2 && std::memcmp(out.data.data(), data + 2, size - 2) != 0)) std::abort();
    return 0;
}
