// Entries stored without compression (-lh0-, -lz4-, -pm0-) and -lhd-, whose data is empty.
#pragma once

#include <cstdint>

#include "unlha/codec/byte_stream.h"

namespace unlha {

// Copies the packedSize bytes; FormatError when the sizes differ or the data is short.
void storedDecode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out);

}  // namespace unlha
