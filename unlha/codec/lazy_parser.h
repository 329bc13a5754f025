// Greedy and lazy LZSS parsing over the hash chains.
#pragma once

#include "unlha/codec/block_builder.h"
#include "unlha/codec/encoder_levels.h"
#include "unlha/codec/match_finder.h"

namespace unlha {

// Parses all input of `finder` into `blocks` (greedy or lazy, as `level` says).
void parseLazy(MatchFinder& finder, const LevelParams& level, BlockBuilder& blocks);

}  // namespace unlha
