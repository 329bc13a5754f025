#include "unlha/codec/block_builder.h"

#include "unlha/codec/block_splitter.h"

namespace unlha {

BlockBuilder::BlockBuilder(const lh::StreamParams& params, BitWriter& out, std::size_t blockSymbols)
    : encoder_(params, out), blockSymbols_(blockSymbols) {
    symbols_.reserve(blockSymbols);
}

void BlockBuilder::flush() {
    if (symbols_.empty()) return;
    writeBlocks(encoder_, symbols_.data(), symbols_.size(), stats_);
    symbols_.clear();
    stats_ = BlockStats{};
}

}  // namespace unlha
