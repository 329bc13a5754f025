// Writes a run of symbols as one block, or splits it where that costs less (and the
// parts again, in turn):
// a file whose content changes midway gets a code fitted to each part.
#pragma once

#include <cstddef>

#include "unlha/codec/block_encoder.h"

namespace unlha {

void writeBlocks(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count, const BlockStats& stats);
// The same, the statistics counted here.
void writeBlocks(BlockEncoder& encoder, const LzSymbol* symbols, std::size_t count);

}  // namespace unlha
