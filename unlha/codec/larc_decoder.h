// LArc's methods: plain LZSS without entropy coding, over a ring buffer addressed by
// absolute position.
//   -lzs-: 2 KiB ring; per item one flag bit (1: an 8-bit literal; 0: an 11-bit ring
//          position and a 4-bit length - 2), bits most significant first.
//   -lz5-: 4 KiB ring; a flag byte for every eight items, lowest bit first (1: a literal
//          byte; 0: two bytes, the position's low eight bits, then its high four bits
//          over length - 3).
#pragma once

#include <cstdint>

#include "unlha/codec/byte_stream.h"

namespace unlha {

void lzsDecode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out);
void lz5Decode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out);

}  // namespace unlha
