// The decoders a fuzz input chooses from with its first byte: the low seven bits modulo
// the count (the top bit is the target's own flag). The first three are the ones the
// older seeds were made for.
#pragma once

#include <cstdint>
#include <iterator>

#include "unlha/codec/method.h"

inline constexpr unlha::Method kFuzzMethods[] = {unlha::Method::Lh5, unlha::Method::Lh6, unlha::Method::Lh7,
                                                 unlha::Method::Lh4, unlha::Method::Lh1, unlha::Method::Lzs,
                                                 unlha::Method::Lz5, unlha::Method::Lh0};

inline unlha::Method fuzzMethod(std::uint8_t first) { return kFuzzMethods[(first & 0x7F) % std::size(kFuzzMethods)]; }
