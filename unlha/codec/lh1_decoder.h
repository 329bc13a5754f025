// -lh1- (LHarc 1.x): LZSS over a 4 KiB window, lengths and literals in one adaptive
// Huffman code, distances as a fixed code for the upper six bits and six plain bits.
#pragma once

#include <cstdint>

#include "unlha/codec/byte_stream.h"

namespace unlha {

namespace lh1 {
inline constexpr std::uint32_t kWindow = 4096;
inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 60;
inline constexpr int kLowBits = 6;  // plain low bits of a distance
// Code lengths of the upper six bits of distance - 1, by value: a complete canonical code.
inline constexpr std::uint8_t kHighLengths[64] = {
    3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
// The window's content before the first byte, which matches may copy from.
inline constexpr std::uint8_t kInitialByte = ' ';
}  // namespace lh1

void lh1Decode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out);

}  // namespace unlha
