#include "unlha/codec/block_builder.h"

#include <algorithm>

#include "unlha/codec/block_splitter.h"

namespace unlha {

BlockBuilder::BlockBuilder(const lh::StreamParams& params, BitWriter& out, std::size_t blockSymbols)
    : encoder_(params, out), blockSymbols_(std::max<std::size_t>(blockSymbols, 1)), symbols_(new LzSymbol[blockSymbols_]), filling_(symbols_.get()), next_(filling_), end_(filling_ + blockSymbols_) {}

void BlockBuilder::flush() {
    const auto size = static_cast<std::size_t>(next_ - filling_);
    if (size == 0) return;
    // The encoder holds the block where it is. Only a full block can have more after
    // it, filled into the other buffer: one left partly filled is the last, from
    // finish(), so a stream of one block costs neither a second buffer nor a copy.
    writeBlocks(encoder_, filling_, size, true);
    if (size == blockSymbols_) {
        if (!other_) other_.reset(new LzSymbol[blockSymbols_]);
        filling_ = filling_ == symbols_.get() ? other_.get() : symbols_.get();
    }
    next_ = filling_;
    end_ = filling_ + blockSymbols_;
}

}  // namespace unlha
