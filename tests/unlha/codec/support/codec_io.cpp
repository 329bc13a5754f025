#include "support/codec_io.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace unlha::test {

std::size_t MemoryReader::read(std::uint8_t* dst, std::size_t n) {
    const std::size_t k = std::min({n, piece_, data_.size() - pos_});
    if (k) std::memcpy(dst, data_.data() + pos_, k);
    pos_ += k;
    return k;
}

Encoded encode(Method method, int level, const Bytes& data, std::uint64_t limit) {
    MemoryReader in(data);
    MemoryWriter out;
    Encoded e;
    e.stats = lhEncode(method, level, in, out, limit);
    e.stream = std::move(out.data);
    return e;
}

Bytes decode(Method method, const Bytes& stream, std::uint64_t originalSize) {
    MemoryReader in(stream);
    MemoryWriter out;
    lhDecode(method, stream.size(), originalSize, in, out);
    return std::move(out.data);
}

Bytes randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

Bytes textBytes(std::size_t n, std::uint32_t seed) {
    static const char* const kWords[] = {
        "the", "archive", "of", "window", "a", "directory", "file", "compressed", "and", "to", "in", "is",
        "header", "every", "reader", "opens", "with", "method", "block", "code", "length", "distance",
        "Huffman", "literal", "match", "stream", "byte", "time", "name", "size", "data", "C:\\DATA\\SUB",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "KORBEL", "\r\n", ".", ",", "0x20", "1987", "lh5"};
    std::mt19937 rng(seed);
    std::geometric_distribution<int> pick(0.12);
    Bytes b;
    b.reserve(n + 32);
    while (b.size() < n) {
        const int i = std::min<int>(pick(rng), static_cast<int>(std::size(kWords)) - 1);
        const char* w = kWords[i];
        b.insert(b.end(), w, w + std::strlen(w));
        b.push_back(rng() % 9 == 0 ? '\n' : ' ');
    }
    b.resize(n);
    return b;
}

}  // namespace unlha::test
