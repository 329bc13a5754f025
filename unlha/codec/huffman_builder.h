// Length-limited canonical Huffman codes for the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace unlha {

// Fills lengths[i] for each symbol (at most 512) from its frequency: lengths of at most maxLength
// bits, 0 for unused symbols, forming a complete code whenever two or more symbols
// are used. With one used symbol it gets length 1 (a code the caller completes); with
// none, all lengths are 0. Returns how many symbols are used.
std::size_t buildCodeLengths(std::span<const std::uint32_t> freq, int maxLength, std::span<std::uint8_t> lengths);

// Canonical codes (by length, then symbol) for the given lengths.
void buildCanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

}  // namespace unlha
