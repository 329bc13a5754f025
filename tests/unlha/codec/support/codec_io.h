// In-memory byte streams and encode/decode shortcuts for the codec tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "unlha/codec/byte_stream.h"
#include "unlha/codec/lh_codec.h"

namespace unlha::test {

using Bytes = std::vector<std::uint8_t>;

// Yields `data` in pieces of at most `piece` bytes, like a file read in small reads.
class MemoryReader : public ByteReader {
public:
    explicit MemoryReader(const Bytes& data, std::size_t piece = SIZE_MAX) : data_(data), piece_(piece) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    std::size_t consumed() const { return pos_; }

private:
    const Bytes& data_;
    std::size_t piece_;
    std::size_t pos_ = 0;
};

class MemoryWriter : public ByteWriter {
public:
    void write(const std::uint8_t* src, std::size_t n) override { data.insert(data.end(), src, src + n); }
    Bytes data;
};

struct Encoded {
    Bytes stream;
    EncodeStats stats;
};

// `limit`: as lhEncode's.
Encoded encode(Method method, int level, const Bytes& data, std::uint64_t limit = kNoStreamLimit);
Bytes decode(Method method, const Bytes& stream, std::uint64_t originalSize);

// Test data.
Bytes randomBytes(std::size_t n, std::uint32_t seed);
Bytes textBytes(std::size_t n, std::uint32_t seed);  // word salad with repeats, like prose

}  // namespace unlha::test
