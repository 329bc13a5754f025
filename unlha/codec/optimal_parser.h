// Near-optimal parsing for the strongest level: the input is cut into segments, every
// match of each segment position is gathered, and a shortest-path search prices each
// choice with the Huffman code lengths of the previous pass over the same segment.
// Each segment becomes one block, or more where splitting it is cheaper.
#pragma once

#include "unlha/codec/block_encoder.h"
#include "unlha/codec/encoder_levels.h"
#include "unlha/codec/match_finder.h"

namespace unlha {

void parseOptimal(MatchFinder& finder, const LevelParams& level, BlockEncoder& blocks);

}  // namespace unlha
