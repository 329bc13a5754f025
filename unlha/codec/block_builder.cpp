#include "unlha/codec/block_builder.h"

#include <algorithm>

#include "unlha/codec/block_splitter.h"

namespace unlha {

BlockBuilder::BlockBuilder(const lh::StreamParams& params, BitWriter& out, std::size_t blockSymbols)
    : encoder_(params, out), blockSymbols_(std::max<std::size_t>(blockSymbols, 1)), symbols_(new LzSymbol[blockSymbols_]) {}

void BlockBuilder::flush() {
    if (size_ == 0) return;
    writeBlocks(encoder_, symbols_.get(), size_);
    size_ = 0;
}

}  // namespace unlha
