// A test-only writer for the small-window methods (-lh1-, -lzs-, -lz5-), which this
// library reads but does not write: a greedy LZSS parse, or tokens made by hand, put
// into each method's bit layout. Its streams are checked with lhasa.
#pragma once

#include <cstdint>
#include <vector>

#include "support/codec_io.h"

namespace unlha::test {

// A literal (length 0) or a copy of `length` bytes from `distance` bytes back. A
// distance past the start of the data reaches the window's initial content.
struct Token {
    std::uint8_t literal = 0;
    std::uint32_t distance = 0;
    std::uint32_t length = 0;
};

// Longest matches first, within the method's window and length range.
std::vector<Token> greedyParse(Method method, const Bytes& data);

// Lh1, Lzs or Lz5.
Bytes writeTokens(Method method, const std::vector<Token>& tokens);

inline Bytes smallWindowEncode(Method method, const Bytes& data) { return writeTokens(method, greedyParse(method, data)); }

}  // namespace unlha::test
