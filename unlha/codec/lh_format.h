// Constants of the -lh4- / -lh5- / -lh6- / -lh7- stream shared by the encoder and the decoder.
#pragma once

#include <bit>
#include <cstdint>

#include "unlha/codec/method.h"

namespace unlha::lh {

inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 256;
// C alphabet: 256 literals, then one symbol per match length 3..256.
inline constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;
inline constexpr int kCBits = 9;  // bits of the C length count
inline constexpr int kNT = 19;    // T alphabet: codes the C code lengths
inline constexpr int kTBits = 5;
inline constexpr int kTSpecial = 3;  // after this many T lengths comes a 2-bit zero run
inline constexpr int kMaxCodeLength = 16;
inline constexpr int kMaxBlockSymbols = 65535;
inline constexpr int kMaxNP = 17;

struct StreamParams {
    std::uint32_t window;  // largest distance
    int np;                // P alphabet size (distance classes)
    int pbits;             // bits of the P length count
};

// Lh4 to Lh7; throws std::invalid_argument for any other method.
StreamParams streamParams(Method m);

// Distance class of a match distance: the bit length of distance - 1.
inline int distanceClass(std::uint32_t distance) {
    return std::bit_width(distance - 1);
}

inline int matchSymbol(unsigned length) { return 256 + static_cast<int>(length) - kMinMatch; }

}  // namespace unlha::lh
