// Compression methods of LZH entries, and which of them this library can read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "unlha/codec/byte_stream.h"

namespace unlha {

enum class Method : std::uint8_t { Lh0,
                                   Lh1,
                                   Lh2,
                                   Lh3,
                                   Lh4,
                                   Lh5,
                                   Lh6,
                                   Lh7,
                                   Lhd,
                                   Lzs,
                                   Lz4,
                                   Lz5,
                                   Pm0,
                                   Pm1,
                                   Pm2 };

// The five-character method id as stored in a header, e.g. "-lh5-".
std::string_view methodId(Method m);
// Any method of the list above, read or not; nullopt for other ids.
std::optional<Method> methodFromId(std::string_view id);

// Dictionary (window) size in bytes; 0 for the stored methods, -lhd- and the methods
// that are not read.
std::uint32_t windowSize(Method m);

// Turns exactly packedSize bytes of an entry's data into exactly originalSize bytes.
// Never reads past packedSize; throws FormatError (lh_codec.h) on damaged data.
using Decoder = void (*)(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out);

// The decoder of a method, or nullptr when entries of that method cannot be read.
// -lhd- entries carry no data; theirs reads an empty stream.
Decoder decoderFor(Method m);

// The header reader's single question: the decoder for a stored method id, nullptr when
// the id is not one this library reads.
Decoder decoderFor(std::string_view id);

}  // namespace unlha
